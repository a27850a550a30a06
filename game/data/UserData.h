#pragma once
// The player's save record: currency, owned skins, themes and songs with their best
// results, settings, sign-in and daily-song progress, chest fragments, music-pass progress
// and a few counters. Members are serialised in declaration order under their own names.
// Only UserDataCtrl changes it, and it writes the record after every change; nothing here
// saves. Timestamps are 32-bit Unix seconds in the record and 64-bit in arithmetic; day
// tests compare local calendar dates.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/JsonDataTool.h"
#include "data/PassData.h"
#include "data/UserSongData.h"

// A moment in local time, with the timestamp it came from.
struct DateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    std::int64_t timestamp = 0;

    static DateTime FromTimestamp(std::int64_t t);
    // Seconds from now until this moment (negative when it has passed).
    std::int64_t SecondsFromNow() const;
    bool operator==(const DateTime&) const = default;
};

class UserData : public IData {
public:
    int levelID = 90;
    int goldCost = 0;
    int playerID = 1;
    int starCount = 0;
    int gradeCount = 0;
    std::int32_t lastTimeStamp = 0;  // now, at creation
    int NewPlayer = 0;
    int gradeState = 0;
    std::vector<UserSongData> songList;
    int lastSongID = 1004;
    int sceneID = 1;
    std::vector<int> playerList{1};
    std::vector<int> sceneList{1};
    std::vector<int> collectionList;
    std::vector<int> dailyList;
    int vibrationState = 0;
    float soundVolmue = 1.0f;
    float sensitivityVal = 8.0f;
    int signDay = 0;
    std::int32_t lastSignTime = 0;
    std::int32_t lastSignShowTime = 0;
    int totalFragment = 1;
    int chestState = 0;
    int curFragment = 0;
    std::int32_t nextDailyTime = 0;
    int dailyState = 20;
    int totalGameNum = 0;
    int languageIndex = 1;  // from the device language, at creation
    int endlessState = 0;
    std::int32_t newUserTime = 0;  // now, at creation
    int playGameCount = 0;
    int gameFirstOpen = 0;
    std::int32_t shopDailyTime = 0;
    std::int32_t passEndTime = 0;  // 2023-05-10 00:00 local, at creation
    int totalStarCount = 0;
    int obtainedStar = 0;
    std::vector<PassData> passItemList;  // one per pass level, at creation
    int upLevel = 0;
    int assetVersion = 39;
    int activityId = 4;
    int abPlayer = 0;
    int hasDoneQuorVipsSongs = 0;
    // The collaboration event: the day the task progress belongs to, the progress of its
    // five tasks that day (negative: claimed), its points (kept across days) and the
    // numbers of the prizes claimed.
    std::int32_t quorDayTime = 0;
    std::vector<int> quorTaskList;
    int quorPoint = 0;
    std::vector<int> quorPrizeList;

    // A fresh record: creation time, device language and pass levels filled in.
    UserData();

    nlohmann::ordered_json ToJson() const override;
    // Reads the members; values out of their range (a volume past 1, a negative gold)
    // are clamped into it.
    void FromJson(const nlohmann::ordered_json& j) override;
    void ClampValues();
    // The drag sensitivity's range (the settings slider maps 0..1 onto it).
    static constexpr float kMinSensitivity = 2.0f, kMaxSensitivity = 18.0f;
    // The player's volume and drag sensitivity kept within their ranges, from the file and from
    // every change; not-a-number takes the default.
    static float ValidVolume(float v) { return std::isnan(v) ? 1.0f : std::clamp(v, 0.0f, 1.0f); }
    static float ValidSensitivity(float v) {
        return std::isnan(v) ? 8.0f : std::clamp(v, kMinSensitivity, kMaxSensitivity);
    }
    bool operator==(const UserData& o) const { return ToJson() == o.ToJson(); }

    // Days.
    bool NewSignDay() const;
    bool NewSignShowDay() const;
    bool NewGradeDay() const;
    bool NewShopDailyDay() const;
    void UpdateSignDay();
    void UpdateSignShowDay();
    void UpdateTimeStamp();
    void UpdateShopDailyTimeStamp();
    void UpdateDailyTime();
    DateTime GetNextDailyTime() const;
    DateTime GetPassEndTime() const;

    // Skins and themes.
    bool IsExistPlayer(int id) const;
    bool GainedPlayer(int id) const;
    void AddPlayer(int id);
    bool IsExistScene(int id) const;
    void AddScene(int id);

    // Songs.
    bool IsExistSong(int id) const;
    bool GainedSong(int id) const;
    void AddUserSong(int id);
    void UpdateSongData(int id, int star, int score, int hit);
    int GetSongStar(int id) const;
    int GetSongScore(int id) const;
    int GetSongHitNum(int id) const;
    bool GetAllStarState() const;

    // Favourites.
    bool IsExistCollection(int id) const;
    void AddCollection(int id);
    void DeleteCollection(int id);
    // Forgets a song that no longer exists (a removed import): its results, its favourite
    // mark and, when it was the last song, that choice (back to the first song).
    void ForgetSong(int id);

    // Daily songs.
    bool IsExistDaily(int id) const;
    void UpdateDailyList(const std::vector<int>& ids);
    void UpdateDailyCount(int n);

    // Fragments.
    int TotalFragment() const;
    int ChestType() const;
    bool UpdateFragment(int n);
    void UpdateTotalFragment();

    // The collaboration event's day: a new local day (or no progress yet) starts every
    // task afresh; a day's progress is read as that fresh start until something is saved.
    bool NewQuorDay() const;
    void StartQuorDay();
    int QuorTaskProgress(int index) const;  // index 1 to 5
    bool QuorPrizeClaimed(int n) const;

    // Pass.
    void UpdatePassData(int lv, int free, int pass);
    void SetPassData(int lv, int free, int pass);
    const PassData* GetPassByLV(int lv) const;
    void ClearPassItemData();
    void UpdateUpLevel(int lv);

    // Stars.
    void UpdateTotalStar(int n);
    void UpdateObtainedStar(int n);
    void ResetObtainedStar();
    void UpdateStarCount();

    // Counters.
    void UpdateNewPlayer();
    void UpdateGradeState();
    void UpdateGradeCount();
    void UpdateTotalGameNum();
    void UpdatePlayGameCount();

    // Gold; also reports the new balance as the analytics user property "coin_total"
    // through GoldTotalChanged, which app/ installs at start-up.
    void UpdateGoldNum(int n);
    static inline std::function<void(int goldTotal)> GoldTotalChanged;

    void UpdateLanguage(int index);

    // Replaces ids that the tables do not know by their defaults, logging each at
    // information level. True when anything changed.
    bool ValidateIds();

    // Members whose stored value had the wrong type in the last FromJson (kept at default).
    const std::vector<std::string>& BadMembers() const { return badMembers_; }

    // True when local date of `now` is later than that of `t` (year, then month, then day).
    static bool IsNewDayAt(std::int64_t t, std::int64_t now);
    // True when `now` falls on a later local calendar date than `t`. The sign-in uses it:
    // a clock set back before the last claim gives no new day until the date passes it.
    static bool IsLaterDateAt(std::int64_t t, std::int64_t now);
    // The language index for a device language: English 1 ... Indonesian 10, others 1.
    static int InitLanguageIndex();
    // Local 2023-05-10 00:00 as a timestamp.
    static std::int64_t DefaultPassEndTime();

    // The time a stored 32-bit timestamp stands for. The record keeps 32 bits; read as
    // unsigned they reach 2106, so a clock past January 2038 (where the signed value wraps)
    // still compares as later than the times saved before it. Every stored value of an
    // earlier clock (1970 to 2038) reads as it always did.
    static std::int64_t StoredTime(std::int32_t t) { return static_cast<std::uint32_t>(t); }

    // "Now": the device clock, replaceable for tests.
    static std::int64_t Now();
    static void SetClock(std::function<std::int64_t()> clock);

private:
    bool IsNewDay(std::int32_t t) const;
    UserSongData* GetSongByID(int id);
    const UserSongData* GetSongByID(int id) const;
    void InitPassList();

    std::vector<std::string> badMembers_;
};
