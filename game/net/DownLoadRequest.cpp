/*
 * Takes one GET from its creation to a single ending, driven by repeated calls to Update. Each
 * poll reports progress until Finished agrees that the body, and for audio the decode too, is
 * complete; then ended_ is set and either the error path or the success path runs. A callback may
 * dispose of the request, which empties the members, so callbacks are copied to locals before they
 * are called.
 */
#include "net/DownLoadRequest.h"

#include <filesystem>

#include "core/AudioGameLinks.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpUrl.h"
#include "engine/platform/FrameLoop.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"

namespace {
// "mp3/12.mp3" gives "12". Without a slash find_last_of returns npos, and npos + 1 wraps to 0, so
// the whole text is kept.
std::string ClipName(const std::string& url) {
    std::string s = url.substr(url.find_last_of('/') + 1);
    const auto dot = s.find_last_of('.');
    return dot == std::string::npos ? s : s.substr(0, dot);
}
}  // namespace

DownLoadRequest::DownLoadRequest(const std::string& url, DownLoadType contentType, DownLoadProgress progress,
                                 DownMP3Success success, DownMP3Fail fail)
    : loadProgress(std::move(progress)),
      successBack(std::move(success)),
      failBack(std::move(fail)),
      dataType(contentType),
      url_(url) {
    downObject.type = contentType;
    if (url.empty()) {
        engine::Log::Error("the url is null" + url);
        noUrl_ = true;
        return;
    }
    webRequest = engine::HttpRequest::Get(url, timeoutSeconds);
}

DownLoadRequest::~DownLoadRequest() { Dispose(); }

// The first call after the body has arrived starts the decode, and later calls only poll it. Audio
// with a status other than 200 counts as finished without a decode, so an error page never reaches
// the decoder and ErrorText reports the status.
bool DownLoadRequest::Finished() {
    if (!webRequest || !webRequest->isDone() || webRequest->isError()) return false;
    if (dataType != DownLoadType::AudioClip || webRequest->responseCode() != 200) return true;
    if (!decode_) {
        // A song on disk streams from its file (none of it held in memory); fetched bytes
        // are decoded from memory.
        const bool local = engine::HttpRequest::IsFileUrl(url_) || url_.find("://") == std::string::npos;
        std::error_code ec;
        const std::string path = local ? engine::LocalPathOf(url_) : std::string();
        decode_ = local && std::filesystem::is_regular_file(path, ec)
                      ? engine::AudioClipLoad::FromFile(path, ClipName(url_))
                      : engine::AudioClipLoad::FromBytes(webRequest->data(), ClipName(url_));
        // Headless runs must repeat frame for frame: the clip arrives in the frame its
        // bytes did, whatever the decoder's speed.
        if (engine::FrameLoop::headless()) decode_->Wait();
    }
    return decode_->isDone();
}

// A request with an empty URL has no webRequest and counts as done from the start, so the poll
// must call Update before asking this, or the failure would never be reported.
bool DownLoadRequest::IsDone() {
    if (!webRequest || ended_) return true;
    if (webRequest->isDone() && webRequest->isError()) return true;
    return Finished();
}

// Needs a live webRequest. The order matters: decode_ exists only for audio that arrived with
// status 200, so it is looked at last.
std::string DownLoadRequest::ErrorText() {
    if (webRequest->isError()) return webRequest->error();
    if (webRequest->responseCode() != 200) return "HTTP status " + std::to_string(webRequest->responseCode());
    if (decode_ && !decode_->clip()) return "the audio cannot be decoded: " + decode_->error();
    return {};
}

void DownLoadRequest::Update() {
    if (noUrl_ && !ended_) {
        // Nothing to fetch: the caller still hears of it.
        ended_ = true;
        const DownMP3Fail fail = failBack;
        if (fail && !AudioGameLinks::IsRunning()) fail("the url is null");
        return;
    }
    if (!webRequest || ended_) return;
    const bool transportError = webRequest->isDone() && webRequest->isError();
    // Finished answers false for a transport error, so that case has to skip it or the request
    // would never end.
    if (!transportError) {
        if (loadProgress) {
            const DownLoadProgress progress = loadProgress;  // a callback may dispose of us
            progress(webRequest->downloadProgress());
            if (ended_ || !webRequest) return;
        }
        if (!Finished()) return;
    }
    // Set before any ending callback, so a nested Update returns at once.
    ended_ = true;
    std::string error = ErrorText();
    // Kept apart from error: a network failure or a bad status must not reach onUndecodable, which
    // is about the content of the body.
    bool unusable = decode_ && !decode_->clip();
    if (error.empty() && decode_ && decode_->clip() && clipCheck) {
        error = clipCheck(*decode_->clip());
        unusable = !error.empty();
    }
    if (unusable && onUndecodable) {
        const auto undecodable = onUndecodable;
        undecodable(error);
    }
    if (!error.empty()) {
        engine::Log::Error("the download of " + url_ + " failed: " + error);
        // A run in progress is never interrupted by a download failure.
        if (AudioGameLinks::IsRunning()) return;
        // Copied before the broadcast, since a listener may dispose of this request and clear
        // failBack.
        const DownMP3Fail fail = failBack;
        if (error.find("timeout") != std::string::npos) {
            Messages::TimeOut.Broadcast();
            if (timeOutHeld && timeOutHeld()) return;
        }
        if (fail) fail(error);
        return;
    }
    switch (dataType) {
        case DownLoadType::AudioClip:
            downObject.clip = decode_->clip();
            break;
        case DownLoadType::Text:
            downObject.text = webRequest->text();
            break;
        case DownLoadType::Bytes:
            downObject.bytes = webRequest->data();
            break;
    }
    const DownMP3Success success = successBack;
    const DownData result = downObject;  // the callback may dispose of this request
    if (success) success(result);
}

// Can run twice, since the destructor calls it again. The emptied result keeps its requested type.
void DownLoadRequest::Dispose() {
    ended_ = true;
    if (webRequest) webRequest->Abort();
    webRequest.reset();
    decode_.reset();
    loadProgress = {};
    successBack = {};
    failBack = {};
    onUndecodable = nullptr;
    clipCheck = nullptr;
    timeOutHeld = nullptr;
    downObject = DownData{};
    downObject.type = dataType;
}
