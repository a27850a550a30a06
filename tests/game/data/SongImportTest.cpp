// Importing players' MP3s: which files are refused and why, the beat grid found in a track
// of known tempo, the cache that makes a second import instant, cancelling, and the
// imported songs' record (catalogue rows, maps, the save's id checks, removal).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "DataFixture.h"
#include "TestAudio.h"
#include "data/ImportedSongs.h"
#include "data/SongCommonData.h"
#include "data/SongImport.h"
#include "data/SongImportQueue.h"
#include "data/UserDataTables.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;
using testaudio::TempDir;

namespace {

constexpr int kRate = 44100;

std::vector<unsigned char> Mp3Of(const std::vector<float>& mono) { return testaudio::EncodeMp3(mono, 1, kRate, 96); }

// A 40-second drum track at 120 bpm, made once for the whole file.
const std::vector<unsigned char>& GoodMp3(std::vector<double>* beats = nullptr) {
    static std::vector<double> trueBeats;
    static const std::vector<unsigned char> bytes = Mp3Of(testaudio::BeatTrack(120, 40, kRate, &trueBeats));
    if (beats) *beats = trueBeats;
    return bytes;
}

fs::path Write(const TempDir& dir, const std::string& name, const std::vector<unsigned char>& bytes) {
    const fs::path p = dir.path() / name;
    testaudio::WriteFile(p, bytes);
    return p;
}

double NearestGap(const std::vector<double>& sorted, double t) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), t);
    double best = 1e9;
    if (it != sorted.end()) best = std::min(best, std::abs(*it - t));
    if (it != sorted.begin()) best = std::min(best, std::abs(*std::prev(it) - t));
    return best;
}

}  // namespace

TEST(SongImport, EveryKindOfBadFileIsRefusedWithItsReason) {
    TempDir dir;
    const auto& good = GoodMp3();
    std::vector<unsigned char> corrupt = good;  // a stretch in the middle overwritten with junk
    for (size_t i = corrupt.size() / 2; i < corrupt.size() / 2 + 4000; ++i)
        corrupt[i] = static_cast<unsigned char>((i * 7919) >> 3);
    const std::vector<unsigned char> truncated(good.begin(), good.begin() + static_cast<long>(good.size() * 6 / 10));
    const std::string text = "id,name\n1,not music at all\n";
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        ImportError expected;
    } cases[] = {
        {"text.mp3", std::vector<unsigned char>(text.begin(), text.end()), ImportError::NotMp3},
        {"wave.mp3", testaudio::EncodeWav16(testaudio::BeatTrack(120, 40, kRate), 1, kRate), ImportError::NotMp3},
        {"empty.mp3", {}, ImportError::NotMp3},
        {"corrupt.mp3", corrupt, ImportError::Corrupt},
        {"truncated.mp3", truncated, ImportError::Truncated},
        {"short.mp3", Mp3Of(testaudio::BeatTrack(120, 20, kRate)), ImportError::TooShort},
        {"long.mp3", testaudio::EncodeMp3(std::vector<float>(static_cast<size_t>(605 * 8000), 0.f), 1, 8000, 32),
         ImportError::TooLong},
        {"random.mp3", Mp3Of(testaudio::RandomHits(40, kRate, 7)), ImportError::NoSteadyBeat},
        {"tone.mp3", Mp3Of(testaudio::Sine(440, 40, kRate, 1)), ImportError::NoSteadyBeat},
    };
    const fs::path cache = dir.path() / "cache";
    for (const auto& c : cases) {
        const fs::path file = Write(dir, c.name, c.bytes);
        const SongAnalysis a = SongImport::Analyse(file.string(), cache.string(), nullptr);
        EXPECT_EQ(a.error, c.expected) << c.name << ": " << ImportErrorName(a.error) << " (" << a.detail << ")";
        EXPECT_TRUE(a.entries.empty() && a.bytes.empty()) << c.name << " kept something";
    }
    // A missing file and a folder.
    EXPECT_EQ(SongImport::Analyse((dir.path() / "none.mp3").string(), cache.string(), nullptr).error,
              ImportError::Unreadable);
    EXPECT_EQ(SongImport::Analyse(dir.str(), cache.string(), nullptr).error, ImportError::Unreadable);
    // Nothing refused was cached.
    EXPECT_FALSE(fs::exists(cache) && !fs::is_empty(cache));
}

TEST(SongImport, FindsTheBeatsOfASteadyTrackAndCachesTheResult) {
    TempDir dir;
    std::vector<double> truth;
    const fs::path file = Write(dir, "My_Drums.mp3", GoodMp3(&truth));
    const fs::path cache = dir.path() / "cache";
    std::vector<double> shares;
    const SongAnalysis a = SongImport::Analyse(file.string(), cache.string(), [&](double s) {
        shares.push_back(s);
        return true;
    });
    ASSERT_TRUE(a.ok()) << ImportErrorName(a.error) << ": " << a.detail;
    EXPECT_EQ(a.title, "My Drums");  // no tags: the file name
    EXPECT_NEAR(a.bpm, 120, 0.5);
    EXPECT_NEAR(a.seconds, 40, 0.1);
    double sum = 0, worst = 0;
    for (double b : a.beats) {
        const double gap = NearestGap(truth, b);
        sum += gap;
        worst = std::max(worst, gap);
    }
    EXPECT_LT(sum / static_cast<double>(a.beats.size()), 0.008);
    EXPECT_LT(worst, 0.025);
    // Every tile stands on a beat or half-way between two.
    std::vector<double> grid = truth;
    for (size_t i = 0; i + 1 < truth.size(); ++i) grid.push_back(0.5 * (truth[i] + truth[i + 1]));
    std::sort(grid.begin(), grid.end());
    for (const SongConfig& e : a.entries) EXPECT_LT(NearestGap(grid, e.time), 0.025) << "tile at " << e.time;
    EXPECT_FALSE(a.level.empty());
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_DOUBLE_EQ(shares.back(), 1.0);

    // The same bytes under another name come from the cache with the same map.
    const fs::path copy = dir.path() / "copy.mp3";
    fs::copy_file(file, copy);
    const SongAnalysis again = SongImport::Analyse(copy.string(), cache.string(), nullptr);
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again.fromCache);
    EXPECT_EQ(again.hash, a.hash);
    ASSERT_EQ(again.entries.size(), a.entries.size());
    for (size_t i = 0; i < a.entries.size(); ++i) {
        EXPECT_EQ(again.entries[i].time, a.entries[i].time);
        EXPECT_EQ(again.entries[i].type, a.entries[i].type);
    }
    EXPECT_EQ(again.bytes.size(), GoodMp3().size());
}

TEST(SongImport, CancellingStopsAtOnceAndKeepsNothing) {
    TempDir dir;
    const fs::path file = Write(dir, "drums.mp3", GoodMp3());
    const fs::path cache = dir.path() / "cache";
    for (double stopAt : {0.1, 0.5, 0.9}) {
        double last = 0;
        const SongAnalysis a = SongImport::Analyse(file.string(), cache.string(), [&](double s) {
            last = s;
            return s < stopAt;
        });
        EXPECT_EQ(a.error, ImportError::Cancelled) << stopAt;
        EXPECT_LT(last, stopAt + 0.1) << "went on after the cancel";
        EXPECT_TRUE(a.entries.empty());
    }
    EXPECT_FALSE(fs::exists(cache) && !fs::is_empty(cache));
}

class ImportedSongsTest : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        MinimalTables();
    }
    SongAnalysis Analysed() {
        const fs::path file = Write(dir_, "drums.mp3", GoodMp3());
        SongAnalysis a = SongImport::Analyse(file.string(), ImportedSongs::CacheDir(), nullptr);
        EXPECT_TRUE(a.ok()) << a.detail;
        return a;
    }
    // The next start: every manager and the record read again from disk, the save first
    // (as the game starts).
    void Restart() {
        ResetDataSingletons();
        UserDataTables::Install(CatalogueTables());
        UserDataCtrl::Instance();
    }
    TempDir dir_;
};

TEST_F(ImportedSongsTest, AnImportedSongIsPlayableOwnedAndSurvivesARestart) {
    const SongAnalysis a = Analysed();
    std::string error;
    const int id = ImportedSongs::Instance().Add(a, "/music/drums.mp3", &error);
    ASSERT_EQ(id, SongListManager::kFirstImportedId) << error;
    // The same file again is the same song.
    EXPECT_EQ(ImportedSongs::Instance().Add(a, "/elsewhere/drums.mp3", &error), id);
    EXPECT_EQ(ImportedSongs::Instance().Songs().size(), 1u);

    auto check = [&](const char* when) {
        const SongList* row = SongListManager::Instance().Find(id);
        ASSERT_TRUE(row) << when;
        EXPECT_EQ(row->name, "drums") << when;
        EXPECT_EQ(row->label, ImportedSongs::kBadge) << when;
        EXPECT_TRUE(SongCommonData::InLocal(id)) << when;
        const auto* map = SongConfigScriptableObject::Instance().GetSongConfigByID(id);
        ASSERT_TRUE(map) << when;
        EXPECT_EQ(map->size(), a.entries.size()) << when;
        EXPECT_TRUE(UserDataCtrl::Instance().HasSong(id)) << when;
        // Not part of the table: recommendations and daily songs never pick it.
        for (const SongList& r : SongListManager::Instance().ReadData()) EXPECT_NE(r.id, id) << when;
    };
    check("after the import");
    UserDataCtrl::Instance().UpdateSongData(id, 2, 5000, 40);
    UserDataCtrl::Instance().RecordeSongID(id);

    Restart();
    check("after a restart");
    // The save's id checks know it: the last song stays.
    EXPECT_EQ(UserDataCtrl::Instance().LastSongID(), id);
    EXPECT_EQ(UserDataCtrl::Instance().GetSongStar(id), 2);

    // Removal takes its music, row, map and results, and nothing of the catalogue's.
    UserDataCtrl::Instance().UpdateSongData(1004, 3, 900, 10);
    ASSERT_TRUE(ImportedSongs::Instance().Remove(id));
    EXPECT_FALSE(SongListManager::Instance().Find(id));
    EXPECT_FALSE(fs::exists(SongCommonData::LocalPath(id)));
    EXPECT_EQ(UserDataCtrl::Instance().GetSongStar(id), 0);
    EXPECT_EQ(UserDataCtrl::Instance().GetSongStar(1004), 3);
    EXPECT_NE(UserDataCtrl::Instance().LastSongID(), id);
    EXPECT_FALSE(ImportedSongs::Instance().Remove(id));
    EXPECT_FALSE(ImportedSongs::Instance().Remove(1004));
    Restart();
    EXPECT_FALSE(SongListManager::Instance().Find(id));
    EXPECT_TRUE(ImportedSongs::Instance().Songs().empty());
    EXPECT_EQ(UserDataCtrl::Instance().GetSongStar(1004), 3);

    // Imported again, it is a new song: an id never given before, no results. (A copy of
    // the old results, say in an older save, can never reach it.)
    UserDataCtrl::Instance().UpdateSongData(id, 3, 7000, 40);
    // From a file whose name is not UTF-8: the record stays readable.
    const int again = ImportedSongs::Instance().Add(a, "/music/dr\xFFums.mp3", &error);
    EXPECT_GT(again, id) << error;
    EXPECT_EQ(UserDataCtrl::Instance().GetSongStar(again), 0);
    Restart();
    EXPECT_TRUE(SongListManager::Instance().Find(again));
    ASSERT_TRUE(ImportedSongs::Instance().Find(again));
    EXPECT_EQ(ImportedSongs::Instance().Find(again)->source, "dr\uFFFDums.mp3");
}

TEST_F(ImportedSongsTest, ADamagedRecordOrALostFileLosesOnlyWhatIsGone) {
    std::string error;
    const SongAnalysis a = Analysed();
    const int id = ImportedSongs::Instance().Add(a, "drums.mp3", &error);
    ASSERT_GT(id, 0) << error;
    const std::string record = (Root() / "save" / ImportedSongs::kRecordFile).string();

    // The music went missing: the song is left out, the game starts.
    fs::rename(SongCommonData::LocalPath(id), SongCommonData::LocalPath(id) + ".away");
    Restart();
    EXPECT_FALSE(SongListManager::Instance().Find(id));
    EXPECT_TRUE(SongListManager::Instance().Find(1004));
    fs::rename(SongCommonData::LocalPath(id) + ".away", SongCommonData::LocalPath(id));
    Restart();
    EXPECT_TRUE(SongListManager::Instance().Find(id));

    // Texts of a damaged or edited record are cleaned as the tags were: one short line.
    const struct {
        std::string title, artist, shownTitle, shownArtist;
    } texts[] = {
        {std::string(5000, 'W') + "\n\x01", "A\tB\r\n", std::string(80, 'W'), "A B"},
        {"\x01\x02", "\xFF", "drums", "\uFFFD"},  // nothing left of the title: the file's name
    };
    for (const auto& t : texts) {
        std::ifstream in(record);
        auto j = nlohmann::json::parse(in);
        j["songs"][0]["title"] = nlohmann::json::parse(
            nlohmann::json(t.title).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        j["songs"][0]["artist"] = nlohmann::json::parse(
            nlohmann::json(t.artist).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        std::ofstream(record, std::ios::trunc) << j.dump();
        Restart();
        const SongList* row = SongListManager::Instance().Find(id);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->name, t.shownTitle);
        EXPECT_EQ(row->author, t.shownArtist);
    }

    // A damaged next id leaves later imports an id of their own range.
    for (const char* next : {"2000000000", "99999999999", "-4", "0"}) {
        std::ifstream in(record);
        auto j = nlohmann::json::parse(in);
        j["nextId"] = nlohmann::json::parse(next);
        std::ofstream(record, std::ios::trunc) << j.dump();
        Restart();
        EXPECT_TRUE(ImportedSongs::Instance().Find(id)) << next;
        SongAnalysis other = a;
        other.hash = std::string("feed") + next;  // another file
        const int added = ImportedSongs::Instance().Add(other, "other.mp3", &error);
        EXPECT_TRUE(SongListManager::IsImportedId(added) && added != id) << next << ": " << added << " " << error;
    }

    // A record that is not JSON is kept aside; the catalogue and the save are whole.
    std::ofstream(record, std::ios::trunc) << "{\"songs\": [";
    engine::LogCapture log;
    Restart();
    EXPECT_TRUE(ImportedSongs::Instance().Songs().empty());
    EXPECT_TRUE(SongListManager::Instance().Find(1004));
    bool keptAside = false;
    for (const auto& e : fs::directory_iterator(fs::path(record).parent_path()))
        keptAside |= e.path().filename().string().rfind("importedSongs.json.corrupt-", 0) == 0;
    EXPECT_TRUE(keptAside);
}

namespace {

// An ID3v2.4 tag with UTF-8 title and artist frames.
std::vector<unsigned char> Id3v2(const std::string& title, const std::string& artist) {
    auto syncsafe = [](size_t n) {
        return std::vector<unsigned char>{
            static_cast<unsigned char>((n >> 21) & 0x7F), static_cast<unsigned char>((n >> 14) & 0x7F),
            static_cast<unsigned char>((n >> 7) & 0x7F), static_cast<unsigned char>(n & 0x7F)};
    };
    std::vector<unsigned char> frames;
    for (const auto& [id, text] : {std::pair<std::string, std::string>{"TIT2", title}, {"TPE1", artist}}) {
        frames.insert(frames.end(), id.begin(), id.end());
        const auto size = syncsafe(text.size() + 1);
        frames.insert(frames.end(), size.begin(), size.end());
        frames.push_back(0);
        frames.push_back(0);
        frames.push_back(3);  // UTF-8
        frames.insert(frames.end(), text.begin(), text.end());
    }
    std::vector<unsigned char> tag = {'I', 'D', '3', 4, 0, 0};
    const auto size = syncsafe(frames.size());
    tag.insert(tag.end(), size.begin(), size.end());
    tag.insert(tag.end(), frames.begin(), frames.end());
    return tag;
}

// An ID3v1 tag (Latin-1, fixed fields) for the end of a file.
std::vector<unsigned char> Id3v1(const std::string& title, const std::string& artist) {
    std::vector<unsigned char> tag(128, 0);
    tag[0] = 'T', tag[1] = 'A', tag[2] = 'G';
    std::copy(title.begin(), title.end(), tag.begin() + 3);
    std::copy(artist.begin(), artist.end(), tag.begin() + 33);
    tag[127] = 255;
    return tag;
}

}  // namespace

TEST(SongImport, TitleAndArtistComeFromTheTagsElseFromTheFileName) {
    TempDir dir;
    const auto& audio = GoodMp3();
    std::vector<unsigned char> v2 = Id3v2("Nachtfahrt Über Alles", "Zoë, and the Comets");
    v2.insert(v2.end(), audio.begin(), audio.end());
    std::vector<unsigned char> v1 = audio;
    const auto tail = Id3v1("Caf\xE9 Lights", "Ren\xE9");
    v1.insert(v1.end(), tail.begin(), tail.end());
    // Tags and names that are not UTF-8 (a damaged tag, a Latin-1 file name) become valid
    // text, each bad byte a replacement character.
    std::vector<unsigned char> v2bad = Id3v2("Bad \xFF\xFE Title", "Cut \xC3");
    v2bad.insert(v2bad.end(), audio.begin(), audio.end());
    const struct {
        const char* file;
        std::vector<unsigned char> bytes;
        const char *title, *artist;
    } cases[] = {
        {"v2.mp3", v2, "Nachtfahrt Über Alles", "Zoë, and the Comets"},
        {"v1.mp3", v1, "Café Lights", "René"},
        {"No_Tags_At_All.mp3", audio, "No Tags At All", ""},
        {"v2bad.mp3", v2bad, "Bad \uFFFD\uFFFD Title", "Cut \uFFFD"},
        {"Caf\xE9_\xFF.mp3", audio, "Caf\uFFFD \uFFFD", ""},
    };
    for (const auto& c : cases) {
        // Twice: the second time from the cache the first one wrote.
        for (const bool cached : {false, true}) {
            const SongAnalysis a =
                SongImport::Analyse(Write(dir, c.file, c.bytes).string(), (dir.path() / "cache").string(), nullptr);
            ASSERT_TRUE(a.ok()) << c.file << ": " << a.detail;
            EXPECT_EQ(a.fromCache, cached) << c.file;
            EXPECT_EQ(a.title, c.title) << c.file;
            EXPECT_EQ(a.artist, c.artist) << c.file;
        }
        fs::remove_all(dir.path() / "cache");
    }
}

// The queue in lockstep, as the headless game runs it: every frame shows the same
// progress on every run, a cancel ends the import with nothing kept, and a file queued
// twice is imported once.
TEST_F(ImportedSongsTest, TheQueueRepeatsFrameByFrameAndCancels) {
    const fs::path good = Write(dir_, "drums.mp3", GoodMp3());
    const fs::path bad = Write(dir_, "notes.mp3", {'h', 'e', 'l', 'l', 'o'});
    SongImportQueue::SetLockstep(true);
    struct Run {
        std::vector<double> progress;
        std::vector<SongImportQueue::Outcome> ended;
    };
    auto play = [&](bool cancelAt5) {
        Run r;
        auto& q = SongImportQueue::Instance();
        q.onEnded = [&r](const SongImportQueue::Outcome& o) { r.ended.push_back(o); };
        q.Enqueue(good.string(), SongImportQueue::Source::Drop);
        q.Enqueue((dir_.path() / "." / "drums.mp3").string(), SongImportQueue::Source::Drop);  // the same file
        q.Enqueue(bad.string(), SongImportQueue::Source::Folder);
        for (int frame = 0; frame < 500 && !q.Idle(); ++frame) {
            q.OnUpdate();
            r.progress.push_back(q.Current().progress);
            if (cancelAt5 && frame == 5) q.Cancel();
        }
        EXPECT_TRUE(q.Idle());
        return r;
    };
    // Cancelled: nothing of the first file is kept, the second one still runs.
    Run cancelled = play(true);
    ASSERT_EQ(cancelled.ended.size(), 2u);
    EXPECT_EQ(cancelled.ended[0].error, ImportError::Cancelled);
    EXPECT_EQ(cancelled.ended[1].error, ImportError::NotMp3);
    EXPECT_TRUE(ImportedSongs::Instance().Songs().empty());
    EXPECT_FALSE(fs::exists(ImportedSongs::CacheDir()) && !fs::is_empty(ImportedSongs::CacheDir()));

    Run first = play(false);
    ASSERT_EQ(first.ended.size(), 2u);
    EXPECT_EQ(first.ended[0].error, ImportError::None);
    EXPECT_EQ(first.ended[0].songId, SongListManager::kFirstImportedId);
    EXPECT_GT(first.progress.size(), 20u) << "the progress shows over many frames";
    ImportedSongs::Instance().Remove(first.ended[0].songId);
    fs::remove_all(ImportedSongs::CacheDir());
    Run second = play(false);
    EXPECT_EQ(second.progress, first.progress);
    ASSERT_EQ(second.ended.size(), 2u);

    // A window's queue runs free: the worker goes on between frames, the frame only
    // collects what it finished.
    SongImportQueue::SetLockstep(false);
    ImportedSongs::Instance().Remove(second.ended[0].songId);
    fs::remove_all(ImportedSongs::CacheDir());
    auto& q = SongImportQueue::Instance();
    std::vector<SongImportQueue::Outcome> ended;
    q.onEnded = [&ended](const SongImportQueue::Outcome& o) { ended.push_back(o); };
    q.Enqueue(good.string(), SongImportQueue::Source::Drop);
    q.OnUpdate();
    q.Cancel();
    q.Enqueue(good.string(), SongImportQueue::Source::Drop);  // queued again behind the cancelled one
    for (int frame = 0; frame < 60000 && !q.Idle(); ++frame) {
        q.OnUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(q.Idle());
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0].error, ImportError::Cancelled);
    EXPECT_EQ(ended[1].error, ImportError::None);
    EXPECT_EQ(ImportedSongs::Instance().Songs().size(), 1u);
}
