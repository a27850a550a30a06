#pragma once
// A callback with identity. Two delegates made separately for the same object and member
// operation compare equal, which is how listeners are removed; a delegate made from a
// plain function compares by that function; one made from a lambda is equal only to its
// copies, unless it is given an owner and a tag.
#include <array>
#include <cstring>
#include <functional>
#include <string_view>

struct DelegateKey {
    const void* object = nullptr;
    std::array<unsigned char, 16> operation{};
    bool operator==(const DelegateKey&) const = default;
};

template <class... A>
class Delegate {
public:
    Delegate() = default;

    template <class O>
    Delegate(O* object, void (O::*method)(A...)) : fn_([object, method](A... a) { (object->*method)(a...); }) {
        static_assert(sizeof(method) <= 16, "member operation pointer too large for a delegate key");
        key_.object = object;
        std::memcpy(key_.operation.data(), &method, sizeof(method));
    }

    Delegate(void (*function)(A...)) : fn_(function) {
        std::memcpy(key_.operation.data(), &function, sizeof(function));
    }

    // A lambda or other callable, identified by (owner, tag).
    Delegate(const void* owner, std::string_view tag, std::function<void(A...)> f) : fn_(std::move(f)) {
        key_.object = owner;
        const std::size_t h = std::hash<std::string_view>{}(tag);
        std::memcpy(key_.operation.data(), &h, sizeof(h));
        key_.operation[15] = 0x5A;  // never equal to a member operation's bytes of the same value
    }

    // A callable with an identity of its own: equal only to its copies.
    static Delegate Anonymous(std::function<void(A...)> f) {
        static unsigned long long counter = 0;
        Delegate d;
        d.fn_ = std::move(f);
        const unsigned long long id = ++counter;
        std::memcpy(d.key_.operation.data(), &id, sizeof(id));
        d.key_.operation[15] = 0xA5;
        return d;
    }

    void operator()(A... a) const {
        if (fn_) fn_(a...);
    }
    explicit operator bool() const { return static_cast<bool>(fn_); }
    bool operator==(const Delegate& o) const { return key_ == o.key_; }
    const DelegateKey& key() const { return key_; }

private:
    std::function<void(A...)> fn_;
    DelegateKey key_;
};

using Action = Delegate<>;
