#pragma once
// Base of a transfer driven by the download manager's per-frame poll. It can also be
// stepped like a coroutine: MoveNext answers true while the transfer runs.
#include <any>

class WebHttpRequest {
public:
    virtual ~WebHttpRequest() = default;
    virtual bool IsDone() = 0;
    // One poll step: progress, and at the end the result or the failure.
    virtual void Update() = 0;
    // Lets go of the transfer, the callbacks and the result.
    virtual void Dispose() = 0;

    bool MoveNext() { return !IsDone(); }
    std::any Current() const { return {}; }
    void Reset() {}
};
