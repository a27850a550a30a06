// HTTP in the web build: the browser's fetch (emscripten's fetch API, into memory) for
// http(s) URLs, the page's file system for file:// URLs and plain paths. The packaged
// songs are not in the page's preloaded package: a file of the packaged-data folder that
// is not there yet is fetched from beside the page (streaming/...), as a download is, with
// its errors, and kept in the file system for the next read. As on the desktop a
// request advances only inside HttpClient::Poll: the browser's callbacks (which run on the
// main thread between frames) only note what arrived, and Poll finishes the request.
// Certificates, redirects and the transfer encoding are the browser's business; a body is
// bounded by maxBytes as it arrives.
#include <emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpUrl.h"
#include "engine/platform/Device.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/web/Page.h"

namespace engine {

namespace {
enum class Outcome { Pending, Success, Failed, TimedOut };
// Each request in flight: what the browser reported (read by Poll), and when it started.
struct Flight {
    Outcome outcome = Outcome::Pending;
    double startedMs = 0, timeoutMs = 0;
};
std::unordered_map<const HttpRequest*, Flight> flights;
// Packaged files being fetched from beside the page: where each is kept once it came.
std::unordered_map<const HttpRequest*, std::string> keepAs;

// Stops a transfer and frees it. Closing alone would leave the browser's request running,
// writing into the freed transfer and calling back with it, so the request is stopped and
// its handlers dropped first.
EM_JS(void, ZvStopFetch, (unsigned id), {
    var xhr = Fetch.xhrs[id - 1];
    if (!xhr) return;
    xhr.onload = xhr.onerror = xhr.ontimeout = xhr.onprogress = xhr.onreadystatechange = null;
    xhr.abort();
});

void CloseFetch(void* handle) {
    auto* f = static_cast<emscripten_fetch_t*>(handle);
    if (!f) return;
    ZvStopFetch(f->id);
    emscripten_fetch_close(f);
}

std::string FilePath(const std::string& url) { return LocalPathOf(url); }

// The page-relative address of a packaged file that is not in the file system yet ("" for
// any other path: those are read, or fail, as files).
std::string PackagedUrl(const std::string& path) {
    namespace fs = std::filesystem;
    const std::string& root = Device::streamingAssetsPath();
    if (root.empty()) return {};
    const fs::path rel = fs::path(path).lexically_normal().lexically_relative(fs::path(root).lexically_normal());
    if (rel.empty() || rel.is_absolute() || *rel.begin() == "..") return {};
    std::error_code ec;
    if (fs::exists(path, ec)) return {};
    std::string url = "streaming";
    for (const auto& part : rel) {
        url += '/';
        for (const unsigned char c : part.string()) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                url += static_cast<char>(c);
            } else {
                static const char* hex = "0123456789ABCDEF";
                url += '%';
                url += hex[c >> 4];
                url += hex[c & 15];
            }
        }
    }
    return url;
}
}  // namespace

// ---- HttpClient ----

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() { Shutdown(); }

void HttpClient::Add(const std::shared_ptr<HttpRequest>& r) { active_.push_back(r); }

void HttpClient::Remove(HttpRequest* r) {
    std::erase_if(active_, [r](const std::shared_ptr<HttpRequest>& p) { return p.get() == r; });
}

void HttpClient::Poll() {
    if (active_.empty()) return;
    auto live = active_;
    for (auto& r : live) {
        if (r->done_) continue;
        if (r->file_) {
            std::ifstream in(FilePath(r->url_), std::ios::binary);
            if (!in) {
                r->Finish(1);
            } else {
                r->body_.assign(std::istreambuf_iterator<char>(in), {});
                r->tooLarge_ = static_cast<std::int64_t>(r->body_.size()) > r->maxBytes_;
                r->Finish(in.bad() ? 1 : 0);
            }
        } else if (flights[r.get()].outcome != Outcome::Pending) {
            r->Finish(static_cast<int>(flights[r.get()].outcome));
        } else {
            continue;
        }
        Remove(r.get());
    }
}

// ---- HttpRequest ----

std::shared_ptr<HttpRequest> HttpRequest::Get(std::string url, double timeoutSeconds, std::int64_t maxBytes) {
    std::shared_ptr<HttpRequest> r(new HttpRequest());
    r->url_ = url;
    r->maxBytes_ = maxBytes > 0 ? maxBytes : maxBody_;
    if (url.empty()) {
        r->done_ = true;
        r->error_ = "Malformed URL (empty)";
        return r;
    }
    const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    std::string fetchUrl = url;
    if (IsFileUrl(url) || url.find("://") == std::string::npos) {
        const std::string path = FilePath(url);
        if (const std::string packaged = PackagedUrl(path); !packaged.empty()) {
            fetchUrl = web::PageUrl(packaged);
            keepAs[r.get()] = path;
        } else {
            r->file_ = true;
        }
    } else if (!web) {
        r->done_ = true;
        r->error_ = "Unsupported protocol (" + url.substr(0, url.find("://")) + ")";
        return r;
    }
    if (!r->file_) {
        emscripten_fetch_attr_t a;
        emscripten_fetch_attr_init(&a);
        std::strcpy(a.requestMethod, "GET");
        a.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        const double timeout = std::isfinite(timeoutSeconds) ? std::clamp(timeoutSeconds, 0.001, 86400.0) : 86400.0;
        a.timeoutMSecs = static_cast<unsigned long>(timeout * 1000.0);
        a.userData = r.get();
        a.onsuccess = [](emscripten_fetch_t* f) {
            flights[static_cast<HttpRequest*>(f->userData)].outcome = Outcome::Success;
        };
        a.onerror = [](emscripten_fetch_t* f) {
            // A time-out and a connection that failed both show as status 0 with no data;
            // only the time they took tells them apart.
            Flight& fl = flights[static_cast<HttpRequest*>(f->userData)];
            const bool silent = f->status == 0 && f->numBytes == 0;
            fl.outcome = silent && emscripten_get_now() - fl.startedMs >= fl.timeoutMs * 0.95 ? Outcome::TimedOut
                                                                                              : Outcome::Failed;
        };
        a.onprogress = [](emscripten_fetch_t* f) {
            auto* req = static_cast<HttpRequest*>(f->userData);
            if (f->totalBytes > 0) req->total_ = static_cast<std::int64_t>(f->totalBytes);
            if (static_cast<std::int64_t>(std::max(f->totalBytes, f->dataOffset + f->numBytes)) > req->maxBytes_) {
                req->tooLarge_ = true;
                flights[req].outcome = Outcome::Failed;
            }
        };
        flights[r.get()] = {Outcome::Pending, emscripten_get_now(), timeout * 1000.0};
        r->easy_ = emscripten_fetch(&a, fetchUrl.c_str());
        if (!r->easy_) {
            flights.erase(r.get());
            keepAs.erase(r.get());
            r->done_ = true;
            r->error_ = "Cannot start the request";
            return r;
        }
    }
    HttpClient::Get().Add(r);
    return r;
}

HttpRequest::~HttpRequest() {
    CloseFetch(easy_);  // cancels, no more callbacks
    easy_ = nullptr;
    flights.erase(this);
    keepAs.erase(this);
    if (HttpClient::IsStarted()) HttpClient::Get().Remove(this);
}

std::size_t HttpRequest::OnBody(char*, std::size_t, std::size_t, void*) { return 0; }
std::size_t HttpRequest::OnHeader(char*, std::size_t, std::size_t, void*) { return 0; }
int HttpRequest::OnProgress(void*, std::int64_t, std::int64_t, std::int64_t, std::int64_t) { return 0; }

// `code`: for files 0 read / 1 not readable; for fetches the Outcome.
void HttpRequest::Finish(int code) {
    done_ = true;
    if (file_) {
        if (tooLarge_)
            error_ = "The body is too large (more than " + std::to_string(maxBytes_) + " bytes)";
        else if (code != 0)
            error_ = "Cannot read the file (" + FilePath(url_) + ")";
        responseCode_ = error_.empty() ? 200 : 0;
        if (!error_.empty()) body_.clear();
        return;
    }
    auto* f = static_cast<emscripten_fetch_t*>(easy_);
    const auto outcome = static_cast<Outcome>(code);
    responseCode_ = f ? f->status : 0;
    if (tooLarge_) {
        error_ = "The body is too large (more than " + std::to_string(maxBytes_) + " bytes)";
    } else if (outcome == Outcome::TimedOut) {
        error_ = "Request timeout (no answer from " + url_ + ")";
    } else if (responseCode_ >= 400) {
        error_ = "HTTP/1.1 " + std::to_string(responseCode_) +
                 (f && f->statusText[0] ? std::string(" ") + f->statusText : "");
    } else if (outcome == Outcome::Failed || responseCode_ == 0) {
        error_ = "Cannot connect to destination host (the browser's request failed)";
    } else if (f && f->data) {
        body_.assign(f->data, f->data + f->numBytes);
        if (auto k = keepAs.find(this); k != keepAs.end()) web::KeepFile(k->second, body_);
    }
    CloseFetch(f);
    easy_ = nullptr;
    flights.erase(this);
    keepAs.erase(this);
}

void HttpRequest::Abort() {
    if (done_) return;
    CloseFetch(easy_);
    easy_ = nullptr;
    flights.erase(this);
    keepAs.erase(this);
    if (HttpClient::IsStarted()) HttpClient::Get().Remove(this);
    done_ = true;
    error_ = "Request aborted";
}

}  // namespace engine
