#pragma once
// One cell of the daily songs on the gift page: the song's cover with its preview controls
// (start, stop, loading mask) and a play button. Play reports the song to the owner, which
// starts the daily run; the preview follows the same protocol as a song row's, relayed by
// the home screen to every row, cell and card so that one preview shows at a time.
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace engine {
class Image;
class Text;
class Transform;
}  // namespace engine
struct SongList;

class DailySongItem {
public:
    using CallBack = std::function<void(int songId)>;
    DailySongItem(engine::Transform* cell, const SongList& song, CallBack callBack);
    ~DailySongItem();
    DailySongItem(const DailySongItem&) = delete;
    DailySongItem& operator=(const DailySongItem&) = delete;

    // Shows `song` (nothing when it already does).
    void RefreshSongItem(const SongList& song);
    void SetItemState(bool active);
    // Hides the play button when this cell shows `id` (its daily run is starting).
    void SetPlayBtnState(int id);
    void SongPlayState(int songId);
    void OnHandleAuditionID(int songID);
    void RefreshItemLanguage();

    int SongID() const { return songId_; }
    bool auditionState = false;
    engine::Ptr<engine::GameObject> dailyObj;

private:
    void StartPreview();
    void ShowMask(bool on, float fill);

    int songId_ = -1;
    CallBack callBack;
    engine::GameObject *playBtn = nullptr, *pauseBtn = nullptr, *audioBtn = nullptr, *maskObj = nullptr;
    engine::Image *songIcon = nullptr, *maskImage = nullptr;
    engine::Text *playText = nullptr, *nameText = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
