/*
 * Drives one daily song cell: it binds the cell's widgets, reports a press on play to the owner
 * and runs the song's music preview. A preview first broadcasts AuditionID, so that cells told
 * through OnHandleAuditionID go back to rest, then loads under a mask that shrinks with progress,
 * and on success broadcasts DelayAuditionID and shows the pause control. Button and download
 * callbacks hold a weak token, because they can fire after the cell is destroyed.
 */
#include "screens/home/DailySongItem.h"

#include "audio/AudioManager.h"
#include "core/AudioGameLinks.h"
#include "data/SongCommonData.h"
#include "data/SongList.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "frame/UIPanelManager.h"
#include "net/WebRequestManager.h"
#include "screens/common/ScreenWidgets.h"
#include "screens/common/SongDownloadEnd.h"

using namespace engine;
using namespace screens;

namespace {
GameObject* Child(Transform* t, const char* path) {
    Transform* c = t ? t->Find(path) : nullptr;
    return c ? c->gameObject() : nullptr;
}
template <class T>
T* ChildOf(Transform* t, const char* path) {
    GameObject* g = Child(t, path);
    return g ? g->GetComponent<T>() : nullptr;
}
}  // namespace

DailySongItem::DailySongItem(Transform* cell, const SongList& song, CallBack cb) : callBack(std::move(cb)) {
    if (!cell) return;
    dailyObj = cell->gameObject();
    playBtn = Child(cell, "PlayBtn");
    pauseBtn = Child(cell, "PauseBtn");
    audioBtn = Child(cell, "AudiotionBtn");
    maskObj = Child(cell, "Mask");
    songIcon = ChildOf<Image>(cell, "Icon");
    maskImage = ChildOf<Image>(cell, "Mask");
    playText = ChildOf<Text>(cell, "PlayBtn/Text");
    nameText = ChildOf<Text>(cell, "SongName");
    auto bind = [this](GameObject* g, std::function<void()> f) {
        if (auto* b = g ? g->GetComponent<Button>() : nullptr) {
            std::weak_ptr<bool> alive = alive_;
            // The destructor releases the one shared owner of the token, so lock() fails from then
            // on and f, which uses this, is not run.
            b->onClick.AddListener([alive, f] {
                if (alive.lock()) f();
            });
        }
    };
    bind(playBtn, [this] {
        if (callBack) callBack(songId_);
    });
    bind(audioBtn, [this] { StartPreview(); });
    bind(pauseBtn, [this] {
        OnHandleAuditionID(-1);
        AudioManager::Instance().PlayBGMusic(true);
    });
    SetActive(pauseBtn, false);
    SetActive(maskObj, false);
    RefreshSongItem(song);
}

DailySongItem::~DailySongItem() { *alive_ = false; }

void DailySongItem::RefreshSongItem(const SongList& song) {
    // The same song returns before the cell is activated, so a caller that hid the cell has to
    // show it again with SetItemState.
    if (songId_ == song.id) return;
    SetItemState(true);
    SetActive(playBtn, true);
    songId_ = song.id;
    SetSprite(songIcon, "Song", song.icon);
    SetText(nameText, song.name);
}

void DailySongItem::SetItemState(bool active) { SetActive(dailyObj.Get(), active); }

void DailySongItem::SetPlayBtnState(int id) {
    if (id == songId_) SetActive(playBtn, false);
}

void DailySongItem::SongPlayState(int songId) {
    SetActive(audioBtn, songId != songId_);
    SetActive(pauseBtn, songId == songId_);
}

// The id is ignored. auditionState tells the cell that has just started a preview from the others:
// the starter keeps its mask, the others lose theirs. Clearing the flag afterwards lets the next
// broadcast take the starter's mask down too.
void DailySongItem::OnHandleAuditionID(int) {
    ShowMask(auditionState, 0);
    SetActive(audioBtn, true);
    SetActive(pauseBtn, false);
    auditionState = false;
}

void DailySongItem::RefreshItemLanguage() { SetText(playText, Lang(TextId::Play)); }

void DailySongItem::ShowMask(bool on, float fill) {
    SetActive(maskObj, on);
    if (maskImage) maskImage->fillAmount = fill;
}

void DailySongItem::StartPreview() {
    if (auditionState) return;
    const int id = songId_;
    WebRequestManager::Instance().DisposeDownRequest();
    auditionState = true;
    // Read before the download starts, since the end report needs to know whether the song was
    // local at the start.
    const bool inLocal = SongCommonData::InLocal(id);
    if (!inLocal) AudioGameLinks::ReportSongDown("song_down", id, "audition");
    // The flag must be set before this broadcast, or this cell's own handler would hide the mask.
    // The mask is filled after it, because the handler sets the fill to 0.
    Messages::AuditionID.BroadcastIfHeard(id);
    ShowMask(true, 1);
    std::weak_ptr<bool> alive = alive_;
    // The captured id drops progress for a song the cell no longer shows. With p at 0.25 the mask
    // still covers 0.75.
    DownLoadProgress progress(this, "daily preview progress", [this, alive, id](float p) {
        if (alive.lock() && songId_ == id) ShowMask(true, 1 - p);
    });
    DownMP3Fail done(this, "daily preview done", [this, alive, id, inLocal](const std::string& error) {
        ReportPreviewEnd(id, inLocal, error);
        // The report, the broadcast and the error notice happen even if the cell is gone or shows
        // another song; its members are touched only when this holds.
        const bool here = alive.lock() && songId_ == id;
        if (here) {
            auditionState = false;
            ShowMask(false, 0);
        }
        if (error.empty()) {
            Messages::DelayAuditionID.BroadcastIfHeard(id);
            if (here) {
                SetActive(audioBtn, false);
                SetActive(pauseBtn, true);
            }
        } else {
            ShowPreviewLoadError();
        }
    });
    AudioManager::Instance().DownLoadBGMusic(id, progress, done);
}
