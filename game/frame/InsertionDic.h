#pragma once
// A small map that enumerates its entries the way the game's dictionaries always have:
// in insertion order, except that a slot freed by a removal is reused by the next
// insertion (the most recently freed slot first). Click routing and screen refreshes walk
// their registries in this order. Lookups are linear: registries hold tens of entries.
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

template <class K, class V>
class InsertionDic {
public:
    V* Find(const K& key) {
        for (auto& s : slots_)
            if (s.used && s.key == key) return &s.value;
        return nullptr;
    }
    const V* Find(const K& key) const {
        for (const auto& s : slots_)
            if (s.used && s.key == key) return &s.value;
        return nullptr;
    }
    bool Contains(const K& key) const { return Find(key) != nullptr; }

    // Inserts or replaces.
    V& Set(const K& key, V value) {
        if (V* v = Find(key)) {
            *v = std::move(value);
            return *v;
        }
        size_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = slots_.size();
            slots_.emplace_back();
        }
        Slot& s = slots_[index];
        s.used = true;
        s.key = key;
        s.value = std::move(value);
        ++count_;
        return s.value;
    }

    // Removes the entry and hands its value back (so the caller decides when it goes).
    std::optional<V> Take(const K& key) {
        for (size_t i = 0; i < slots_.size(); ++i) {
            Slot& s = slots_[i];
            if (!s.used || !(s.key == key)) continue;
            std::optional<V> out(std::move(s.value));
            s.used = false;
            s.value = V{};
            free_.push_back(i);
            --count_;
            return out;
        }
        return std::nullopt;
    }
    bool Remove(const K& key) { return Take(key).has_value(); }

    // Keys in enumeration order.
    std::vector<K> Keys() const {
        std::vector<K> out;
        out.reserve(count_);
        for (const auto& s : slots_)
            if (s.used) out.push_back(s.key);
        return out;
    }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void clear() {
        slots_.clear();
        free_.clear();
        count_ = 0;
    }

private:
    struct Slot {
        bool used = false;
        K key{};
        V value{};
    };
    std::vector<Slot> slots_;
    std::vector<size_t> free_;
    size_t count_ = 0;
};
