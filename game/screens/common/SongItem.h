#pragma once
// One row of a song list: cover, name, author, difficulty, label badge, stars (or the
// endless mark), favourite mark, and the button that fits the song's lock state and
// ownership (play, gold price, rewarded video, event). The row reports to its owner with a
// kind: 0 play, 1 bought with gold, 2 unlocked by a video, 3 row tapped, 4 favourite
// pressed, 5 preview started, 6 remove pressed (imported songs, which show a remove button
// where other rows have the favourite mark); the owner decides what starts. A row of the results screen
// (isCelebrate) offers only the video unlock when both gold and video would show.
//
// The home screen's lists are pooled: a row object is rebound to another song (Bind) as the
// list scrolls. Their preview state then lives in a PreviewState shared by the screen, so a
// row scrolled back into view shows the loading mask or the pause control of its song. A
// row without a shared state (the results screen) keeps it itself.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine
struct SongList;

// The home screen's one preview: the song whose music is loading (with the mask's fill),
// and the song that plays with its pause control shown.
struct PreviewState {
    int loadingId = -1;
    float loadingFill = 0;
    int playingId = -1;
};

class SongItem {
public:
    using CallBack = std::function<void(int songId, int kind)>;
    // The atlases a row sets sprites from as it shows a song (beyond its template's own):
    // the song's cover, its label, level and stars, the favourite mark.
    static constexpr const char* kIconAtlas = "Song";
    static constexpr const char* kGameAtlas = "Game";
    static constexpr const char* kFavouriteAtlas = "SongPanel";
    static std::vector<std::string> CodeAtlases() { return {kIconAtlas, kGameAtlas, kFavouriteAtlas}; }
    SongItem(engine::GameObject* obj, const SongList& song, CallBack callBack, bool isOver,
             std::shared_ptr<PreviewState> shared = nullptr);
    ~SongItem();
    SongItem(const SongItem&) = delete;
    SongItem& operator=(const SongItem&) = delete;

    // Shows another song in this row object: texts, sprites, buttons, stars, favourite,
    // and the preview controls of the shared state.
    void Bind(const SongList& song);

    void RefreshSongData(int star, bool owned);
    void RefreshSongStar(int star);
    void RefreshEndless();
    void RefreshCollectionState();
    void SetSelectState(int id);
    // Hides the row of the recommended song (shown on its own card).
    void SetRecomondId(int recommondId);
    void RefreshLanuage();
    // Starts this row's preview from outside (the results screen does after its stars).
    void PlayAuditionClick();
    // Another preview started somewhere: back to the resting controls.
    void OnHandleAuditionID(int songID);
    // A preview plays: the pause control shows on the row of that song only.
    void SongPlayState(int songId);
    // Hides the row now and destroys it 0.2 s later.
    void Dispose();

    int SongID = 0;
    int lockState = -1;
    int costGold = 0;
    bool isCelebrate = false;
    bool auditionState = false;
    std::string levelStr, labelStr, iconName;
    engine::Ptr<engine::GameObject> itemObj;

    // Widgets (nullptr when the template lacks them).
    engine::GameObject *playBtn = nullptr, *playVideoBtn = nullptr, *playMoneyBtn = nullptr, *activityBtn = nullptr;
    engine::GameObject *starTrans = nullptr, *endlessTrans = nullptr, *maskObj = nullptr;
    engine::GameObject *playAuditionBtn = nullptr, *pauseAuditionBtn = nullptr;

private:
    void RefreshBtnState(int s);
    void OnBuy();
    void OnAdUnlock();
    void ShowMask(bool on, float fill);
    engine::Text* FindText(const char* path) const;
    engine::GameObject* Find(const char* path) const;

    CallBack clickCallBack;
    std::shared_ptr<PreviewState> shared_;
    int levelId_ = 0;
    engine::Image* itemImage_ = nullptr;
    engine::Image* maskImage_ = nullptr;
    engine::Image* songIcon_ = nullptr;
    engine::Image* levelImage_ = nullptr;
    engine::Image* labelImage_ = nullptr;
    engine::Image* collectionImage_ = nullptr;
    engine::GameObject *collectionBtn_ = nullptr, *removeBtn_ = nullptr;
    engine::Text *songName_ = nullptr, *songAuthor_ = nullptr, *levelText_ = nullptr, *labelText_ = nullptr;
    engine::Text *diamondText_ = nullptr, *playText_ = nullptr, *adPlayText_ = nullptr, *activityText_ = nullptr;
    engine::Vector3 moneyPos, adPos;
    std::vector<engine::Image*> imageArr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
