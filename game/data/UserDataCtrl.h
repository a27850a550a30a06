#pragma once
// The one door to the player's save record. Created on first use, it loads the record
// (or creates it on a first start) and keeps it for the whole run; every screen and the
// gameplay read the player's state through its properties and change it through its
// operations. Every change writes the whole record at once (file and key-value backup),
// so what is on disk never lags behind the game. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "data/ChestPrize.h"
#include "data/QuorTasks.h"
#include "data/UserData.h"
#include "frame/Singleton.h"

class UserDataCtrl : public Singleton<UserDataCtrl> {
public:
    // ---- properties ----
    bool IsNewPlayer() const { return _data.NewPlayer == 0; }
    int LastSongID() const { return _data.lastSongID; }
    int GoldNum() const { return _data.goldCost; }
    int PlayerID() const { return _data.playerID; }
    int SceneID() const { return _data.sceneID; }
    const std::vector<int>& PlayerList() const { return _data.playerList; }
    const std::vector<int>& CollectionList() const { return _data.collectionList; }
    int VibrationState() const { return _data.vibrationState; }
    int EndlessState() const { return _data.endlessState; }
    float SoundVolume() const { return _data.soundVolmue; }
    float Sensitivity() const { return _data.sensitivityVal; }
    int SignDay() const { return _data.signDay; }
    int FragmentNum() const { return _data.curFragment; }
    int DailyNum() const { return _data.dailyState; }
    const std::vector<int>& DailyList() const { return _data.dailyList; }
    int TotalGameNum() const { return _data.totalGameNum; }
    int LanguageIndex() const { return _data.languageIndex; }
    int TotalStarCount() const { return _data.totalStarCount; }
    int ObtainedStar() const { return _data.obtainedStar; }
    int UpLevel() const { return _data.upLevel; }

    // ---- queries ----
    bool HasSong(int songID) const { return _data.IsExistSong(songID); }
    bool GainedSong(int songId) const { return _data.GainedSong(songId); }
    int GetSongStar(int songID) const { return _data.GetSongStar(songID); }
    int GetSongHitNum(int songID) const { return _data.GetSongHitNum(songID); }
    // The song's best score, -1 when it has no saved result.
    int GetSongScore(int songID) const { return _data.GetSongScore(songID); }
    bool IsExistPlayer(int id) const { return _data.IsExistPlayer(id); }
    bool IsExistScene(int id) const { return _data.IsExistScene(id); }
    bool IsExistCollection(int songId) const { return _data.IsExistCollection(songId); }
    bool IsExistDailyID(int id) const { return _data.IsExistDaily(id); }
    // Endless mode is on, the song is neither of the two tutorial songs, has three stars
    // and is owned.
    bool IsEndless(int id) const;
    // Some song other than the two tutorial songs has three stars.
    bool EndlessOpenState() const;
    bool IsAllStar() const { return _data.GetAllStarState(); }
    bool IsAlreadyGrade() const { return _data.gradeState > 0; }
    bool SignDayState() const { return _data.NewSignDay(); }
    bool SignShowDayState() const { return _data.NewSignShowDay(); }
    bool GetShopDailyState() const { return _data.NewShopDailyDay(); }
    DateTime GetNextDailyTime() const { return _data.GetNextDailyTime(); }
    DateTime GetPassEndTime() const { return _data.GetPassEndTime(); }
    int GetTotalFragment() const { return _data.TotalFragment(); }
    int GetChestType() const { return _data.ChestType(); }
    // The level's pass record, or nullptr.
    const PassData* GetPassByLV(int lv) const { return _data.GetPassByLV(lv); }

    // ---- changes; each writes the record ----
    void UpdateGold(int num);
    void AddSongData(int songID);
    void UpdateSongData(int songID, int starCount, int socreNum, int hitNum);
    // Only an owned song becomes the last song (and only then is the record written).
    void RecordeSongID(int id);
    void UpdatePlayerID(int playerID);
    void UpdateSceneID(int sceneID);
    void AddPlayer(int id);
    void AddScene(int id);
    void AddCollection(int songId);
    void DeleteCollection(int songId);
    // A removed imported song: its results, favourite mark and last-song choice go.
    void ForgetSong(int songId);
    void UpdateDailyList(const std::vector<int>& arr);
    void UpdateDailyTime();
    void UpdateDailyNum(int count);
    // True when the current chest became full (the surplus stays gathered).
    bool UpdateFragment(int fragment);
    void UpdateTotalFragment();
    void UpdateChestState(int chestState);
    // Adds a run's fragments; when they fill the current chest, in the same write, the
    // chest is counted and its prize, drawn by `drawPrize(chest type)`, is saved as the
    // pending prize, so that it is paid even if the chest is never opened on screen.
    // Returns the pending prize of the filled chest, or an empty one.
    ChestPrize FillChest(int fragments, const std::function<ChestPrize(int chestType)>& drawPrize);
    // Pays the pending chest prize (diamonds added; a ball owned and equipped; a song
    // owned) and clears it, in one write. Returns what was paid (empty: nothing pending).
    ChestPrize PayChestPrize();
    ChestPrize PendingChestPrize() const { return {_data.chestState}; }
    void UpdateSignDay();
    // One sign-in claim in one write: the day's gold, song or ball and the day counted.
    void ClaimSignDay(int gold, int songId, int ballId);
    // Spends `price` gold when the balance covers it (false, nothing spent, otherwise).
    bool TrySpendGold(int price);
    void UpdateSignShowDay();
    void UpdateShopDailyState();
    void UpdateTotalStar(int _star);
    void UpdateObtainedStar(int _star);
    void ResetObtainedStar();
    void UpdateUpLevel(int _lv);
    void UpdatePassData(int _lv, int _freeState, int _passState);
    void SetPassData(int _lv, int _free, int _pass);
    void UpdateStarCount();
    void UpdateGradeState();
    void UpdateNewPlayer();
    void UpdateTotalGameNum();
    void UpdatePlayGameCount();
    void UpdateGameFirstOpen();
    void UpdateVibrationState(int state);
    void UpdateEndlessState(int state);
    void UpdateSoundVolume(float soundVol);
    void UpdateSensitivity(float val);
    void UpdateLanguage(int index);
    // Decides the rating prompt; writes only when it answers true.
    bool IfShowGradePanel();
    // Grants the collaboration songs once per installation.
    void SaveQuorSongs();

    // The collaboration event. Progress of task row `index` (1 to 5) today.
    int QuorTaskProgress(int index) const { return _data.QuorTaskProgress(index); }
    int QuorPoints() const { return _data.quorPoint; }
    bool QuorPrizeClaimed(int n) const { return _data.QuorPrizeClaimed(n); }
    // A run that reached the results screen advances today's tasks (written when any moved).
    void CountQuorRun(const quor::RunFacts& run);
    // Claims a task that is ready: marked claimed and its points added, in one write.
    // False (nothing written) when the task is not ready.
    bool ClaimQuorTask(int index);
    // Points earned outside the tasks' claims (a watched video).
    void AddQuorPoints(int points);
    // Claims prize `n` once it is reached: marked claimed and its gold or song paid in the
    // same write. False (nothing written) when it is not claimable.
    bool ClaimQuorPrize(int n, int gold, int songId);
    // Start-up: resets the two per-start counters, writing after each.
    void DataCheck();

    void Dispose() override {}

    // The record as held (read-only) and where it is stored.
    const UserData& Data() const { return _data; }
    const std::string& FilePath() const { return filePath; }
    bool IsLoaded() const { return !filePath.empty(); }
    // How many times the record has been written in this run.
    int WriteCount() const { return writeCount_; }

    // While one lives, changes are held and the record is written once when the outermost
    // one ends (if anything changed): a screen that stores several results at once pays
    // for one write, and the file never holds only some of them.
    class WriteBatch {
    public:
        WriteBatch();
        ~WriteBatch();
        WriteBatch(const WriteBatch&) = delete;
        WriteBatch& operator=(const WriteBatch&) = delete;
    };

protected:
    void Init() override;

private:
    friend class Singleton<UserDataCtrl>;
    UserDataCtrl() = default;
    void WriteData();

    std::string filePath;
    UserData _data;
    int writeCount_ = 0;
    int batchDepth_ = 0;
    bool batchChanged_ = false;
};
