#pragma once
// One GET whose result is raw bytes, text or a decoded audio clip, with progress, success
// and failure callbacks. Made by the download manager, which polls it once per frame
// (Update) and disposes of it when IsDone.
//
// Endings: success (status 200, and for audio a clip decoded) calls successBack; every
// other ending calls failBack with the error text, so no caller waits forever: a network
// or file error, a status other than 200, a body that does not decode. A time-out also
// broadcasts "OnHandleTimeOut" for the loading screen; when the loading screen is waiting
// for this very transfer (timeOutHeld answers true), the time-out is left to it: it shows
// its time-out text and its close button is the way out, so failBack is not called (a
// failure callback would close the screen before the player could read it). While a run is being played
// (GameRunning) a failure calls nothing: the running song is never interrupted. A request
// disposed before its end (cancel, DisposeDownRequest) calls nothing either. An empty URL
// is logged at once and reported as a failure ("the url is null") at the first poll.
#include <functional>
#include <memory>
#include <string>

#include "net/DownloadCallbacks.h"
#include "net/WebHttpRequest.h"

namespace engine {
class AudioClipLoad;
class HttpRequest;
}  // namespace engine

class DownLoadRequest : public WebHttpRequest {
public:
    DownLoadRequest(const std::string& url, DownLoadType contentType, DownLoadProgress progress, DownMP3Success success,
                    DownMP3Fail fail);
    ~DownLoadRequest() override;

    bool IsDone() override;
    void Update() override;
    void Dispose() override;

    const std::string& Url() const { return url_; }
    // Called when the body arrived but does not decode as audio or its clip is refused by
    // `clipCheck`, in a run or not (the download manager deletes such a downloaded file).
    std::function<void(const std::string& error)> onUndecodable;
    // For audio clips: why a clip that decoded is still unusable (empty when it is not). A
    // clip it refuses ends the request as a failure, like one that does not decode.
    std::function<std::string(const engine::AudioClip& clip)> clipCheck;
    // Asked at a time-out: true while a screen waits for this transfer and offers its own
    // way out (the loading screen of a song download).
    std::function<bool()> timeOutHeld;
    // Time-out of every transfer (seconds); tests shorten it.
    static inline double timeoutSeconds = 30.0;
    const DownData& Result() const { return downObject; }

private:
    // The transfer ended well and, for audio, the decode has ended too.
    bool Finished();
    // The error text of a failed ending, or empty.
    std::string ErrorText();

    std::shared_ptr<engine::HttpRequest> webRequest;
    DownLoadProgress loadProgress;
    DownMP3Success successBack;
    DownMP3Fail failBack;
    DownLoadType dataType;
    DownData downObject;

    std::unique_ptr<engine::AudioClipLoad> decode_;
    std::string url_;
    bool ended_ = false;  // the ending has been reported (or was silent), or disposed of
    bool noUrl_ = false;
};
