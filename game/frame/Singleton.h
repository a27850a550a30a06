#pragma once
// Process-wide services created on first use. The object is stored before Init runs, so a
// nested read of Instance() from inside Init returns the same, not yet initialised object.
#include <memory>

template <class T>
class Singleton {
public:
    static T& Instance() {
        if (!instance_) {
            instance_.reset(new T());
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
    static inline std::unique_ptr<T> instance_;
};

