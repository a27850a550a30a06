#pragma once
// What the home screen shows for the catalogue and the save, as plain values: the controls
// of a song row for its lock state and ownership, whether gold buys a song, and which
// songs each song tab lists. The views only apply these; the tests check them with tables.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct SongList;

namespace screens {

// The controls of one song row. The gold button stands at the ad button's authored place
// when it is the only paid control (lock state 1).
struct RowButtons {
    bool play = false;
    bool gold = false;
    bool ad = false;
    bool activity = false;
    bool goldAtAdPos = false;
    bool stars = false;
    bool endless = false;
    bool operator==(const RowButtons&) const = default;
};

// Lock states of the catalogue: 0 free, 1 gold only, 2 video only, 3 gold or video, 4 event.
// An owned song shows play whatever its lock state; a row of the results screen offers
// only the video when both gold and video would show.
RowButtons RowButtonsFor(int lockState, bool owned, bool endless, bool isCelebrate);

// A song costs MORE gold than its price: a player whose gold equals the price cannot buy.
constexpr bool CanBuySong(int price, int gold) { return price < gold; }

// The difficulty word's text id for a lower-case level ("easy" 63, "normal" 64, "hard" 65),
// else `fallback` (the catalogue's own text id).
int LevelTextId(std::string_view levelLower, int fallback);
// The recommended card's word: nothing for an empty level, 63 / 64, 65 for any other word.
int CardLevelTextId(std::string_view levelLower);

enum class SongTab : int { All = 0, Hot = 1, My = 2, Piano = 3, Quor = 4 };
constexpr int kSongTabCount = 5;

// The tab besides All that lists a song: Hot for the label "hot", Piano for "piano" (both
// exact and case-sensitive), Quor for an event song with neither label; All when none.
SongTab SecondTab(const SongList& song);

// The song ids of every tab, in the order their rows are listed.
struct SongTabLists {
    std::vector<int> tabs[kSongTabCount];
    const std::vector<int>& operator[](SongTab t) const { return tabs[static_cast<int>(t)]; }
    std::vector<int>& operator[](SongTab t) { return tabs[static_cast<int>(t)]; }
};

// All, Hot, Piano and Quor from the listed catalogue; My from the saved favourites in
// saved order. A saved id the catalogue no longer lists (`listed` answers false) is skipped,
// as is a repeated one. `hideFromAll` (the recommended song, shown on its own card) gets no
// row under All.
SongTabLists BuildSongTabs(const std::vector<const SongList*>& listed, const std::vector<int>& favourites,
                           int hideFromAll = -1);
// The saved favourites that are still listed, in saved order, without repeats.
std::vector<int> ListedFavourites(const std::vector<const SongList*>& listed, const std::vector<int>& favourites);

// The "my" tab: the player's imported songs, newest first (`imported` is in the order they
// were added), then the listed favourites that are not among them.
std::vector<int> MyTabIds(const std::vector<int>& imported, const std::vector<int>& listedFavourites);
// The songs of a list after `played`, wrapping round to those before it, without `played`
// itself; the whole list when `played` is not in it.
std::vector<int> FollowingInList(const std::vector<int>& ids, int played);

// The entry word a row's callback kind starts a run with (0 play "normal", 1 bought with
// gold "money", 2 unlocked by video "ad"); empty for kinds that start nothing.
std::string EntryWordForKind(int kind);

}  // namespace screens
