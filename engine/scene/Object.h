#pragma once
// Base of everything that lives in the scene (objects and their components), and the
// checked handle that refers to it. A handle to a destroyed object compares equal to
// nullptr instead of dangling, the way game code expects "if (obj == nullptr)" to work.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // True until the object is destroyed (immediately or at the end of the frame).
    bool IsAlive() const { return *alive_; }
    std::uint64_t InstanceId() const { return id_; }
    const std::shared_ptr<bool>& AliveToken() const { return alive_; }

protected:
    friend class Scene;
    friend class GameObject;
    void MarkDead() { *alive_ = false; }

private:
    std::shared_ptr<bool> alive_;
    std::uint64_t id_;
};

// A non-owning reference that knows when its target is gone.
template <class T>
class Ptr {
public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    Ptr(T* p) : p_(p) {
        if (p_) token_ = p_->AliveToken();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ptr(const Ptr<U>& o) : Ptr(o.Get()) {}

    T* Get() const {
        auto t = token_.lock();
        return (t && *t) ? p_ : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    template <class U>
    bool operator==(const Ptr<U>& o) const {
        return Get() == o.Get();
    }
    bool operator==(const T* o) const { return Get() == o; }
    void Reset() {
        p_ = nullptr;
        token_.reset();
    }

private:
    T* p_ = nullptr;
    std::weak_ptr<bool> token_;
};

}  // namespace engine
