/*
 * Makes GET requests and carries each to done_, with error_ left empty on success. Get ends a
 * request at once, queues a local path for ReadLocalFile, or sets up a libcurl easy handle and
 * queues that. During a transfer the static callbacks fill body_, statusLine_, chunked_ and
 * total_, and Finish judges the outcome from them. An easy handle must leave the multi handle
 * before its cleanup: HttpClient::Poll sees to that ahead of Finish, while Abort and the
 * destructor go through Remove.
 */
#include "engine/net/HttpRequest.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/net/CurlLibrary.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpUrl.h"
#include "engine/platform/AppIdentity.h"

namespace engine {

namespace {

// Builds "head (detail)". The detail is curl's error buffer without its line end, or curl's
// generic text when the buffer is empty. Needs the library loaded, since it calls Curl().
std::string Describe(int code, const char* detail) {
    const auto c = static_cast<CURLcode>(code);
    std::string head;
    switch (c) {
        case CURLE_OPERATION_TIMEDOUT:
            head = "Request timeout";
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
            head = "Cannot resolve destination host";
            break;
        case CURLE_COULDNT_CONNECT:
            head = "Cannot connect to destination host";
            break;
        case CURLE_PARTIAL_FILE:
            head = "Received an incomplete body";
            break;
        case CURLE_FILE_COULDNT_READ_FILE:
            head = "Cannot read the file";
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
            head = "Unable to verify the server's certificate";
            break;
        case CURLE_FILESIZE_EXCEEDED:
            head = "The body is too large";
            break;
        case CURLE_UNSUPPORTED_PROTOCOL:
            head = "Unsupported protocol";
            break;
        case CURLE_URL_MALFORMAT:
            head = "Malformed URL";
            break;
        case CURLE_TOO_MANY_REDIRECTS:
            head = "Redirect limit exceeded";
            break;
        default:
            head = Curl().easy_strerror(c);
            break;
    }
    std::string d = detail ? detail : "";
    while (!d.empty() && (d.back() == '\n' || d.back() == '\r')) d.pop_back();
    if (d.empty()) d = Curl().easy_strerror(c);
    return head + " (" + d + ")";
}

}  // namespace

std::shared_ptr<HttpRequest> HttpRequest::Get(std::string url, double timeoutSeconds, std::int64_t maxBytes) {
    std::shared_ptr<HttpRequest> r(new HttpRequest());
    r->url_ = url;
    r->maxBytes_ = maxBytes > 0 ? maxBytes : maxBody_;
    // File URLs and plain paths (relative ones from the working folder) are read by the
    // request itself (ReadLocalFile); everything else goes through libcurl.
    r->file_ = IsFileUrl(url) || url.find("://") == std::string::npos;
    // Ended here without joining the client, so no poll ever touches it.
    if (url.empty()) {
        r->done_ = true;
        r->error_ = "Malformed URL (empty)";
        return r;
    }
    if (r->file_) {
        r->path_ = LocalPathOf(url);
        HttpClient::Get().Add(r);
        return r;
    }
    std::string why;
    // Must come before the first Curl() below, which dereferences the result of CurlLibrary::Get
    // unchecked.
    if (!CurlLibrary::Get(&why)) {
        r->done_ = true;
        r->error_ = "Cannot start the request (" + why + ")";
        return r;
    }
    CURL* e = Curl().easy_init();
    if (!e) {
        r->done_ = true;
        r->error_ = "Cannot start the request";
        return r;
    }
    r->easy_ = e;
    Curl().easy_setopt(e, CURLOPT_URL, url.c_str());
    // Lets Poll find the request again from the bare easy handle that a completion message
    // carries.
    Curl().easy_setopt(e, CURLOPT_PRIVATE, r.get());
    Curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // curl writes into this buffer during the transfer, so it is a member that lives as long as
    // the handle.
    Curl().easy_setopt(e, CURLOPT_ERRORBUFFER, r->errbuf_);
    Curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
    Curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(e, CURLOPT_MAXREDIRS, 8L);
    Curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    Curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r->maxBytes_));
    // A non-finite or huge time-out would overflow the conversion; a day is the most.
    const double timeout = std::isfinite(timeoutSeconds) ? std::clamp(timeoutSeconds, 0.001, 86400.0) : 86400.0;
    // 30 s becomes 30000 ms. The lower clamp matters too: 0 would mean "no time-out" to libcurl,
    // so 0 or a negative value becomes 1 ms.
    Curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout * 1000.0));
    const std::string agent = AppIdentity::Get().folder + "/" ZIMVORA_VERSION;
    Curl().easy_setopt(e, CURLOPT_USERAGENT, agent.c_str());
    Curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpRequest::OnBody);
    Curl().easy_setopt(e, CURLOPT_WRITEDATA, r.get());
    Curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpRequest::OnHeader);
    Curl().easy_setopt(e, CURLOPT_HEADERDATA, r.get());
    // Progress callbacks are off by default; without this OnProgress is not called and total_
    // stays 0.
    Curl().easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    Curl().easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &HttpRequest::OnProgress);
    Curl().easy_setopt(e, CURLOPT_XFERINFODATA, r.get());
    // Comes last because Add starts the transfer at once, so every option must be set by then. The
    // client's shared pointer also keeps the request alive if the caller drops its own.
    HttpClient::Get().Add(r);
    return r;
}

// The IsStarted check matters because HttpClient::Get would create a new client just to remove
// from it.
HttpRequest::~HttpRequest() {
    if (easy_) {
        if (HttpClient::IsStarted()) HttpClient::Get().Remove(this);
        Curl().easy_cleanup(static_cast<CURL*>(easy_));
        easy_ = nullptr;
    }
}

std::size_t HttpRequest::OnBody(char* ptr, std::size_t size, std::size_t n, void* self) {
    auto* r = static_cast<HttpRequest*>(self);
    const std::size_t bytes = size * n;
    // Checked before appending, so body_ never exceeds the bound: with maxBytes_ 100 and 90 bytes
    // held, a chunk of 20 is refused and 90 remain.
    if (static_cast<std::int64_t>(r->body_.size() + bytes) > r->maxBytes_) {
        r->tooLarge_ = true;
        return 0;  // curl fails the transfer
    }
    r->body_.insert(r->body_.end(), ptr, ptr + bytes);
    return bytes;
}

std::size_t HttpRequest::OnHeader(char* ptr, std::size_t size, std::size_t n, void* self) {
    auto* r = static_cast<HttpRequest*>(self);
    const std::string line(ptr, size * n);
    if (line.rfind("HTTP/", 0) == 0) {
        // Each response in a redirect chain starts with a status line, so an earlier response's
        // chunked flag must not carry over to the final one.
        r->chunked_ = false;
        r->statusLine_ = line;  // the last one wins after redirects
        while (!r->statusLine_.empty() && (r->statusLine_.back() == '\n' || r->statusLine_.back() == '\r'))
            r->statusLine_.pop_back();
    } else if (line.size() > 18 && ::strncasecmp(line.c_str(), "transfer-encoding:", 18) == 0) {
        // 18 is the length of "transfer-encoding:". The value is lowercased because header values
        // may come in any case, and searched because it may list several codings.
        std::string value = line.substr(18);
        std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
        r->chunked_ = value.find("chunked") != std::string::npos;
    }
    return size * n;
}

int HttpRequest::OnProgress(void* self, std::int64_t total, std::int64_t, std::int64_t, std::int64_t) {
    auto* r = static_cast<HttpRequest*>(self);
    // curl passes 0 while the length is unknown, so a known total is not overwritten. A non-zero
    // return would abort the transfer.
    if (total > 0) r->total_ = total;
    return 0;
}

void HttpRequest::Finish(int code) {
    CURL* e = static_cast<CURL*>(easy_);
    long status = 0;
    Curl().easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    responseCode_ = status;
    // Stays negative when the server announced no length.
    curl_off_t length = -1;
    Curl().easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // Tested before the curl code: a body refused by OnBody also ends as a curl write error, which
    // would hide the real reason.
    if (tooLarge_) {
        error_ = "The body is too large (more than " + std::to_string(maxBytes_) + " bytes)";
        if (file_) responseCode_ = 0;
    } else if (code != CURLE_OK) {
        error_ = Describe(code, errbuf_);
        if (file_) responseCode_ = 0;
    } else if (file_) {
        responseCode_ = 200;
    } else if (status >= 400) {
        error_ = statusLine_.empty() ? "HTTP/1.1 " + std::to_string(status) : statusLine_;
    } else if (length < 0 && !chunked_ && status != 204 && status != 304) {
        // 204 and 304 are exempt above because they carry no body, so a missing length says
        // nothing about a cut connection.
        error_ = "Received a body of unknown length (" + std::to_string(body_.size()) +
                 " bytes, no Content-Length and not chunked): it may be incomplete";
    }
    done_ = true;
    Curl().easy_cleanup(e);
    easy_ = nullptr;
}

void HttpRequest::ReadLocalFile() {
    done_ = true;
    responseCode_ = 0;
    std::error_code ec;
    std::ifstream in;
    // Opened at the end so that tellg gives the size. A directory is left unopened: the stream
    // still passes the next check, tellg gives -1, and seekg then fails, which leads to the last
    // error below.
    if (!std::filesystem::is_directory(path_, ec)) in.open(path_, std::ios::binary | std::ios::ate);
    if (!in) {
        error_ = "Cannot read the file (Couldn't open file " + path_ + ")";
        return;
    }
    const std::streamoff size = in.tellg();
    total_ = size > 0 ? size : 0;
    if (size > maxBytes_) {
        error_ = "The body is too large (more than " + std::to_string(maxBytes_) + " bytes)";
        return;
    }
    in.seekg(0);
    body_.resize(static_cast<std::size_t>(total_));
    // A file that shrank since its size was taken gives a short read, which sets the fail state
    // and discards the partial body.
    if (!body_.empty()) in.read(reinterpret_cast<char*>(body_.data()), static_cast<std::streamsize>(body_.size()));
    if (!in) {
        body_.clear();
        error_ = "Cannot read the file (" + path_ + ")";
        return;
    }
    responseCode_ = 200;
}

// Does nothing once done, so a finished result is kept. The caller needs its own shared pointer:
// Remove drops the client's, and members are still written afterwards.
void HttpRequest::Abort() {
    if (done_) return;
    if (HttpClient::IsStarted()) HttpClient::Get().Remove(this);
    if (easy_) {
        Curl().easy_cleanup(static_cast<CURL*>(easy_));
        easy_ = nullptr;
    }
    done_ = true;
    error_ = "Request aborted";
}

}  // namespace engine
