#pragma once
// Drives every HttpRequest: one libcurl multi handle, advanced once per frame in
// PollEvents (the "net" subsystem of the frame loop, after audio). Started on first use;
// Stop aborts whatever is in flight.
#include <memory>
#include <vector>

#include "engine/platform/FrameLoop.h"

namespace engine {

class HttpRequest;

class HttpClient : public Subsystem {
public:
    static HttpClient& Get();
    static bool IsStarted() { return instance_ != nullptr; }
    static void Stop();

    ~HttpClient() override;
    const char* Name() const override { return "net"; }
    void PollEvents() override { Poll(); }
    void Shutdown() override;

    // Advances transfers and finishes the completed ones (PollEvents calls it; tools and
    // tests without a frame loop may call it themselves).
    void Poll();
    std::size_t activeCount() const { return active_.size(); }

private:
    friend class HttpRequest;
    HttpClient();
    void Add(const std::shared_ptr<HttpRequest>& r);
    void Remove(HttpRequest* r);

    static inline std::unique_ptr<HttpClient> instance_;
    void* multi_ = nullptr;  // CURLM*
    std::vector<std::shared_ptr<HttpRequest>> active_;
};

}  // namespace engine
