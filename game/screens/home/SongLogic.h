#pragma once
// Controller of the home screen: builds the song lists when the view is created and
// decides what a song row's press does (start a run, or toggle a favourite). Each opening
// runs the entry sequence: at most one greeting pop-up (the daily sign-in, else the rating
// prompt when it is due), then the pending stars' flight into the pass badge, which waits
// for that pop-up to close.
#include "frame/BaseLogic.h"
#include "frame/Delegate.h"

class SongPanel;

class SongLogic : public BaseLogic {
public:
    void SetLogicBtnType() override { btnType = PanelBtnType::SongPanel; }
    void OnHandleCallBack(PanelBtnType type) override;
    void RegisterPanel() override;
    void OpenPanel() override;
    // The callback of every song row of the screen: kind 0 play, 1 bought with gold,
    // 2 unlocked by video start the song; 4 toggles its favourite; others do nothing here.
    void OnHandleSongId(int songId, int kind);

    // "OnHandlePanelClose": the greeting pop-up closed, the stars may fly.
    void OnHandlePanelClose();
    ~SongLogic() override;

    SongPanel* songPanel = nullptr;
    bool showState = false;

private:
    Delegate<> closeListener_;
};
