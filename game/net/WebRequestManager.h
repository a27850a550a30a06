#pragma once
// Finds or fetches a song's music and hands it over as a decoded clip. Songs ship inside
// the app (packaged), or are downloaded once from the content server into the writable
// data folder and read from there ever after. Every transfer is a DownLoadRequest in
// `downList`, driven by one per-frame poll (registered with MonoUpdateManager), which is
// also where every callback runs, on the main thread.
//
// "OnHandleCancle" (from the loading screen's close button, and from the run controller
// once a run's song is in place) makes the next poll drop every request in the list,
// without callbacks; the flag is then cleared, so a request started after that poll runs
// normally.
//
// A download is written to a temporary file beside its final name and renamed into place
// only once complete, so a half-written song never looks downloaded; a downloaded file
// that does not decode is deleted, so the next attempt fetches it again.
//
// The content server's base URL is a setting: --content-url, else "contentUrl" in
// config.json of the writable data folder, else http://127.0.0.1:8765/. The same file's
// "downloadTimeout" (seconds) replaces the 30-second time-out of every transfer.
#include <memory>
#include <string>
#include <vector>

#include "frame/Singleton.h"
#include "net/DownLoadRequest.h"
#include "net/DownloadCallbacks.h"

class WebRequestManager : public Singleton<WebRequestManager> {
public:
    // A test world disposes it last: the services reset before it may still reach it.
    static constexpr auto kResetPhase = ResettableGlobals::Phase::Last;
    static constexpr bool kDisposeOnReset = true;
    static constexpr const char* kDefaultContentUrl = "http://127.0.0.1:8765/";
    static constexpr const char* kSongPath = "zimvora/{0}.mp3";

    void DownLoadSongByID(int songID, DownLoadProgress progress, ReadMp3Success loadSuccess, DownMP3Fail loadFail,
                          bool showTip);
    void DownLoadLocalSong(int songID, ReadMp3Success downLoadSuccess, DownMP3Fail fail);
    // Aborts and forgets every request at once, without callbacks.
    void DisposeDownRequest();
    void Dispose() override;

    // Locations of a song's music.
    static std::string PackagedSongPath(int id);    // StreamingAsset + "mp3/" + id + ".mp3"
    static std::string DownloadedSongFile(int id);  // data folder + "/mp3/" + id + ".mp3"
    static std::string DownloadedSongUrl(int id);   // PersistentDataPath + "mp3/" + id + ".mp3"
    static std::string RemoteSongUrl(int id);       // content URL + "zimvora/{id}.mp3"
    // Why music of this length cannot play the song's map (it ends before the last tile),
    // or empty when it can (or the song has no map).
    static std::string ShortOfTheMap(int songID, double audioSeconds);
    // The content server's base URL, always ending with "/".
    static std::string ContentUrl();
    // config.json's "downloadTimeout", or 0 when it sets none.
    static double ConfiguredTimeout();

    bool CancleState = false;
    std::size_t RequestCount() const { return downList.size(); }

private:
    friend class Singleton<WebRequestManager>;
    WebRequestManager() = default;
    void Init() override;
    void OnHandleCancle();
    void OnUpdate();
    void StartRequest(const std::string& url, DownLoadType type, DownLoadProgress progress, DownMP3Success success,
                      DownMP3Fail fail);
    // Writes a download through a temporary file; false (and the reason) on failure.
    static bool WriteSong(int songID, const std::vector<unsigned char>& bytes, std::string& error);

    std::vector<std::shared_ptr<DownLoadRequest>> downList;
    unsigned long long generation_ = 0;  // bumped by DisposeDownRequest, so a poll notices
};
