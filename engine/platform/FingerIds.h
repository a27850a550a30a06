#pragma once
// Touch ids from the platform are arbitrary (SDL's are 64-bit, a browser's any number it
// likes); the game sees small ids from 1 up, each new finger the smallest one free.
#include <algorithm>
#include <vector>

namespace engine {

template <class Key>
class FingerIds {
public:
    // The game's id for a platform finger; a new one gets an id only when `create` is set
    // (a finger going down), otherwise -1.
    int Map(Key key, bool create) {
        for (const auto& e : entries_)
            if (e.key == key) return e.id;
        if (!create) return -1;
        int id = 1;
        while (std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; })) ++id;
        entries_.push_back({key, id});
        return id;
    }
    // The finger went up: its id is free again.
    void Release(Key key) {
        std::erase_if(entries_, [&](const Entry& e) { return e.key == key; });
    }

private:
    struct Entry {
        Key key;
        int id;
    };
    std::vector<Entry> entries_;
};

}  // namespace engine
