#include "engine/net/HttpClient.h"

#include <algorithm>

#include "engine/net/CurlLibrary.h"
#include "engine/net/HttpRequest.h"

namespace engine {

// The multi handle is made with the first transfer over the network, once the library is
// loaded (HttpRequest::Get): file requests need neither.
HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
    Shutdown();
    if (multi_) Curl().multi_cleanup(static_cast<CURLM*>(multi_));
    multi_ = nullptr;
}

void HttpClient::Add(const std::shared_ptr<HttpRequest>& r) {
    active_.push_back(r);
    if (!r->easy_) return;  // a file, read at the next poll
    if (!multi_) multi_ = Curl().multi_init();
    Curl().multi_add_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(r->easy_));
    // Send at once: connects and writes the request now rather than at the next frame.
    int running = 0;
    Curl().multi_perform(static_cast<CURLM*>(multi_), &running);
}

void HttpClient::Remove(HttpRequest* r) {
    if (r->easy_ && multi_) Curl().multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(r->easy_));
    std::erase_if(active_, [r](const std::shared_ptr<HttpRequest>& p) { return p.get() == r; });
}

void HttpClient::Poll() {
    if (active_.empty()) return;
    // Files are read whole here, at the poll where a transfer of them would have finished.
    for (auto live = active_; auto& r : live)
        if (!r->easy_ && !r->isDone()) {
            std::erase_if(active_, [&r](const std::shared_ptr<HttpRequest>& p) { return p == r; });
            r->ReadLocalFile();
        }
    if (!multi_) return;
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
