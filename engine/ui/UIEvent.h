#pragma once
// A multicast callback list for widget events (a button's click, a slider's value change).
// Listeners are removed by the id AddListener returned. Invoking is safe against listeners
// that add or remove listeners (the list is copied first).
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... A>
class UIEvent {
public:
    using Fn = std::function<void(A...)>;
    int AddListener(Fn fn) {
        listeners_.push_back({++nextId_, std::move(fn)});
        return nextId_;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }
    void Invoke(A... a) const {
        auto copy = listeners_;
        for (auto& e : copy)
            if (e.fn) e.fn(a...);
    }

private:
    struct Entry {
        int id;
        Fn fn;
    };
    std::vector<Entry> listeners_;
    int nextId_ = 0;
};

}  // namespace engine
