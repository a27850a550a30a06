#pragma once
// Controller of the home screen: its play button starts the next song.
#include "frame/BaseLogic.h"

class SongLogic : public BaseLogic {
public:
    void SetLogicBtnType() override { btnType = PanelBtnType::SongPanel; }
    void OnHandleCallBack(PanelBtnType type) override;
    // The song the play button starts: the last played one, else the catalogue's first.
    static int NextSongId();
};
