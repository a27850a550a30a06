#pragma once
// Process-wide services created on first use. The object is stored before Init runs, so a
// nested read of Instance() from inside Init returns the same, not yet initialised object.
// Creation registers the instance with ResettableGlobals, so a test world forgets it with
// the rest; a service may choose its phase (`static constexpr auto kResetPhase = ...`) and
// ask to be disposed first (`static constexpr bool kDisposeOnReset = true`).
#include <memory>
#include <typeinfo>

#include "core/ResettableGlobals.h"

template <class T>
class Singleton {
public:
    static T& Instance() {
        if (!instance_) {
            instance_.reset(new T());
            ResettableGlobals::Register(typeid(T).name(), ResetPhase(), ResettableGlobals::Lifetime::Instance, [] {
                if constexpr (requires { T::kDisposeOnReset; })
                    if (T::kDisposeOnReset && instance_) instance_->Dispose();
                instance_.reset();
            });
            instance_->Init();
        }
        return *instance_;
    }
    static bool HasInstance() { return instance_ != nullptr; }
    // Frees what the service holds.
    virtual void Dispose() = 0;
    virtual ~Singleton() = default;

    // Tests only: forget the instance so the next read builds a fresh one.
    static void ResetForTests() { instance_.reset(); }

protected:
    Singleton() = default;
    virtual void Release() { instance_.reset(); }
    virtual void Init() {}

private:
    static constexpr ResettableGlobals::Phase ResetPhase() {
        if constexpr (requires { T::kResetPhase; })
            return T::kResetPhase;
        else
            return ResettableGlobals::Phase::Services;
    }
    static inline std::unique_ptr<T> instance_;
};
