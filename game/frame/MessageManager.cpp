#include "frame/MessageManager.h"

size_t MessageManager::ListenerCount(const std::string& messageName) {
    auto it = messageDic.find(messageName);
    return it == messageDic.end() ? 0 : it->second.count;
}
