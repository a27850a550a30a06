#pragma once
// One row of a song list: cover, name, author, stars (or the endless mark), and the button
// that fits the song's lock state and ownership (play, gold price, rewarded video, event).
// The row reports to its owner with a kind: 0 play, 1 bought with gold, 2 unlocked by a
// video, 3 row tapped, 4 favourite pressed, 5 preview started. A row of the results
// screen (isCelebrate) offers only the video unlock when both gold and video would show.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine
struct SongList;

class SongItem {
public:
    using CallBack = std::function<void(int songId, int kind)>;
    SongItem(engine::GameObject* obj, const SongList& song, CallBack callBack, bool isOver);
    ~SongItem();
    SongItem(const SongItem&) = delete;
    SongItem& operator=(const SongItem&) = delete;

    void RefreshSongData(int star, bool owned);
    void RefreshSongStar(int star);
    void RefreshEndless();
    void RefreshCollectionState();
    void SetSelectState(int id);
    void RefreshLanuage();
    // Starts this row's preview from outside (the results screen does after its stars).
    void PlayAuditionClick();
    // Another preview started somewhere: back to the resting controls.
    void OnHandleAuditionID(int songID);
    // Hides the row now and destroys it 0.2 s later.
    void Dispose();

    int SongID = 0;
    int lockState = -1;
    int costGold = 0;
    bool isCelebrate = false;
    bool auditionState = false;
    engine::Ptr<engine::GameObject> itemObj;

private:
    void RefreshBtnState(int s);
    void OnBuy();
    void OnAdUnlock();
    engine::Text* FindText(const char* path) const;
    engine::GameObject* Find(const char* path) const;

    CallBack callBack_;
    std::string levelStr_, labelStr_;
    int levelId_ = 0;
    engine::Image* bgImage_ = nullptr;
    engine::GameObject *playBtn_ = nullptr, *adBtn_ = nullptr, *goldBtn_ = nullptr, *activityBtn_ = nullptr;
    engine::GameObject *starGroup_ = nullptr, *endlessObj_ = nullptr, *mask_ = nullptr;
    engine::GameObject *playAudition_ = nullptr, *pauseAudition_ = nullptr;
    engine::Image* collectImage_ = nullptr;
    std::vector<engine::Image*> stars_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
