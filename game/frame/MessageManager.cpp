#include "frame/MessageManager.h"
#include "core/ResettableGlobals.h"

size_t MessageManager::ListenerCount(const std::string& messageName) {
    auto it = messageDic.find(messageName);
    return it == messageDic.end() ? 0 : it->second.count;
}

namespace {
// Cleared after every other global: a service's Dispose unlistens from it.
const bool registered = ResettableGlobals::Add("MessageManager", ResettableGlobals::Phase::Messages,
                                               [] { MessageManager::ClearAllMessage(); });
}  // namespace
