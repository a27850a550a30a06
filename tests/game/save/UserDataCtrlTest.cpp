/*
 * Drives the save controller through its public calls and compares three things: the values it
 * returns, the record in the file and the number of writes. A test starts on an empty folder or on
 * a record planted by StartWith. A reset followed by Instance() plays the part of the next program
 * start, and references taken before it are not used again. Most write checks compare with a count
 * taken just before the step, so earlier writes do not matter.
 */
#include "SaveFixture.h"

#include <cmath>

#include "engine/core/Log.h"

using namespace savetest;
using engine::LogCapture;
using engine::LogLevel;

using SaveController = SaveTest;

namespace {
// Writes a record as the previous run left it and starts the controller on it.
UserDataCtrl& StartWith(const fs::path& file, const std::function<void(UserData&)>& edit) {
    // The edit works on a default record, so a test names only the fields it cares about. The file
    // has to be written before the reset, because the next Instance() reads it. This write
    // bypasses the controller and is not in its WriteCount.
    UserData d;
    edit(d);
    JsonDataTool::WriteJson(file.string(), d);
    UserDataCtrl::ResetForTests();
    return UserDataCtrl::Instance();
}
}  // namespace

TEST_F(SaveController, EveryChangeIsOnDiskAtOnce) {
    UserDataCtrl& ctrl = UserDataCtrl::Instance();
    // The rows share one controller and run in order, each on top of the changes before it. Skin 3
    // and theme 2 are event items, so choosing them also adds them to lists that held only item 1.
    // The first chest needs 400 fragments, so adding 410 fills it and leaves 10.
    const struct {
        const char* what;
        std::function<void()> change;
        std::function<bool(const nlohmann::ordered_json&)> stored;
    } cases[] = {
        {"gold", [&] { ctrl.UpdateGold(250); }, [](const auto& j) { return j["goldCost"] == 250; }},
        {"skin", [&] { ctrl.UpdatePlayerID(3); },
         [](const auto& j) { return j["playerID"] == 3 && j["playerList"].size() == 2; }},
        {"theme", [&] { ctrl.UpdateSceneID(2); },
         [](const auto& j) { return j["sceneID"] == 2 && j["sceneList"].size() == 2; }},
        {"results", [&] { ctrl.UpdateSongData(1010, 2, 300, 50); },
         [](const auto& j) { return j["songList"].size() == 1; }},
        {"fragments", [&] { ctrl.UpdateFragment(410); }, [](const auto& j) { return j["curFragment"] == 10; }},
        {"volume", [&] { ctrl.UpdateSoundVolume(0.25f); }, [](const auto& j) { return j["soundVolmue"] == 0.25; }},
        {"language", [&] { ctrl.UpdateLanguage(5); }, [](const auto& j) { return j["languageIndex"] == 5; }},
        {"daily",
         [&] {
             ctrl.UpdateDailyList({1010, 1011});
         },
         [](const auto& j) { return j["dailyList"].size() == 2; }},
        {"pass", [&] { ctrl.UpdatePassData(3, 2, 1); },
         [](const auto& j) { return j["passItemList"][1]["freeDrawState"] == 2; }},
        {"first open", [&] { ctrl.UpdateGameFirstOpen(); }, [](const auto& j) { return j["gameFirstOpen"] == 1; }},
    };
    for (const auto& c : cases) {
        const int before = ctrl.WriteCount();
        c.change();
        EXPECT_EQ(ctrl.WriteCount(), before + 1) << c.what;
        EXPECT_TRUE(c.stored(FileJson())) << c.what;
        // The backup copy must follow each write byte for byte, byte-order mark included.
        EXPECT_EQ(Backup(), Slurp(SavePath())) << c.what;
    }
    // A new controller (the next start) reads exactly what the last one held.
    const UserData held = ctrl.Data();
    // held is a copy, so it outlives the controller it was taken from.
    UserDataCtrl::ResetForTests();
    EXPECT_EQ(UserDataCtrl::Instance().Data(), held);
}

TEST_F(SaveController, StartUpResetsTheCountersOfOneStart) {
    UserDataCtrl& ctrl = StartWith(SavePath(), [](UserData& d) {
        d.starCount = 5;
        d.playGameCount = 3;
        d.goldCost = 40;
    });
    ctrl.DataCheck();
    // Both writes come from DataCheck, since opening a sound record writes nothing.
    EXPECT_EQ(ctrl.WriteCount(), 2);
    EXPECT_EQ(FileJson()["starCount"], 0);
    EXPECT_EQ(FileJson()["playGameCount"], 0);
    EXPECT_EQ(ctrl.GoldNum(), 40);
}

TEST_F(SaveController, AWriteBatchStoresItsChangesInOneWrite) {
    UserDataCtrl& ctrl = UserDataCtrl::Instance();
    const int writes = ctrl.WriteCount();
    const int gold = ctrl.GoldNum();
    {
        // A batch holds writes back until it goes out of scope. Batches nest, and only the end of
        // the outermost one writes.
        UserDataCtrl::WriteBatch outer;
        ctrl.UpdateGold(5);
        {
            UserDataCtrl::WriteBatch inner;
            ctrl.UpdateSongData(1010, 2, 300, 40);
        }
        EXPECT_EQ(ctrl.WriteCount(), writes);  // the inner end is not the outer one
        // Until then memory is ahead of the file, which still has the old gold.
        EXPECT_EQ(FileJson()["goldCost"], gold);
        ctrl.UpdateGold(1);
    }
    EXPECT_EQ(ctrl.WriteCount(), writes + 1);
    // Both gold changes, 5 and 1, arrive in the single write, together with the song result made
    // in the inner batch.
    EXPECT_EQ(FileJson()["goldCost"], gold + 6);
    EXPECT_EQ(ctrl.GetSongStar(1010), 2);
    { UserDataCtrl::WriteBatch nothing; }
    EXPECT_EQ(ctrl.WriteCount(), writes + 1);  // nothing changed: no write
    ctrl.UpdateGold(1);
    EXPECT_EQ(ctrl.WriteCount(), writes + 2);  // and writes go straight to the file again
}

TEST_F(SaveController, LastSongOnlyRecordsOwnedSongs) {
    UserDataCtrl& ctrl = UserDataCtrl::Instance();
    const int writes = ctrl.WriteCount();
    ctrl.RecordeSongID(1020);  // an event song not gained
    EXPECT_EQ(ctrl.LastSongID(), 1004);
    EXPECT_EQ(ctrl.WriteCount(), writes);
    // Song 1010 has no record either, but it is not an event song and so counts as owned.
    ctrl.RecordeSongID(1010);
    EXPECT_EQ(ctrl.LastSongID(), 1010);
    EXPECT_EQ(ctrl.WriteCount(), writes + 1);
    // Gaining the event song makes it owned, and the call refused above now goes through.
    ctrl.AddSongData(1020);
    ctrl.RecordeSongID(1020);
    EXPECT_EQ(ctrl.LastSongID(), 1020);
}

TEST_F(SaveController, EndlessModeAndItsSwitch) {
    UserDataCtrl& ctrl = StartWith(SavePath(), [](UserData& d) {
        // Three songs with records: a free one and a gold one with three stars, and 1011 with two.
        // The gold one opens endless mode, and 1011 keeps IsAllStar false.
        d.UpdateSongData(1004, 3, 10, 10);
        d.UpdateSongData(1010, 3, 10, 10);
        d.UpdateSongData(1011, 2, 10, 10);
    });
    EXPECT_TRUE(ctrl.EndlessOpenState());
    EXPECT_FALSE(ctrl.IsEndless(1010));  // switched off
    ctrl.UpdateEndlessState(1);
    EXPECT_TRUE(ctrl.IsEndless(1010));
    EXPECT_FALSE(ctrl.IsEndless(1004));  // tutorial song, even with three stars
    EXPECT_FALSE(ctrl.IsEndless(1011));  // two stars
    EXPECT_FALSE(ctrl.IsAllStar());

    // With three stars on the free songs alone, endless mode stays shut. IsAllStar looks only at
    // songs that have a record, so the unplayed ones do not hold it back.
    UserDataCtrl& only = StartWith(SavePath(), [](UserData& d) {
        d.UpdateSongData(1004, 3, 10, 10);
        d.UpdateSongData(1005, 3, 10, 10);
    });
    EXPECT_FALSE(only.EndlessOpenState());
    EXPECT_TRUE(only.IsAllStar());
}

TEST_F(SaveController, RatingPromptAtMostTwicePerDay) {
    UserDataCtrl& ctrl = UserDataCtrl::Instance();
    auto stars = [&](int n) {
        for (int i = 0; i < n; ++i) ctrl.UpdateStarCount();
    };
    auto gradeCount = [&] { return ctrl.Data().gradeCount; };

    stars(1);
    EXPECT_FALSE(ctrl.IfShowGradePanel());
    now = Local(2026, 3, 11, 9, 0);
    EXPECT_FALSE(ctrl.IfShowGradePanel()) << "one star is never enough";
    // This is the second star, as the refused prompts left the first one in place.
    stars(1);
    int writes = ctrl.WriteCount();
    EXPECT_TRUE(ctrl.IfShowGradePanel());  // new day, 0 -> 1
    EXPECT_EQ(ctrl.WriteCount(), writes + 1);
    EXPECT_EQ(gradeCount(), 1);
    // Showing the prompt uses up the stars, so the next one needs new ones.
    EXPECT_EQ(ctrl.Data().starCount, 0);
    EXPECT_EQ(FileJson()["lastTimeStamp"], now);

    // One hour later it is 10:00 on the same day.
    now += 3600;
    stars(2);
    EXPECT_TRUE(ctrl.IfShowGradePanel());  // same day, 1 -> 2
    EXPECT_EQ(gradeCount(), 2);
    stars(4);
    writes = ctrl.WriteCount();
    EXPECT_FALSE(ctrl.IfShowGradePanel()) << "never a third time the same day";
    EXPECT_EQ(ctrl.WriteCount(), writes);

    // No stars are added here: the four from the day before were kept when the prompt was refused,
    // and they are enough now.
    now = Local(2026, 3, 12, 9, 0);
    EXPECT_TRUE(ctrl.IfShowGradePanel());  // new day, 2 -> 1 (3 wraps to 1)
    EXPECT_EQ(gradeCount(), 1);
}

TEST_F(SaveController, CollaborationSongsAreGrantedOnce) {
    UserDataCtrl& ctrl = UserDataCtrl::Instance();
    EXPECT_FALSE(ctrl.HasSong(1063));
    int writes = ctrl.WriteCount();
    ctrl.SaveQuorSongs();
    EXPECT_EQ(ctrl.WriteCount(), writes + 9);  // eight songs, then the flag
    for (int id : {1063, 1065, 1066, 1058, 1064, 1061, 1067, 1062}) EXPECT_TRUE(ctrl.GainedSong(id)) << id;
    ASSERT_EQ(ctrl.Data().songList.size(), 8u);
    // Records are added in the order of the grant, which starts with 1063.
    EXPECT_EQ(ctrl.Data().songList[0].songID, 1063);
    for (const auto& p : ctrl.Data().passItemList)
        EXPECT_EQ(std::make_pair(p.freeDrawState, p.passDrawState), std::make_pair(1, 1));
    EXPECT_EQ(FileJson()["hasDoneQuorVipsSongs"], 1);
    writes = ctrl.WriteCount();
    // The stored flag ends the second call before it changes a thing.
    ctrl.SaveQuorSongs();
    EXPECT_EQ(ctrl.WriteCount(), writes);
}

TEST_F(SaveController, SkinsAreNotAddedTwice) {
    UserDataCtrl& ctrl = UserDataCtrl::Instance();
    // Choosing a skin also gains it, so this call, its repeat and AddPlayer all try to add 3, and
    // the list must hold it once.
    ctrl.UpdatePlayerID(3);
    ctrl.UpdatePlayerID(3);
    ctrl.AddPlayer(3);
    EXPECT_EQ(ctrl.PlayerList(), (std::vector<int>{1, 3}));
    ctrl.UpdateSceneID(3);  // kind 2 is owned already: not added to the gained list
    EXPECT_EQ(ctrl.Data().sceneList, (std::vector<int>{1}));
    // The theme is still selected, although the gained list did not change.
    EXPECT_EQ(ctrl.SceneID(), 3);
}

TEST_F(SaveController, UnknownIdsFromTheFileFallBackToDefaults) {
    // The capture has to exist before the controller starts, because the messages are logged while
    // the record is loaded.
    LogCapture log;
    UserDataCtrl& ctrl = StartWith(SavePath(), [](UserData& d) {
        d.playerID = 77;
        d.sceneID = 88;
        d.lastSongID = 5555;
        // One unknown id, 4242, empties the whole daily set, even though 1010 and 1011 are known.
        d.dailyList = {1010, 4242, 1011};
        d.languageIndex = 14;
        d.goldCost = 500;
    });
    EXPECT_EQ(ctrl.PlayerID(), 1);
    EXPECT_EQ(ctrl.SceneID(), 1);
    EXPECT_EQ(ctrl.LastSongID(), 1004);
    EXPECT_TRUE(ctrl.DailyList().empty());
    EXPECT_EQ(ctrl.LanguageIndex(), 1);
    EXPECT_EQ(ctrl.GoldNum(), 500);
    EXPECT_EQ(FileJson()["playerID"], 1) << "the mended record is stored at once";
    int infos = 0;
    for (const auto& t : log.Texts(LogLevel::Info)) infos += t.starts_with("userData: unknown ");
    // One message for each mended field: skin, theme, last song, daily set and language. Gold is
    // no id and stays at 500.
    EXPECT_EQ(infos, 5);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    // Known ids stay as they are, and nothing is written.
    UserDataCtrl& good = StartWith(SavePath(), [](UserData& d) {
        d.playerID = 6;
        // Theme 2 is an event theme that is not in the gained list. It is kept all the same, so
        // the check asks whether an id is known, not whether it is owned.
        d.sceneID = 2;
        d.lastSongID = 1010;
        d.dailyList = {1010, 1011};
        d.languageIndex = 10;
    });
    EXPECT_EQ(good.WriteCount(), 0);
    EXPECT_EQ(good.PlayerID(), 6);
    EXPECT_EQ(good.SceneID(), 2);
    EXPECT_EQ(good.LastSongID(), 1010);
    EXPECT_EQ(good.DailyList(), (std::vector<int>{1010, 1011}));
    EXPECT_EQ(good.LanguageIndex(), 10);
}

TEST_F(SaveController, VolumeAndSensitivityFromTheFileAreClampedToTheirRanges) {
    // Volume runs from 0 to 1 and sensitivity from 2 to 18. The pair 3.5 and -4 becomes 1 and 2,
    // and -0.2 and 40 become 0 and 18. NAN has no nearest end, so it gives the defaults 1 and 8.
    const struct {
        float volume, sensitivity, expectVolume, expectSensitivity;
    } cases[] = {
        {0.4f, 8, 0.4f, 8}, {3.5f, -4, 1, 2}, {-0.2f, 40, 0, 18}, {0, 2, 0, 2}, {1, 18, 1, 18}, {NAN, NAN, 1, 8},
    };
    for (const auto& c : cases) {
        UserDataCtrl& ctrl = StartWith(SavePath(), [&](UserData& d) {
            d.soundVolmue = c.volume;
            d.sensitivityVal = c.sensitivity;
        });
        EXPECT_FLOAT_EQ(ctrl.SoundVolume(), c.expectVolume) << c.volume;
        EXPECT_FLOAT_EQ(ctrl.Sensitivity(), c.expectSensitivity) << c.sensitivity;
    }
    UserDataCtrl& ctrl = UserDataCtrl::Instance();
    // The setters keep the same ranges as loading does: 7 becomes 1, and 0.5 becomes 2.
    ctrl.UpdateSoundVolume(7);
    ctrl.UpdateSensitivity(0.5f);
    EXPECT_FLOAT_EQ(ctrl.SoundVolume(), 1);
    EXPECT_FLOAT_EQ(ctrl.Sensitivity(), 2);
}
