#pragma once
// Controller of the results screen: builds the list of songs to suggest, stores the run's
// result through the view, and routes Next (the first suggestion, bought or unlocked by a
// video when needed), Replay (same song, endless when earned), Home and the rows' plays.
//
// A song chosen by the player (Next, a row's play, buy or video unlock) is downloaded when
// it is not on the device yet. The first row's preview, which the screen starts on its own
// once the stars have played, cancels every download in flight; so once the player has
// chosen, that preview is called off and never started while the player's download runs.
#include "data/SongList.h"
#include "frame/BaseLogic.h"

class CelebratePanel;

class CelebrateLogic : public BaseLogic {
public:
    CelebratePanel* celebratePanel = nullptr;
    const SongList* curSong = nullptr;
    const SongList* nextSong = nullptr;
    bool IsNewPlayer = false;
    bool isNext = false;
    // A download the player started (Next, a row) is in flight.
    bool playerDownload = false;

    void RegisterPanel() override;
    void SetLogicBtnType() override { btnType = PanelBtnType::CelebratePanel; }
    void OnHandleCallBack(PanelBtnType type) override;
    void OpenPanel() override;
    void ClosePanel() override;
    // Builds the rows for the song being played, so the opening at the run's end does not
    // spend a long frame on them.
    void Warm() override;

    // The songs to suggest, in order: the catalogue's, unowned lock-state-3 songs first,
    // else starting after the played song; after a player's own song, the "my" tab's songs
    // that follow it come first.
    static std::vector<const SongList*> BuildSongList(int playedId);
    void RefreshSongList();
    static std::vector<const SongList*> OwnSongsFirst(int playedId, const std::vector<const SongList*>& catalogue);
    void OnHandleNextBtn();
    void OnHandleRestartBtn();
    void OnHandleHomeBtn();
    void OnHandlePlay(int id, int kind);

private:
    // Downloads the song when needed and starts it; `entry` is the run-entry kind.
    void DownloadAndStart(int id, const std::string& entry, bool closeFirst);
    std::string StarParams() const;
};
