#pragma once
// The home header's progress widgets, each on both pages (music and gift) and always
// updated together: the music-pass badge (level, bar, season count-down, level-up overlay),
// the fragment bar with its next chest, and the sign-in button with its red dot. Pending
// stars (won in runs since the last home entry) fly into the badge and are counted into the
// pass when they arrive.
#include <functional>
#include <string>

#include "data/UserData.h"
#include "engine/tween/Tween.h"
#include "frame/Delegate.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine

class HomeProgress {
public:
    ~HomeProgress();
    // `music` and `gift` are the two pages; `root` the screen's root (where flights start);
    // `diamondTarget` the music page's gold counter.
    void Bind(engine::Transform* music, engine::Transform* gift, engine::Transform* root,
              engine::Transform* diamondTarget);
    void RefreshLanguage();
    // At every opening of the home screen.
    void OnOpen();
    void OnClose();
    // The star flight into the badge (or the badge refreshed at once when nothing flies).
    void PlayFlyStarAnimation();
    // Counts the pending stars into the pass and shows the badge (with its level-up flash).
    void RefreshPass();
    // A pass reward changed the level (the pass screen's video stars).
    void OnHandlePassMessage();
    void RefreshFragment();
    void RefreshSignState();
    void OnHandleSignGold();
    // Per frame: the season count-down.
    void RefreshCountdown();

    bool passShowState = true;
    DateTime passEndTime;
    std::string passTipStr;
    // Called after the gold counters should show a new balance.
    std::function<void()> goldShown;

    struct Side {
        engine::Button* passBtn = nullptr;
        engine::Text* lv = nullptr;
        engine::Image* fill = nullptr;
        engine::Text* progress = nullptr;
        engine::Text* tips = nullptr;
        engine::GameObject* mask = nullptr;
        engine::Image* white = nullptr;
        engine::Text* redNum = nullptr;
        engine::Text* claim = nullptr;
        engine::Image* fragFill = nullptr;
        engine::Text* fragText = nullptr;
        engine::Image* chestIcon = nullptr;
        engine::Text* fragTips = nullptr;
        engine::Button* signBtn = nullptr;
        engine::GameObject* signDot = nullptr;
    };
    Side sides[2];  // 0 music page, 1 gift page

private:
    void ShowBadge(int level, int pro, int need, bool writeProgress);
    void OnPassBtn();
    void OnSignBtn();
    void Listen(bool on);

    engine::Transform* root_ = nullptr;
    engine::Transform* starTarget_ = nullptr;
    engine::Transform* diamondTarget_ = nullptr;
    engine::Sequence levelUp_;
    engine::Tween fillTween_[2];
    engine::Tween shake_[2];
    Delegate<> passListener_, signStateListener_, signGoldListener_;
    bool listening_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
