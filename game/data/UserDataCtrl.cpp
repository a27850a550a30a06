/*
 * Loads the player's record, applies changes to it in memory and stores it as JSON. Most methods
 * follow one path: change _data, usually through UserData, then call WriteData, which hands the
 * whole record to JsonDataTool. Init has to run first, since it sets the file path and fills
 * _data. While a WriteBatch lives, writes are only noted, and a single one follows when the
 * outermost batch ends. The sign-in, chest and event claims change reward and claim mark together
 * before one WriteData, so neither is stored without the other.
 */
#include "data/UserDataCtrl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/JsonDataTool.h"
#include "engine/core/Log.h"
#include "engine/core/Report.h"
#include "engine/platform/Device.h"

namespace {
bool IsTutorialSong(int id) { return id == 1004 || id == 1005; }
// Adds without overflow, provided b is not negative: with a = 2147483640 and b = 10 the limit is
// 2147483637, so the result stays at 2147483647. A negative b would overflow the subtraction
// itself.
int SaturatingAddPoints(int a, int b) {
    return a > std::numeric_limits<int>::max() - b ? std::numeric_limits<int>::max() : a + b;
}
}  // namespace

void UserDataCtrl::Init() {
    filePath = engine::Device::persistentDataPath() + "/json/userData.json";
    _data = JsonDataTool::ReadJson<UserData>(filePath);
    // Ids that the tables no longer know (an older content version, a damaged value)
    // fall back to their defaults, and the mended record is stored at once.
    const bool mended = _data.ValidateIds();
    if (mended) WriteData();
    // The order must match the numeric values of LastSource, which is used as the index.
    static const char* const sources[] = {"file", "backup", "defaults"};
    engine::Report::Root()["save"] = {{"source", sources[static_cast<int>(JsonDataTool::LastSource())]},
                                      {"idsMended", mended}};
}

// Inside a batch nothing reaches the file and writeCount_ stays as it is; the change is only
// remembered.
void UserDataCtrl::WriteData() {
    if (batchDepth_ > 0) {
        batchChanged_ = true;
        return;
    }
    JsonDataTool::WriteJson(filePath, _data);
    ++writeCount_;
}

UserDataCtrl::WriteBatch::WriteBatch() { ++Instance().batchDepth_; }

// Nested batches just lower the depth. The depth is already 0 when WriteData is called here, so it
// really writes instead of marking the batch again.
UserDataCtrl::WriteBatch::~WriteBatch() {
    auto& ctrl = Instance();
    if (--ctrl.batchDepth_ > 0 || !ctrl.batchChanged_) return;
    ctrl.batchChanged_ = false;
    ctrl.WriteData();
}

bool UserDataCtrl::IsEndless(int id) const {
    return _data.endlessState == 1 && !IsTutorialSong(id) && _data.GetSongStar(id) == 3 && _data.IsExistSong(id);
}

// Tells whether at least one song qualifies for endless play; unlike IsEndless, it does not look
// at the endlessState switch.
bool UserDataCtrl::EndlessOpenState() const {
    for (const auto& s : _data.songList)
        if (s.star == 3 && !IsTutorialSong(s.songID)) return true;
    return false;
}

void UserDataCtrl::UpdateGold(int num) {
    _data.UpdateGoldNum(num);
    WriteData();
}

void UserDataCtrl::AddScene(int id) {
    _data.AddScene(id);
    WriteData();
}

// A negative price is refused because negating it would add gold. With 50 gold, a price of 60
// fails and changes nothing, while 50 succeeds and leaves 0.
bool UserDataCtrl::TrySpendGold(int price) {
    if (price < 0 || price > _data.goldCost) return false;
    _data.UpdateGoldNum(-price);
    WriteData();
    return true;
}

// A gold, song or ball value of 0 or less means the day has no such reward; the day is marked as
// signed in any case.
void UserDataCtrl::ClaimSignDay(int gold, int songId, int ballId) {
    if (gold > 0) _data.UpdateGoldNum(gold);
    if (songId > 0) _data.AddUserSong(songId);
    if (ballId > 0) _data.AddPlayer(ballId);
    _data.UpdateSignDay();
    WriteData();
}

void UserDataCtrl::AddSongData(int songID) {
    _data.AddUserSong(songID);
    WriteData();
}

void UserDataCtrl::UpdateSongData(int songID, int starCount, int socreNum, int hitNum) {
    _data.UpdateSongData(songID, starCount, socreNum, hitNum);
    WriteData();
}

void UserDataCtrl::RecordeSongID(int id) {
    if (!_data.IsExistSong(id)) return;
    _data.lastSongID = id;
    WriteData();
}

// The chosen skin is also added to the owned ones, so selecting it grants it.
void UserDataCtrl::UpdatePlayerID(int playerID) {
    _data.playerID = playerID;
    _data.AddPlayer(playerID);
    WriteData();
}

void UserDataCtrl::UpdateSceneID(int sceneID) {
    _data.sceneID = sceneID;
    _data.AddScene(sceneID);
    WriteData();
}

void UserDataCtrl::AddPlayer(int id) {
    _data.AddPlayer(id);
    WriteData();
}

void UserDataCtrl::AddCollection(int songId) {
    _data.AddCollection(songId);
    WriteData();
}

void UserDataCtrl::DeleteCollection(int songId) {
    _data.DeleteCollection(songId);
    WriteData();
}

void UserDataCtrl::ForgetSong(int songId) {
    _data.ForgetSong(songId);
    WriteData();
}

void UserDataCtrl::UpdateDailyList(const std::vector<int>& arr) {
    _data.UpdateDailyList(arr);
    WriteData();
}

void UserDataCtrl::UpdateDailyTime() {
    _data.UpdateDailyTime();
    WriteData();
}

void UserDataCtrl::UpdateDailyNum(int count) {
    _data.UpdateDailyCount(count);
    WriteData();
}

bool UserDataCtrl::UpdateFragment(int fragment) {
    const bool full = _data.UpdateFragment(fragment);
    WriteData();
    return full;
}

ChestPrize UserDataCtrl::FillChest(int fragments, const std::function<ChestPrize(int)>& drawPrize) {
    // Read before the fragments are added, so drawPrize gets the type of the chest being filled.
    const int type = _data.ChestType();
    const bool full = _data.UpdateFragment(fragments);
    ChestPrize prize;
    if (full) {
        prize = drawPrize ? drawPrize(type) : ChestPrize::Of(ChestPrize::Gold, 100);
        _data.UpdateTotalFragment();
        // The prize is only stored as owed here; PayChestPrize hands it out later, even after a
        // restart.
        _data.chestState = prize.giftId;
    }
    WriteData();
    return prize;
}

// Pays the prize kept in chestState. An unknown gift id is logged and cleared without payment, and
// the caller gets an empty prize.
ChestPrize UserDataCtrl::PayChestPrize() {
    const ChestPrize prize{_data.chestState};
    if (prize.empty()) return prize;
    if (!prize.valid()) {
        engine::Log::Info("userData: unknown chest prize " + std::to_string(prize.giftId) + " dropped");
    } else if (prize.kind() == ChestPrize::Gold) {
        _data.UpdateGoldNum(prize.value());
    } else if (prize.kind() == ChestPrize::Ball) {
        // A ball from a chest also becomes the selected skin.
        _data.playerID = prize.value();
        _data.AddPlayer(prize.value());
    } else {
        _data.AddUserSong(prize.value());
    }
    _data.chestState = 0;
    WriteData();
    return prize.valid() ? prize : ChestPrize{};
}

void UserDataCtrl::UpdateTotalFragment() {
    _data.UpdateTotalFragment();
    WriteData();
}

// Replaces whatever prize FillChest left waiting; PayChestPrize reads this value as the gift id.
void UserDataCtrl::UpdateChestState(int chestState) {
    _data.chestState = chestState;
    WriteData();
}

void UserDataCtrl::UpdateSignDay() {
    _data.UpdateSignDay();
    WriteData();
}

void UserDataCtrl::UpdateSignShowDay() {
    _data.UpdateSignShowDay();
    WriteData();
}

void UserDataCtrl::UpdateShopDailyState() {
    _data.UpdateShopDailyTimeStamp();
    WriteData();
}

void UserDataCtrl::UpdateTotalStar(int _star) {
    _data.UpdateTotalStar(_star);
    WriteData();
}

void UserDataCtrl::UpdateObtainedStar(int _star) {
    _data.UpdateObtainedStar(_star);
    WriteData();
}

void UserDataCtrl::ResetObtainedStar() {
    _data.ResetObtainedStar();
    WriteData();
}

void UserDataCtrl::UpdateUpLevel(int _lv) {
    _data.UpdateUpLevel(_lv);
    WriteData();
}

void UserDataCtrl::UpdatePassData(int _lv, int _freeState, int _passState) {
    _data.UpdatePassData(_lv, _freeState, _passState);
    WriteData();
}

void UserDataCtrl::SetPassData(int _lv, int _free, int _pass) {
    _data.SetPassData(_lv, _free, _pass);
    WriteData();
}

void UserDataCtrl::UpdateStarCount() {
    _data.UpdateStarCount();
    WriteData();
}

void UserDataCtrl::UpdateGradeState() {
    _data.UpdateGradeState();
    WriteData();
}

void UserDataCtrl::UpdateNewPlayer() {
    _data.UpdateNewPlayer();
    WriteData();
}

void UserDataCtrl::UpdateTotalGameNum() {
    _data.UpdateTotalGameNum();
    WriteData();
}

void UserDataCtrl::UpdatePlayGameCount() {
    _data.UpdatePlayGameCount();
    WriteData();
}

void UserDataCtrl::UpdateGameFirstOpen() {
    _data.gameFirstOpen = 1;
    WriteData();
}

void UserDataCtrl::UpdateVibrationState(int state) {
    _data.vibrationState = state;
    WriteData();
}

void UserDataCtrl::UpdateEndlessState(int state) {
    _data.endlessState = state;
    WriteData();
}

// Out-of-range input is corrected before storing: 1.4 becomes 1.0, and not-a-number becomes the
// default 1.0.
void UserDataCtrl::UpdateSoundVolume(float soundVol) {
    _data.soundVolmue = UserData::ValidVolume(soundVol);
    WriteData();
}

void UserDataCtrl::UpdateSensitivity(float val) {
    _data.sensitivityVal = UserData::ValidSensitivity(val);
    WriteData();
}

void UserDataCtrl::UpdateLanguage(int index) {
    _data.UpdateLanguage(index);
    WriteData();
}

// Asking has an effect: a true answer resets starCount, so an immediate second call returns false.
// Two stars are always needed; on a day already counted, gradeCount must also be at most 1. With 2
// stars and gradeCount 2, the panel waits for a new day.
bool UserDataCtrl::IfShowGradePanel() {
    const bool due = _data.NewGradeDay() ? _data.starCount >= 2 : (_data.starCount >= 2 && _data.gradeCount <= 1);
    if (!due) return false;
    _data.UpdateTimeStamp();
    _data.UpdateGradeCount();
    _data.starCount = 0;
    WriteData();
    return true;
}

// Runs once per record. The flag is set after the songs and the pass reset, so a run cut short
// before that is repeated at the next call.
void UserDataCtrl::SaveQuorSongs() {
    if (_data.hasDoneQuorVipsSongs != 0) return;
    for (int id : {1063, 1065, 1066, 1058, 1064, 1061, 1067, 1062}) AddSongData(id);
    _data.ClearPassItemData();
    _data.hasDoneQuorVipsSongs = 1;
    WriteData();
}

void UserDataCtrl::CountQuorRun(const quor::RunFacts& run) {
    // Must be asked before StartQuorDay makes the day current. A new day counts as a change, so
    // the fresh list is saved even if no task advances.
    bool moved = _data.NewQuorDay();
    _data.StartQuorDay();
    for (int i = 1; i <= quor::kRows; ++i) {
        // Rows count from 1 and the list from 0, so row 5 is entry 4. The reference writes
        // straight into the record.
        int& p = _data.quorTaskList[static_cast<size_t>(i - 1)];
        const int after = quor::ProgressAfterRun(quor::TaskOf(0, i), p, run);
        moved = moved || after != p;
        p = after;
    }
    if (moved) WriteData();
}

bool UserDataCtrl::ClaimQuorTask(int index) {
    const quor::Task task = quor::TaskOf(0, index);
    // Progress from an earlier day reads as a fresh start, so a task finished yesterday can't be
    // claimed today.
    if (task.target <= 0 || quor::LookOf(task, _data.QuorTaskProgress(index)).state != 1) return false;
    _data.StartQuorDay();
    // A negative progress stands for claimed; tasks that ClaimMarksDone excludes keep their
    // progress.
    if (quor::ClaimMarksDone(0, index)) _data.quorTaskList[static_cast<size_t>(index - 1)] = -1;
    _data.quorPoint = SaturatingAddPoints(_data.quorPoint, task.points);
    WriteData();
    return true;
}

void UserDataCtrl::AddQuorPoints(int points) {
    if (points <= 0) return;
    _data.quorPoint = SaturatingAddPoints(_data.quorPoint, points);
    WriteData();
}

// Points are a threshold and are not spent: quorPoint stays unchanged, and the number added to
// quorPrizeList records the claim.
bool UserDataCtrl::ClaimQuorPrize(int n, int gold, int songId) {
    if (quor::PrizeState(_data.quorPoint, n, _data.QuorPrizeClaimed(n)) != 1) return false;
    _data.quorPrizeList.push_back(n);
    if (gold > 0) _data.UpdateGoldNum(gold);
    if (songId > 0) _data.AddUserSong(songId);
    WriteData();
    return true;
}

// Clearing starCount also puts off IfShowGradePanel until 2 stars are counted again.
void UserDataCtrl::DataCheck() {
    _data.starCount = 0;
    WriteData();
    _data.playGameCount = 0;
    WriteData();
}
