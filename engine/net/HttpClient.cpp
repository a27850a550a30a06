#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "engine/net/HttpRequest.h"

namespace engine {

namespace {
std::once_flag curlOnce;
}  // namespace

HttpClient::HttpClient() {
    std::call_once(curlOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
    Shutdown();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
    multi_ = nullptr;
}

void HttpClient::Add(const std::shared_ptr<HttpRequest>& r) {
    active_.push_back(r);
    curl_multi_add_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(r->easy_));
    // Send at once: connects and writes the request now rather than at the next frame.
    int running = 0;
    curl_multi_perform(static_cast<CURLM*>(multi_), &running);
}

void HttpClient::Remove(HttpRequest* r) {
    if (r->easy_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(r->easy_));
    std::erase_if(active_, [r](const std::shared_ptr<HttpRequest>& p) { return p.get() == r; });
}

void HttpClient::Poll() {
    if (active_.empty()) return;
    auto* m = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(m, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* e = msg->easy_handle;
        const CURLcode code = msg->data.result;
        HttpRequest* r = nullptr;
        curl_easy_getinfo(e, CURLINFO_PRIVATE, &r);
        curl_multi_remove_handle(m, e);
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
