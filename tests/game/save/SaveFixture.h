/*
 * Gives each save test its own folder, clock and tables, and helpers that look at the stored
 * record from outside the controller. SetUp puts the data path, language, tables and clock in
 * place before it resets the controller, so the first Instance() call in a test starts on them. A
 * test moves time by assigning now, and can plant a record with Spit before a reset to act as an
 * earlier run. TearDown takes the clock and tables out again, as they are shared by the whole
 * process.
 */
#pragma once
// A fresh data folder, a fixed local time zone and clock, and small fake tables for every
// save test; the save controller and the analytics wrappers are rebuilt per test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>

#include "data/JsonDataTool.h"
#include "data/UserData.h"
#include "data/UserDataCtrl.h"
#include "data/UserDataTables.h"
#include "engine/platform/Device.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/KeyValueStore.h"
#include "services/AnalyticsSink.h"
#include "services/TrackingManager.h"

namespace savetest {

namespace fs = std::filesystem;

// Central European time, spelled out so no time-zone database is needed.
inline void UseLocalZone() {
    // In this notation the offset is what must be added to local time to get UTC, so CET-1 is one
    // hour ahead of UTC. Summer time runs from the last Sunday in March to the last Sunday in
    // October.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
}

inline std::int64_t Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so March 2026 is 126 and 2.
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // With -1, mktime works out itself whether summer time applies. It also carries over days past
    // the end of a month, so callers may pass day + 1.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

inline std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void Spit(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// Skins: 1 free, 2 gold, 3 event (kind 4), 6 kind 5. Themes: 1 free, 2 event.
// Songs: 1004, 1005 free; 1010 gold; 1020 and the collaboration songs event (4).
inline UserDataTables FakeTables() {
    UserDataTables t;
    // The maps are static because the lookups keep references to them and are called long after
    // this function has returned.
    static const std::map<int, int> players{{1, 0}, {2, 1}, {3, 4}, {6, 5}};
    static const std::map<int, int> scenes{{1, 0}, {2, 4}, {3, 2}};
    static const std::map<int, int> songs{{1004, 0}, {1005, 0}, {1010, 1}, {1011, 2}, {1020, 4}, {1058, 4}, {1061, 4},
                                          {1062, 4}, {1063, 4}, {1064, 4}, {1065, 4}, {1066, 4}, {1067, 4}};
    auto lookup = [](const std::map<int, int>& m) {
        return [&m](int id) -> std::optional<int> {
            const auto it = m.find(id);
            // An unknown id gives no value, which differs from kind 0, a free item.
            if (it == m.end()) return std::nullopt;
            return it->second;
        };
    };
    t.playerLockType = lookup(players);
    t.sceneLockType = lookup(scenes);
    t.songLockState = lookup(songs);
    t.passLevels = [] { return std::vector<int>{1, 2, 3, 4, 5}; };
    return t;
}

class SaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseLocalZone();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name and process id keep tests that run side by side out of each other's folders.
        dir = fs::temp_directory_path() /
              ("zimvora_save_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Device::SetPersistentDataPath(dir.string());
        // A new UserData picks its language index from the device, so the language is fixed here.
        engine::Device::SetSystemLanguage(engine::SystemLanguage::English);
        UserDataTables::Install(FakeTables());
        now = Local(2026, 3, 10, 12, 0);
        UserData::SetClock([this] { return now; });
        UserDataCtrl::ResetForTests();
        TrackingManager::ResetForTests();
        AnalyticsServices::Reset();
    }
    void TearDown() override {
        UserDataCtrl::ResetForTests();
        TrackingManager::ResetForTests();
        AnalyticsServices::Reset();
        // The clock holds a pointer to this fixture and must not outlive it.
        UserData::SetClock(nullptr);
        UserDataTables::Reset();
        fs::remove_all(dir);
    }

    fs::path SavePath() const { return dir / "json" / "userData.json"; }
    std::optional<std::string> Backup() const { return engine::KeyValueStore::Shared().GetString(SavePath().string()); }
    // The record as stored in the file (byte-order mark removed).
    nlohmann::ordered_json FileJson() const {
        std::string t = Slurp(SavePath());
        if (t.rfind("\xEF\xBB\xBF", 0) == 0) t.erase(0, 3);
        return nlohmann::ordered_json::parse(t);
    }
    std::vector<fs::path> Aside() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir / "json"))
            if (e.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(e.path());
        return out;
    }

    fs::path dir;
    std::int64_t now = 0;
};

}  // namespace savetest
