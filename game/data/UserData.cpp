/*
 * Holds the rules of the player's saved record: how it is created, written to and read from JSON,
 * mended, and changed during play. The constructor fills the first values, FromJson overlays what
 * the save holds and ends with ClampValues, and ValidateIds checks ids against the game's tables.
 * Those tables are reached through the optional functions of UserDataTables::Current, which is why
 * each is tested before it is called. Times are taken from Now and stored as 32-bit seconds; the
 * day questions compare them as local calendar dates, and the matching Update methods write the
 * new stamp.
 */
#include "data/UserData.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "data/JsonDataToolFields.h"
#include "data/QuorTasks.h"
#include "data/UserDataTables.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"

namespace {
// Counters never wrap: a sum past the int range stops at its end.
int SaturatingAdd(int field, int n) {
    // The sum is made in 64 bits because int overflow is undefined. 2147483647 plus 1 gives
    // 2147483648 there and is clamped back to 2147483647.
    const long long sum = static_cast<long long>(field) + n;
    return static_cast<int>(
        std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
// A static inside the function is built on first use, so the clock can be asked or set at any
// point of start-up, whatever order globals are built in.
std::function<std::int64_t()>& Clock() {
    static std::function<std::int64_t()> clock;
    return clock;
}

std::tm LocalTm(std::int64_t t) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm;
}

bool Contains(const std::vector<int>& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }
}  // namespace

// ---- time --------------------------------------------------------------------------------

std::int64_t UserData::Now() {
    if (const auto& c = Clock()) return c();
    return engine::Time::Now();
}

void UserData::SetClock(std::function<std::int64_t()> clock) { Clock() = std::move(clock); }

DateTime DateTime::FromTimestamp(std::int64_t t) {
    const std::tm tm = LocalTm(t);
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, t};
}

std::int64_t DateTime::SecondsFromNow() const { return timestamp - UserData::Now(); }

bool UserData::IsNewDayAt(std::int64_t t, std::int64_t now) {
    const std::tm r = LocalTm(t);
    const std::tm n = LocalTm(now);
    if (n.tm_year > r.tm_year) return true;
    if (n.tm_mon > r.tm_mon) return true;
    if (n.tm_mday > r.tm_mday) return true;
    return false;
}

bool UserData::IsLaterDateAt(std::int64_t t, std::int64_t now) {
    const std::tm r = LocalTm(t);
    const std::tm n = LocalTm(now);
    // The year decides first, then the month, then the day, so an earlier date is never taken for
    // a later one: with 15 May stored and 20 April now, the month already gives false.
    if (n.tm_year != r.tm_year) return n.tm_year > r.tm_year;
    if (n.tm_mon != r.tm_mon) return n.tm_mon > r.tm_mon;
    return n.tm_mday > r.tm_mday;
}

bool UserData::IsNewDay(std::int32_t t) const { return IsNewDayAt(StoredTime(t), Now()); }

std::int64_t UserData::DefaultPassEndTime() {
    std::tm tm{};
    tm.tm_year = 2023 - 1900;
    tm.tm_mon = 4;
    tm.tm_mday = 10;
    // -1 lets mktime find out whether daylight saving applies on that day; a fixed 0 or 1 could
    // move the result by an hour.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

int UserData::InitLanguageIndex() {
    using L = engine::SystemLanguage;
    switch (engine::Device::systemLanguage()) {
        case L::English:
            return 1;
        case L::ChineseSimplified:
            return 2;
        case L::ChineseTraditional:
            return 3;
        case L::French:
            return 4;
        case L::Korean:
            return 5;
        case L::Japanese:
            return 6;
        case L::Spanish:
            return 7;
        case L::Portuguese:
            return 8;
        case L::Russian:
            return 9;
        case L::Indonesian:
            return 10;
        default:
            return 1;
    }
}

// ---- creation and JSON -------------------------------------------------------------------

UserData::UserData() {
    const auto now = static_cast<std::int32_t>(Now());
    lastTimeStamp = now;
    newUserTime = now;
    languageIndex = InitLanguageIndex();
    passEndTime = static_cast<std::int32_t>(DefaultPassEndTime());
    InitPassList();
}

void UserData::InitPassList() {
    passItemList.clear();
    const auto& tables = UserDataTables::Current();
    // Without the passLevels function the list stays empty, so a record built before the tables
    // are connected has no pass entries.
    if (!tables.passLevels) return;
    for (int lv : tables.passLevels()) passItemList.emplace_back(lv);
    // The first level starts with its free side at 1, the value UpdatePassData also raises lower
    // levels to.
    if (!passItemList.empty()) passItemList.front().freeDrawState = 1;
}

nlohmann::ordered_json UserSongData::ToJson() const {
    nlohmann::ordered_json j;
    j["songID"] = songID;
    j["star"] = star;
    j["score"] = score;
    j["hitCount"] = hitCount;
    j["playedOnly"] = playedOnly;
    return j;
}

UserSongData UserSongData::FromJson(const nlohmann::ordered_json& j) {
    UserSongData d;
    jsonfields::Read(j, "songID", d.songID);
    jsonfields::Read(j, "star", d.star);
    jsonfields::Read(j, "score", d.score);
    jsonfields::Read(j, "hitCount", d.hitCount);
    jsonfields::Read(j, "playedOnly", d.playedOnly);
    return d;
}

nlohmann::ordered_json PassData::ToJson() const {
    nlohmann::ordered_json j;
    j["lv"] = lv;
    j["freeDrawState"] = freeDrawState;
    j["passDrawState"] = passDrawState;
    return j;
}

PassData PassData::FromJson(const nlohmann::ordered_json& j) {
    PassData d;
    jsonfields::Read(j, "lv", d.lv);
    jsonfields::Read(j, "freeDrawState", d.freeDrawState);
    jsonfields::Read(j, "passDrawState", d.passDrawState);
    return d;
}

nlohmann::ordered_json UserData::ToJson() const {
    using J = nlohmann::ordered_json;
    J songs = J::array();
    for (const auto& s : songList) songs.push_back(s.ToJson());
    J pass = J::array();
    for (const auto& p : passItemList) pass.push_back(p.ToJson());
    // The keys are part of the save format and must match those in FromJson letter for letter,
    // soundVolmue included. ordered_json keeps them in the order they are added here.
    J j;
    j["levelID"] = levelID;
    j["goldCost"] = goldCost;
    j["playerID"] = playerID;
    j["starCount"] = starCount;
    j["gradeCount"] = gradeCount;
    j["lastTimeStamp"] = lastTimeStamp;
    j["NewPlayer"] = NewPlayer;
    j["gradeState"] = gradeState;
    j["songList"] = std::move(songs);
    j["lastSongID"] = lastSongID;
    j["sceneID"] = sceneID;
    j["playerList"] = playerList;
    j["sceneList"] = sceneList;
    j["collectionList"] = collectionList;
    j["dailyList"] = dailyList;
    j["vibrationState"] = vibrationState;
    j["soundVolmue"] = soundVolmue;
    j["sensitivityVal"] = sensitivityVal;
    j["signDay"] = signDay;
    j["lastSignTime"] = lastSignTime;
    j["lastSignShowTime"] = lastSignShowTime;
    j["totalFragment"] = totalFragment;
    j["chestState"] = chestState;
    j["curFragment"] = curFragment;
    j["nextDailyTime"] = nextDailyTime;
    j["dailyState"] = dailyState;
    j["totalGameNum"] = totalGameNum;
    j["languageIndex"] = languageIndex;
    j["endlessState"] = endlessState;
    j["newUserTime"] = newUserTime;
    j["playGameCount"] = playGameCount;
    j["gameFirstOpen"] = gameFirstOpen;
    j["shopDailyTime"] = shopDailyTime;
    j["passEndTime"] = passEndTime;
    j["totalStarCount"] = totalStarCount;
    j["obtainedStar"] = obtainedStar;
    j["passItemList"] = std::move(pass);
    j["upLevel"] = upLevel;
    j["assetVersion"] = assetVersion;
    j["activityId"] = activityId;
    j["abPlayer"] = abPlayer;
    j["hasDoneQuorVipsSongs"] = hasDoneQuorVipsSongs;
    j["quorDayTime"] = quorDayTime;
    j["quorTaskList"] = quorTaskList;
    j["quorPoint"] = quorPoint;
    j["quorPrizeList"] = quorPrizeList;
    return j;
}

void UserData::FromJson(const nlohmann::ordered_json& j) {
    using jsonfields::Read;
    // Cleared before the object test, so a save that is not an object leaves an empty list of bad
    // members and the record's present values.
    badMembers_.clear();
    auto* bad = &badMembers_;
    if (!j.is_object()) return;
    Read(j, "levelID", levelID, bad);
    Read(j, "goldCost", goldCost, bad);
    Read(j, "playerID", playerID, bad);
    Read(j, "starCount", starCount, bad);
    Read(j, "gradeCount", gradeCount, bad);
    Read(j, "lastTimeStamp", lastTimeStamp, bad);
    Read(j, "NewPlayer", NewPlayer, bad);
    Read(j, "gradeState", gradeState, bad);
    jsonfields::ReadRecords(j, "songList", songList, bad);
    Read(j, "lastSongID", lastSongID, bad);
    Read(j, "sceneID", sceneID, bad);
    Read(j, "playerList", playerList, bad);
    Read(j, "sceneList", sceneList, bad);
    Read(j, "collectionList", collectionList, bad);
    Read(j, "dailyList", dailyList, bad);
    Read(j, "vibrationState", vibrationState, bad);
    Read(j, "soundVolmue", soundVolmue, bad);
    Read(j, "sensitivityVal", sensitivityVal, bad);
    Read(j, "signDay", signDay, bad);
    Read(j, "lastSignTime", lastSignTime, bad);
    Read(j, "lastSignShowTime", lastSignShowTime, bad);
    Read(j, "totalFragment", totalFragment, bad);
    Read(j, "chestState", chestState, bad);
    Read(j, "curFragment", curFragment, bad);
    Read(j, "nextDailyTime", nextDailyTime, bad);
    Read(j, "dailyState", dailyState, bad);
    Read(j, "totalGameNum", totalGameNum, bad);
    Read(j, "languageIndex", languageIndex, bad);
    Read(j, "endlessState", endlessState, bad);
    Read(j, "newUserTime", newUserTime, bad);
    Read(j, "playGameCount", playGameCount, bad);
    Read(j, "gameFirstOpen", gameFirstOpen, bad);
    Read(j, "shopDailyTime", shopDailyTime, bad);
    Read(j, "passEndTime", passEndTime, bad);
    Read(j, "totalStarCount", totalStarCount, bad);
    Read(j, "obtainedStar", obtainedStar, bad);
    jsonfields::ReadRecords(j, "passItemList", passItemList, bad);
    Read(j, "upLevel", upLevel, bad);
    Read(j, "assetVersion", assetVersion, bad);
    Read(j, "activityId", activityId, bad);
    Read(j, "abPlayer", abPlayer, bad);
    Read(j, "hasDoneQuorVipsSongs", hasDoneQuorVipsSongs, bad);
    Read(j, "quorDayTime", quorDayTime, bad);
    Read(j, "quorTaskList", quorTaskList, bad);
    Read(j, "quorPoint", quorPoint, bad);
    Read(j, "quorPrizeList", quorPrizeList, bad);
    for (const auto& key : badMembers_)
        engine::Log::Info("userData: the value of \"" + key + "\" is not usable, keeping its default");
    ClampValues();
}

void UserData::ClampValues() {
    // Writes and logs only when the wanted value differs, so a record within its ranges loads
    // without a line from here.
    auto keep = [](const char* key, auto& field, auto v) {
        if (v == field) return;
        engine::Log::Info(std::string("userData: the value of \"") + key + "\" is out of range, using " +
                          std::to_string(v));
        field = v;
    };
    auto clampTo = [&](const char* key, auto& field, auto lo, auto hi) { keep(key, field, std::clamp(field, lo, hi)); };
    const int most = std::numeric_limits<int>::max();
    keep("soundVolmue", soundVolmue, ValidVolume(soundVolmue));
    keep("sensitivityVal", sensitivityVal, ValidSensitivity(sensitivityVal));
    // Counts of things earned cannot be negative (the gold balance has no lower bound).
    for (auto [key, field] : {std::pair<const char*, int*>{"starCount", &starCount},
                              {"totalStarCount", &totalStarCount},
                              {"obtainedStar", &obtainedStar},
                              {"totalFragment", &totalFragment},
                              {"curFragment", &curFragment},
                              {"signDay", &signDay},
                              {"totalGameNum", &totalGameNum},
                              {"playGameCount", &playGameCount},
                              {"quorPoint", &quorPoint}})
        clampTo(key, *field, 0, most);
    // The daily-song counter: plays left (0 to 2) in its tens, the picked-set flag in its
    // units. Any other value (99 would give nine plays a day, 5 endless plays at "0/2")
    // becomes the nearest value in use.
    const int plays = std::clamp(dailyState / 10, 0, 2);
    // Worked through: 99 has plays 9, clamped to 2, and units 9, so it becomes 21; 15 becomes 11;
    // 5 and -13 have no plays and become 0.
    keep("dailyState", dailyState, plays == 0 ? 0 : plays * 10 + (dailyState % 10 != 0 ? 1 : 0));
    // One record per song with a best star count of 0 to 3: the lookups read the first
    // record of an id, so a second one would come back when the first is removed.
    std::vector<UserSongData> songs;
    // s is a copy so that songList keeps its old stars for the comparison after the loop, which
    // decides whether to log.
    for (UserSongData s : songList) {
        s.star = std::clamp(s.star, 0, 3);
        auto same =
            std::find_if(songs.begin(), songs.end(), [&](const UserSongData& o) { return o.songID == s.songID; });
        if (same == songs.end()) {
            songs.push_back(s);
            continue;
        }
        same->star = std::max(same->star, s.star);
        same->score = std::max(same->score, s.score);
        same->hitCount = std::max(same->hitCount, s.hitCount);
        // The merged song is owned if either record was. Stars 2 with score 300, played only, and
        // stars 1 with score 500, owned, merge to stars 2, score 500, owned.
        same->playedOnly = same->playedOnly && s.playedOnly;
    }
    // Equal sizes mean nothing was merged, so the two lists line up by index and only clamped
    // stars can differ. After a merge the positions would no longer match.
    if (songs.size() != songList.size() ||
        !std::equal(songs.begin(), songs.end(), songList.begin(),
                    [](const UserSongData& a, const UserSongData& b) { return a.star == b.star; }))
        engine::Log::Info("userData: the song records held repeated songs or stars out of 0..3, mended");
    songList = std::move(songs);
    // Id lists hold each id once (removing a favourite takes out one occurrence).
    for (auto [key, list] : {std::pair<const char*, std::vector<int>*>{"playerList", &playerList},
                             {"sceneList", &sceneList},
                             {"collectionList", &collectionList},
                             {"dailyList", &dailyList}}) {
        std::vector<int> once;
        for (int id : *list)
            if (!Contains(once, id)) once.push_back(id);
        if (once.size() == list->size()) continue;
        engine::Log::Info(std::string("userData: \"") + key + "\" held repeated ids, keeping each once");
        *list = std::move(once);
    }
}

// ---- the collaboration event ----

namespace {
int FreshProgress(int index) { return quor::TaskOf(0, index).counter == quor::Counter::Login ? 1 : 0; }
}  // namespace

bool UserData::NewQuorDay() const {
    // A list of another length, such as an empty one or one saved with a different row count,
    // counts as a new day. A false result therefore also promises kRows entries, which
    // QuorTaskProgress relies on when it indexes.
    return quorTaskList.size() != static_cast<size_t>(quor::kRows) || IsNewDay(quorDayTime);
}

void UserData::StartQuorDay() {
    // A second call on the same day returns here and keeps the progress made. This method leaves
    // quorPoint and quorPrizeList alone, so a new day does not reset them.
    if (!NewQuorDay()) return;
    quorTaskList.assign(quor::kRows, 0);
    for (int i = 1; i <= quor::kRows; ++i) quorTaskList[static_cast<size_t>(i - 1)] = FreshProgress(i);
    quorDayTime = static_cast<std::int32_t>(Now());
}

int UserData::QuorTaskProgress(int index) const {
    if (index < 1 || index > quor::kRows) return 0;
    // Before StartQuorDay has run for today, the stored numbers belong to an earlier day, so the
    // answer is the value StartQuorDay would write. The record itself stays unchanged.
    if (NewQuorDay()) return FreshProgress(index);
    return quorTaskList[static_cast<size_t>(index - 1)];
}

bool UserData::QuorPrizeClaimed(int n) const {
    return std::find(quorPrizeList.begin(), quorPrizeList.end(), n) != quorPrizeList.end();
}

// ---- days --------------------------------------------------------------------------------

bool UserData::NewSignDay() const { return IsLaterDateAt(StoredTime(lastSignTime), Now()); }
bool UserData::NewSignShowDay() const { return IsNewDay(lastSignShowTime); }
bool UserData::NewGradeDay() const { return IsNewDay(lastTimeStamp); }
bool UserData::NewShopDailyDay() const { return IsNewDay(shopDailyTime); }

void UserData::UpdateSignDay() {
    // The count and the stamp change together: NewSignDay then answers false until the next local
    // date, so a caller that asks it first adds one day per date.
    signDay = SaturatingAdd(signDay, 1);
    lastSignTime = static_cast<std::int32_t>(Now());
}
void UserData::UpdateSignShowDay() { lastSignShowTime = static_cast<std::int32_t>(Now()); }
void UserData::UpdateTimeStamp() { lastTimeStamp = static_cast<std::int32_t>(Now()); }
void UserData::UpdateShopDailyTimeStamp() { shopDailyTime = static_cast<std::int32_t>(Now()); }

void UserData::UpdateDailyTime() {
    std::tm tm = LocalTm(Now());
    // Aims at the start of tomorrow in local time: 31 December 15:20 becomes 32 December 00:00,
    // which mktime turns into 1 January 00:00.
    tm.tm_hour = 0;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    tm.tm_mday += 1;  // mktime normalises month and year ends
    tm.tm_isdst = -1;
    nextDailyTime = static_cast<std::int32_t>(std::mktime(&tm));
}

DateTime UserData::GetNextDailyTime() const { return DateTime::FromTimestamp(StoredTime(nextDailyTime)); }
// The season table decides the end, so a new season needs no change of the record; the
// stored end (the record's creation default) stands when the table gives none.
DateTime UserData::GetPassEndTime() const {
    const auto& t = UserDataTables::Current();
    if (t.passSeasonEnd)
        if (const auto end = t.passSeasonEnd()) return DateTime::FromTimestamp(*end);
    return DateTime::FromTimestamp(StoredTime(passEndTime));
}

// ---- skins and themes --------------------------------------------------------------------

bool UserData::IsExistPlayer(int id) const {
    // A lock type below 4 makes the skin exist without an entry in playerList; for type 4 and up,
    // an unknown id or no table, the list decides.
    const auto& t = UserDataTables::Current();
    if (t.playerLockType)
        if (const auto lock = t.playerLockType(id); lock && *lock < 4) return true;
    return Contains(playerList, id);
}

bool UserData::GainedPlayer(int id) const { return Contains(playerList, id); }

void UserData::AddPlayer(int id) {
    // Tests the list and not IsExistPlayer, so a skin whose lock type is below 4 is recorded too
    // and GainedPlayer can tell that it was gained.
    if (!Contains(playerList, id)) playerList.push_back(id);
}

bool UserData::IsExistScene(int id) const {
    const auto& t = UserDataTables::Current();
    if (t.sceneLockType)
        if (const auto lock = t.sceneLockType(id); lock && *lock < 4) return true;
    return Contains(sceneList, id);
}

void UserData::AddScene(int id) {
    // Unlike AddPlayer this asks IsExistScene, so a theme whose lock type is below 4 gets no entry
    // in sceneList.
    if (!IsExistScene(id)) sceneList.push_back(id);
}

// ---- songs -------------------------------------------------------------------------------

UserSongData* UserData::GetSongByID(int id) {
    // The pointer leads into songList and is good only until a record is added or removed, as
    // AddUserSong, UpdateSongData and ForgetSong can do.
    for (auto& s : songList)
        if (s.songID == id) return &s;
    return nullptr;
}

const UserSongData* UserData::GetSongByID(int id) const {
    for (const auto& s : songList)
        if (s.songID == id) return &s;
    return nullptr;
}

namespace {
std::optional<int> SongLock(int id) {
    const auto& t = UserDataTables::Current();
    return t.songLockState ? t.songLockState(id) : std::nullopt;
}
}  // namespace

bool UserData::IsExistSong(int id) const {
    // Any record counts here, even a played-only one, while GainedSong is stricter: a song of lock
    // state 4 that was only played exists but is not gained.
    if (GetSongByID(id)) return true;
    const auto lock = SongLock(id);
    return lock && *lock != 4;
}

bool UserData::GainedSong(int id) const {
    if (const auto* s = GetSongByID(id); s && !s->playedOnly) return true;
    const auto lock = SongLock(id);
    return lock && *lock == 0;
}

void UserData::AddUserSong(int id) {
    if (auto* s = GetSongByID(id)) {
        // A record left by playing becomes an owned one and keeps its stars, score and hits. This
        // comes before the lock test, so it also happens for a free song.
        s->playedOnly = false;
        return;
    }
    const auto lock = SongLock(id);
    if (lock && *lock == 0) return;  // free songs need no record to be owned
    songList.emplace_back(id, 0, 0, 0, false);
}

void UserData::UpdateSongData(int id, int star, int score, int hit) {
    if (auto* s = GetSongByID(id)) {
        // Each value keeps its own best, so the three may come from different runs: 2 stars and
        // score 500 followed by 3 stars and score 400 leaves 3 and 500.
        s->star = std::max(s->star, star);
        s->score = std::max(s->score, score);
        s->hitCount = std::max(s->hitCount, hit);
        return;
    }
    // Playing does not give ownership: the new record is played only until AddUserSong clears the
    // flag.
    songList.emplace_back(id, star, score, hit, true);
}

int UserData::GetSongStar(int id) const {
    const auto* s = GetSongByID(id);
    return s ? s->star : 0;
}
int UserData::GetSongScore(int id) const {
    const auto* s = GetSongByID(id);
    return s ? s->score : -1;
}
int UserData::GetSongHitNum(int id) const {
    const auto* s = GetSongByID(id);
    return s ? s->hitCount : -1;
}

// Looks at the recorded songs only, not the whole catalogue, and is true for an empty list, as
// all_of is.
bool UserData::GetAllStarState() const {
    return std::all_of(songList.begin(), songList.end(), [](const UserSongData& s) { return s.star == 3; });
}

// ---- favourites and daily songs ----------------------------------------------------------

bool UserData::IsExistCollection(int id) const { return Contains(collectionList, id); }

void UserData::AddCollection(int id) {
    if (!Contains(collectionList, id)) collectionList.push_back(id);
}

void UserData::ForgetSong(int id) {
    std::erase_if(songList, [id](const UserSongData& s) { return s.songID == id; });
    std::erase(collectionList, id);
    // 1004 is also the song ValidateIds falls back to, so the two places need the same id.
    if (lastSongID == id) lastSongID = 1004;
}

void UserData::DeleteCollection(int id) {
    const auto it = std::find(collectionList.begin(), collectionList.end(), id);
    if (it != collectionList.end()) collectionList.erase(it);
}

bool UserData::IsExistDaily(int id) const { return Contains(dailyList, id); }
// Each id once, as the record is read back.
void UserData::UpdateDailyList(const std::vector<int>& ids) {
    dailyList.clear();
    for (int id : ids)
        if (!Contains(dailyList, id)) dailyList.push_back(id);
}
void UserData::UpdateDailyCount(int n) { dailyState = n; }

// ---- fragments ---------------------------------------------------------------------------

int UserData::TotalFragment() const {
    // 9 is tested before 3 because multiples of 9 are multiples of 3 as well. Totals 1 and 2 need
    // 400, 3 needs 500, 9 needs 600, and so does 0.
    if (totalFragment % 9 == 0) return 600;
    if (totalFragment % 3 == 0) return 500;
    return 400;
}

int UserData::ChestType() const {
    // The same split as in TotalFragment, so chest 3 goes with 600, 2 with 500 and 1 with 400;
    // change both together.
    if (totalFragment % 9 == 0) return 3;
    if (totalFragment % 3 == 0) return 2;
    return 1;
}

bool UserData::UpdateFragment(int n) {
    curFragment = SaturatingAdd(curFragment, n);
    // The threshold depends on totalFragment, which this method does not advance;
    // UpdateTotalFragment does. With total 1, 350 plus 120 makes 470, which passes 400 and leaves
    // 70. A call takes off one threshold at most.
    const int threshold = TotalFragment();
    if (curFragment >= threshold) {
        curFragment -= threshold;
        return true;
    }
    return false;
}

void UserData::UpdateTotalFragment() { totalFragment = SaturatingAdd(totalFragment, 1); }

// ---- pass --------------------------------------------------------------------------------

void UserData::UpdatePassData(int lv, int free, int pass) {
    for (auto& p : passItemList) {
        // The entry for lv - 1, not lv, takes the given states, and -1 leaves a side as it is. The
        // return there means the list has to be in rising level order for the lower entries to be
        // visited first. For lv 5, entries 1 to 3 have a 0 raised to 1 and entry 4 takes the
        // arguments.
        if (p.lv == lv - 1) {
            if (free != -1) p.freeDrawState = free;
            if (pass != -1) p.passDrawState = pass;
            return;
        }
        if (p.lv < lv - 1) {
            if (p.freeDrawState == 0) p.freeDrawState = 1;
            if (p.passDrawState == 0) p.passDrawState = 1;
        }
    }
}

void UserData::SetPassData(int lv, int free, int pass) {
    for (auto& p : passItemList) {
        if (p.lv == lv) {
            if (free != -1) p.freeDrawState = free;
            if (pass != -1) p.passDrawState = pass;
            return;
        }
    }
}

const PassData* UserData::GetPassByLV(int lv) const {
    for (const auto& p : passItemList)
        if (p.lv == lv) return &p;
    return nullptr;
}

void UserData::ClearPassItemData() {
    for (auto& p : passItemList) {
        p.freeDrawState = 1;
        p.passDrawState = 1;
    }
}

void UserData::UpdateUpLevel(int lv) { upLevel = lv; }

// ---- stars and counters ------------------------------------------------------------------

void UserData::UpdateTotalStar(int n) { totalStarCount = SaturatingAdd(totalStarCount, n); }
void UserData::UpdateObtainedStar(int n) { obtainedStar = SaturatingAdd(obtainedStar, n); }
void UserData::ResetObtainedStar() { obtainedStar = 0; }
void UserData::UpdateStarCount() { starCount = SaturatingAdd(starCount, 1); }
void UserData::UpdateNewPlayer() { NewPlayer = SaturatingAdd(NewPlayer, 1); }
void UserData::UpdateGradeState() { gradeState = SaturatingAdd(gradeState, 1); }

void UserData::UpdateGradeCount() {
    gradeCount += 1;
    // The count runs 1, 2, 1, 2 and returns to 1, not 0, so a count that has left 0 does not come
    // back to it here.
    if (gradeCount == 3) gradeCount = 1;
}

void UserData::UpdateTotalGameNum() { totalGameNum = SaturatingAdd(totalGameNum, 1); }
void UserData::UpdatePlayGameCount() { playGameCount = SaturatingAdd(playGameCount, 1); }

void UserData::UpdateGoldNum(int n) {
    // A spend larger than the balance is a caller's fault: the balance stops at zero.
    goldCost = std::max(0, SaturatingAdd(goldCost, n));
    // Called after the new balance is stored, so a listener reads the same total from the record.
    // It is called even if the balance did not change.
    if (GoldTotalChanged) GoldTotalChanged(goldCost);
}

void UserData::UpdateLanguage(int index) { languageIndex = index; }

// ---- validation --------------------------------------------------------------------------

bool UserData::ValidateIds() {
    const auto& t = UserDataTables::Current();
    bool changed = false;
    auto fallBack = [&changed](const char* what, int& field, int value) {
        engine::Log::Info(std::string("userData: unknown ") + what + " " + std::to_string(field) + ", using " +
                          std::to_string(value));
        field = value;
        changed = true;
    };
    // Without a table function the check is skipped, so missing tables do not reset a stored id.
    if (t.playerLockType && !t.playerLockType(playerID)) fallBack("playerID", playerID, 1);
    if (t.sceneLockType && !t.sceneLockType(sceneID)) fallBack("sceneID", sceneID, 1);
    if (t.songLockState && !t.songLockState(lastSongID)) fallBack("lastSongID", lastSongID, 1004);
    if (t.songLockState) {
        for (int id : dailyList) {
            if (!t.songLockState(id)) {
                engine::Log::Info("userData: unknown song " + std::to_string(id) +
                                  " in dailyList, clearing the daily list");
                // One unknown id empties the whole list. Clearing makes the loop's iterators
                // invalid, so the break has to follow.
                dailyList.clear();
                changed = true;
                break;
            }
        }
    }
    if (languageIndex < 1 || languageIndex > t.languageCount)
        fallBack("languageIndex", languageIndex, InitLanguageIndex());
    return changed;
}
