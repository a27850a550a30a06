#include "engine/net/HttpClient.h"

#include <algorithm>

#include "engine/net/CurlLibrary.h"
#include "engine/net/HttpRequest.h"

namespace engine {

namespace {
constexpr int kSubsystemOrder = 400;  // after audio: downloads see this frame's clock
}  // namespace

HttpClient& HttpClient::Get() {
    if (!instance_) {
        instance_.reset(new HttpClient());
        FrameLoop::AddSubsystem(instance_.get(), kSubsystemOrder);
    }
    return *instance_;
}

void HttpClient::Stop() {
    if (!instance_) return;
    FrameLoop::RemoveSubsystem(instance_.get());
    instance_->Shutdown();
    instance_.reset();
}

HttpClient::HttpClient() {
    // Made by the first request, once the library is loaded (HttpRequest::Get).
    multi_ = Curl().multi_init();
}

HttpClient::~HttpClient() {
    Shutdown();
    if (multi_) Curl().multi_cleanup(static_cast<CURLM*>(multi_));
    multi_ = nullptr;
}

void HttpClient::Shutdown() {
    auto live = active_;  // Abort removes from active_
    for (auto& r : live) r->Abort();
    active_.clear();
}

void HttpClient::Add(const std::shared_ptr<HttpRequest>& r) {
    active_.push_back(r);
    Curl().multi_add_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(r->easy_));
    // Send at once: connects and writes the request now rather than at the next frame.
    int running = 0;
    Curl().multi_perform(static_cast<CURLM*>(multi_), &running);
}

void HttpClient::Remove(HttpRequest* r) {
    if (r->easy_) Curl().multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(r->easy_));
    std::erase_if(active_, [r](const std::shared_ptr<HttpRequest>& p) { return p.get() == r; });
}

void HttpClient::Poll() {
    if (active_.empty()) return;
    auto* m = static_cast<CURLM*>(multi_);
    int running = 0;
    Curl().multi_perform(m, &running);
    int left = 0;
    while (CURLMsg* msg = Curl().multi_info_read(m, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* e = msg->easy_handle;
        const CURLcode code = msg->data.result;
        HttpRequest* r = nullptr;
        Curl().easy_getinfo(e, CURLINFO_PRIVATE, &r);
        Curl().multi_remove_handle(m, e);
        if (!r) continue;
        // Keep the request alive while it finishes even if this was its last owner.
        std::shared_ptr<HttpRequest> keep;
        for (auto& p : active_)
            if (p.get() == r) keep = p;
        std::erase_if(active_, [r](const std::shared_ptr<HttpRequest>& p) { return p.get() == r; });
        r->Finish(code);
    }
}

}  // namespace engine
