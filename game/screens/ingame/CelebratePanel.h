#pragma once
// The results screen's view: the song's name, the stars of the run (animated one after
// the other), score, diamonds won and the player's total, Next / Replay (or Endless) /
// Home / Settings, the fragment bar, and a list of songs to play next. When the stars have
// played it starts the preview of the first row, unless the player already chose a song.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"
#include "frame/BasePanel.h"
#include "frame/Delegate.h"
#include "screens/common/ChestOverlay.h"
#include "screens/common/LastAudition.h"
#include "screens/common/SongItem.h"

namespace engine {
class Button;
class Image;
class Text;
class RectTransform;
}  // namespace engine
struct SongList;

class CelebratePanel : public BasePanel {
public:
    static constexpr const char* prefabPath = "Panel/UIItem/SongItem";
    // The song whose preview the results screen started or heard of last.
    static inline int& LastAuditionID = screens::lastAuditionID;

    ~CelebratePanel() override;
    std::vector<std::string> ContentTemplates() const override { return {prefabPath}; }
    std::vector<std::string> CodeAtlases() const override { return SongItem::CodeAtlases(); }
    void OnAwaken() override;
    void RefreshLanguage() override;
    void OnOpenPanel() override;
    void ClosePanel() override;
    void Dispose() override;

    // Rebuilds the rows for `songs`; every row reports to `callBack`. Rows built ahead by
    // WarmSongList for the same songs are taken as they are instead (once).
    void InitSongList(const std::vector<const SongList*>& songs, SongItem::CallBack callBack);
    // Builds the rows while the screen is closed, for its next opening.
    void WarmSongList(const std::vector<const SongList*>& songs, SongItem::CallBack callBack);
    // Stores the run's result, shows stars, score and the diamonds won, and grants them.
    void RefreshSongData();
    void PlayStarAnimation(int n);
    void RefreshReplayLook();
    void RefreshDiamonds();
    void RefreshRows();
    void SetSelectState(int id);
    SongItem* Row(int songId);
    // The player chose what to play: the first row's preview must not start any more.
    void StopPlayDelay();
    // New player: Next only, with the pointing hand; returning player: all buttons.
    void ApplyLayout(bool newPlayer);
    // Next's look: the video mark instead of the caption.
    void SetNextAdLook(bool adLook);
    void SetButtonMask(bool on);
    // Fragments: the bar at the opening, then the run's fragments added to it.
    void ResetFragment();
    void RefreshFragmentBar();
    void AddFragments();
    // The chest's prize as it shows and as it is collected.
    void OnChestOpened(ChestPrize prize);
    void OnChestCollected(ChestPrize prize);
    // The prize the chest screens draw for a chest of `chestType`.
    static ChestPrize DrawPrize(int chestType);

    engine::RectTransform* anchorRect = nullptr;
    engine::Button* nextBtn = nullptr;
    engine::Text* nextText = nullptr;
    engine::GameObject* adImageObj = nullptr;
    engine::Text* adNext = nullptr;
    engine::GameObject* handObj = nullptr;
    engine::Button* restartBtn = nullptr;
    engine::Text* replayText = nullptr;
    engine::Image* replayImage = nullptr;
    engine::Button* homeBtn = nullptr;
    engine::Text* homeText = nullptr;
    engine::Button* settingBtn = nullptr;
    engine::Text* songName = nullptr;
    std::vector<engine::Image*> starArr;
    engine::Text* scoreText = nullptr;
    engine::Image* tipFragmentIcon = nullptr;
    engine::Text* goldNum = nullptr;
    engine::GameObject* diamondBtn = nullptr;
    engine::Text* diamondText = nullptr;
    engine::Transform* contentTrans = nullptr;
    engine::GameObject* btnMask = nullptr;
    engine::GameObject* fragmentObj = nullptr;
    engine::Text* tipText = nullptr;
    engine::Image* fragmentSlider = nullptr;
    engine::Text* fragmentText = nullptr;
    engine::Image* chestIcon = nullptr;
    engine::GameObject* maskTrans = nullptr;
    engine::GameObject* chestMaskTrans = nullptr;
    std::vector<std::unique_ptr<SongItem>> songItemArr;
    // The run's score as the screen's headline, under its label, with the song's best.
    engine::Text* headlineLabel = nullptr;
    engine::Text* headlineValue = nullptr;
    engine::Text* headlineBest = nullptr;
    // The light trail running round the first row (hidden for a new player).
    engine::Transform* effectTrans = nullptr;
    engine::RectTransform* songListRect = nullptr;
    // The fragment chest: shown when a run's fragments fill it.
    ChestOverlay chestOverlay;
    engine::Tween playDelayTweener;
    engine::Tween fragmentTweener;
    engine::Vector2 nextBtnOrgPos, restartBtnOrgPos;
    int curChestType = 3;
    int diamondsWon = 0;
    // The player chose what to play since the opening: no preview of the first row.
    bool playerChose = false;  // last grant, for the tests and the report

private:
    // Hangs the light trail on the first row (made on first need) and runs it.
    void HangLightTrail();
    void RunLightTrail();
    void StopLightTrail();
    engine::Tween trailTween_;
    std::vector<engine::Image*> trailDots_;
    float listHeight_ = 0;      // the list's authored height
    float nextNewPlayerY_ = 0;  // Next's place in the new player's layout
    static constexpr float kUnset = -1e9f;
    float moneyOrgX_ = kUnset;  // the diamonds won: authored place (centred for a new player)
    // The rows are those WarmSongList built for these songs and no opening has used them.
    bool RowsAreWarmFor(const std::vector<const SongList*>& songs) const;
    std::vector<int> warmRows_;
    std::vector<engine::Tween> starTweens_;
    Delegate<int> auditionListener_;
    Delegate<> goldListener_, endlessListener_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
