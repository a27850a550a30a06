#pragma once
// HTTP GET to memory on libcurl's multi interface. A request starts when it is made and
// advances only inside HttpClient::PollEvents, once per frame on the main thread, so every
// result is seen by game code on the main thread between frames.
//
// URLs: http:// and https:// (certificates and host names verified against the system's
// store), file:// and plain file paths (read through the same request type; a read that
// completes counts as status 200). Files are read by the request itself at the next poll,
// so a session that only reads local files never loads libcurl and the TLS libraries
// behind it (several megabytes of resident code and data). Redirects are followed between http(s) URLs only, so a
// server cannot redirect a download onto a local file.
//
// Errors are texts for logs and callers: a time-out's contains "timeout" ("Request
// timeout"), an HTTP status of 400 or more gives its status line ("HTTP/1.1 404 Not Found"),
// other failures say what failed and curl's detail in parentheses.
//
// A body counts as whole only when its end is known: a Content-Length that was matched,
// or a chunked body's last chunk. A server that sends no length and closes the connection
// may have been cut off anywhere, so such a body is an error ("Received a body of unknown
// length"). Bodies are bounded (maxBodyBytes, a setting): a larger one fails as soon as
// it passes the bound, whether announced or streamed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class HttpClient;

class HttpRequest {
public:
    static constexpr double kDefaultTimeout = 30.0;              // seconds for the whole transfer
    static constexpr std::int64_t kDefaultMaxBody = 64ll << 20;  // larger bodies fail

    // Starts a GET. Never null; a URL that cannot be used gives a request that is done
    // with an error at once. `maxBytes` bounds the body (0: maxBodyBytes()).
    static std::shared_ptr<HttpRequest> Get(std::string url, double timeoutSeconds = kDefaultTimeout,
                                            std::int64_t maxBytes = 0);
    // The bound on a body for requests that give none.
    static std::int64_t maxBodyBytes() { return maxBody_; }
    static void SetMaxBodyBytes(std::int64_t bytes) { maxBody_ = bytes > 0 ? bytes : kDefaultMaxBody; }
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    const std::string& url() const { return url_; }
    bool isDone() const { return done_; }
    // A network / file error, an HTTP status >= 400, or an abort.
    bool isError() const { return done_ && !error_.empty(); }
    bool isHttpError() const { return done_ && responseCode_ >= 400; }
    long responseCode() const { return responseCode_; }
    const std::string& error() const { return error_; }
    // Fraction of the body received, 0..1 (0 while the length is unknown, 1 once done).
    float downloadProgress() const;
    std::uint64_t downloadedBytes() const { return body_.size(); }
    const std::vector<unsigned char>& data() const { return body_; }
    std::string text() const { return std::string(body_.begin(), body_.end()); }
    // Stops the transfer; the request is done with the error "Request aborted".
    void Abort();

    // "file://" URL for a local path, with the characters URLs cannot carry escaped.
    static std::string FileUrl(std::string_view path);
    static bool IsFileUrl(std::string_view url);

private:
    friend class HttpClient;
    // Reads the local file whole (a file request, at HttpClient's poll) and ends the request.
    void ReadLocalFile();
    std::string path_;  // of a file request
    HttpRequest() = default;
    void Finish(int curlCode);
    static std::size_t OnBody(char* ptr, std::size_t size, std::size_t n, void* self);
    static std::size_t OnHeader(char* ptr, std::size_t size, std::size_t n, void* self);
    static int OnProgress(void* self, std::int64_t total, std::int64_t now, std::int64_t, std::int64_t);

    std::string url_;
    bool file_ = false;
    void* easy_ = nullptr;  // CURL*
    bool done_ = false;
    long responseCode_ = 0;
    std::string error_;
    std::string statusLine_;
    char errbuf_[256] = {};
    std::vector<unsigned char> body_;
    std::int64_t total_ = 0;
    std::int64_t maxBytes_ = kDefaultMaxBody;
    bool chunked_ = false;
    bool tooLarge_ = false;  // the last response's Transfer-Encoding was chunked

    static inline std::int64_t maxBody_ = kDefaultMaxBody;
};

}  // namespace engine
