#include "frame/MessageManager.h"
#include "core/ResettableGlobals.h"

size_t MessageManager::ListenerCount(const std::string& messageName) {
    auto it = messageDic.find(messageName);
    return it == messageDic.end() ? 0 : it->second.count;
}

namespace {
const bool registered = ResettableGlobals::Add("MessageManager", ResettableGlobals::Phase::Services,
                                               [] { MessageManager::ClearAllMessage(); });
}  // namespace
