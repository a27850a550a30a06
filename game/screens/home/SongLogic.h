#pragma once
// Controller of the home screen: builds the song lists when the view is created and
// decides what a song row's press does (start a run, or toggle a favourite). The entry
// sequence of each opening (greeting pop-ups, the pass badge's star flight) belongs to the
// header widgets that fill this screen's anchors.
#include "frame/BaseLogic.h"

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
