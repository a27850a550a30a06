/*
 * Stores, for each message name, a type-erased list of delegates together with the type needed to
 * cast it back. The first AddListener fixes the kind for a name, and BroadMessage and
 * RemoveListener compare it before they cast. A change replaces the list and leaves the old one
 * untouched, which lets a callback add or remove listeners while a broadcast runs. The map is
 * shared by the whole program and has no lock, so calls from several threads need outside
 * synchronisation.
 */
#pragma once
// String-keyed synchronous publish/subscribe between screens and services that do not know
// each other. All listeners of one name share one callback kind (zero to three typed
// values). Broadcast invokes a snapshot of the list, in registration order; a listener that
// throws stops the rest of that broadcast.
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Log.h"
#include "frame/Delegate.h"

class MessageManager {
public:
    using CallBack = Delegate<>;
    template <class... A>
    using CallBackT = Delegate<A...>;

    template <class... A>
    static void AddListener(const std::string& messageName, const Delegate<A...>& callBack) {
        auto it = messageDic.find(messageName);
        if (it == messageDic.end())
            it = messageDic.emplace(messageName, Entry{typeid(Delegate<A...>), nullptr, 0}).first;
        Entry& e = it->second;
        if (e.list && e.kind != std::type_index(typeid(Delegate<A...>))) {
            engine::Log::Error("the messageName is exist" + messageName);
            return;
        }
        auto next = std::make_shared<std::vector<Delegate<A...>>>();
        if (e.list) *next = *std::static_pointer_cast<const std::vector<Delegate<A...>>>(e.list);
        // Duplicates are not filtered: a delegate added twice is called twice per broadcast and
        // needs two removals.
        next->push_back(callBack);
        e.kind = typeid(Delegate<A...>);
        e.count = next->size();
        e.list = std::move(next);
    }

    template <class... A>
    static void BroadMessage(const std::string& messageName, A... values) {
        auto it = messageDic.find(messageName);
        if (it == messageDic.end()) {
            engine::Log::Error("the message name is not exist" + messageName);
            return;
        }
        // The payload types must match exactly, as no conversion takes place: a float broadcast to
        // int listeners is logged and reaches nobody. Without this check the cast below would read
        // the vector as the wrong type.
        if (it->second.kind != std::type_index(typeid(Delegate<A...>)) || !it->second.list) {
            engine::Log::Error("the call Back is null, the callBack type is not same" + messageName);
            return;
        }
        // This shared pointer keeps the list alive even if a callback removes the last listener
        // and so erases the entry. A listener removed during the broadcast may still be called
        // once more, and one added during it waits for the next.
        const auto snapshot = std::static_pointer_cast<const std::vector<Delegate<A...>>>(it->second.list);
        for (const auto& cb : *snapshot) cb(values...);
    }

    template <class... A>
    static void RemoveListener(const std::string& messageName, const Delegate<A...>& callBack) {
        auto it = messageDic.find(messageName);
        if (it == messageDic.end()) {
            // An unknown name is logged for up to two payload values; with three the call returns
            // silently.
            if constexpr (sizeof...(A) <= 1)
                engine::Log::Error("the message name is not exist" + messageName);
            else if constexpr (sizeof...(A) == 2)
                engine::Log::Error("the message name is not exist " + messageName);
            return;
        }
        Entry& e = it->second;
        if (e.kind != std::type_index(typeid(Delegate<A...>)) || !e.list) return;
        const auto& cur = *std::static_pointer_cast<const std::vector<Delegate<A...>>>(e.list);
        // Searching from the back removes the latest of equal registrations: A, B, A becomes A, B.
        for (size_t i = cur.size(); i-- > 0;) {
            if (cur[i] == callBack) {
                auto next = std::make_shared<std::vector<Delegate<A...>>>(cur);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                // The entry goes with its last listener, so HasMessage is true only while someone
                // listens, and the name may later be used with another kind.
                if (next->empty())
                    messageDic.erase(it);
                else {
                    e.count = next->size();
                    e.list = std::move(next);
                }
                // cur refers to the list that was just released, so the loop must not go on after
                // a removal.
                return;
            }
        }
    }

    static void ClearAllMessage() { messageDic.clear(); }
    static bool HasMessage(const std::string& messageName) { return messageDic.count(messageName) > 0; }
    static size_t ListenerCount(const std::string& messageName);

private:
    struct Entry {
        std::type_index kind;
        // The shared pointer remembers how to delete the real vector although its type is erased
        // here.
        std::shared_ptr<const void> list;  // const std::vector<Delegate<A...>>
        // Kept beside the list because its size cannot be read without knowing the element type.
        size_t count;
    };
    static inline std::map<std::string, Entry> messageDic;
};
