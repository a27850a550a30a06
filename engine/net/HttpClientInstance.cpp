// The one HttpClient of the process and its place in the frame loop, the same on every
// platform; the transfer backends (libcurl on the desktop, the browser's fetch on the web)
// live in their own files.
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"

namespace engine {

namespace {
constexpr int kSubsystemOrder = 400;  // after audio: downloads see this frame's clock
}  // namespace

HttpClient& HttpClient::Get() {
    if (!instance_) {
        instance_.reset(new HttpClient());
        FrameLoop::AddSubsystem(instance_.get(), kSubsystemOrder);
        FrameLoop::AtReset("http", [] { Stop(); });
    }
    return *instance_;
}

void HttpClient::Stop() {
    if (!instance_) return;
    FrameLoop::RemoveSubsystem(instance_.get());
    instance_->Shutdown();
    instance_.reset();
}

void HttpClient::Shutdown() {
    auto live = active_;  // Abort removes from active_
    for (auto& r : live) r->Abort();
    active_.clear();
}

}  // namespace engine
