#pragma once
// A message name with its payload types, so that a broadcast and its listeners agree at
// compile time instead of at run time. The name is the one MessageManager keys on, kept
// exactly as the game has always sent it; the key only adds the types:
//
//   inline constexpr Message<float> DownLoadProgress{"OnHandleDownLoadProgress"};
//   Messages::DownLoadProgress.Listen(Delegate<float>(this, &LoadingPanel::OnHandleDownLoadProgress));
//   Messages::DownLoadProgress.Broadcast(0.4f);
//
// The game's keys are declared once in frame/GameMessages.h.
#include "frame/MessageManager.h"

template <class... A>
struct Message {
    const char* name;

    explicit constexpr Message(const char* messageName) : name(messageName) {}

    void Listen(const Delegate<A...>& callBack) const { MessageManager::AddListener<A...>(name, callBack); }
    void Unlisten(const Delegate<A...>& callBack) const { MessageManager::RemoveListener<A...>(name, callBack); }
    // Logged as an error when nobody listens (MessageManager's rule).
    void Broadcast(A... values) const { MessageManager::BroadMessage<A...>(name, values...); }
    // Sent only while someone listens: for messages a screen may or may not be open to hear.
    void BroadcastIfHeard(A... values) const {
        if (Heard()) Broadcast(values...);
    }
    bool Heard() const { return MessageManager::HasMessage(name); }
};
