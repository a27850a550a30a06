/*
 * Pure functions over the catalogue and the saved ids: they pick a row's controls, sort songs into
 * tabs and put ids in display or follow-on order. BuildSongTabs walks the catalogue once, lets
 * SecondTab choose a song's extra tab and leaves the My tab to ListedFavourites. No state is kept
 * here, so a result depends on the arguments alone.
 */
#include "screens/common/SongRules.h"

#include <algorithm>
#include <unordered_set>

#include "data/SongList.h"

namespace screens {

RowButtons RowButtonsFor(int lockState, bool owned, bool endless, bool isCelebrate) {
    const int s = owned ? 0 : lockState;
    RowButtons b;
    b.play = s == 0;
    b.activity = s == 4;
    b.gold = s == 1 || s == 3;
    b.ad = s == 2 || s == 3;
    b.goldAtAdPos = s == 1;
    b.stars = s == 0 && !endless;
    b.endless = endless;
    // State 3 sets both flags, so the results screen drops gold and keeps the video; state 1 keeps
    // its gold button even there.
    if (isCelebrate && b.gold && b.ad) b.gold = false;
    return b;
}

int LevelTextId(std::string_view level, int fallback) {
    if (level == "easy") return 63;
    if (level == "normal") return 64;
    if (level == "hard") return 65;
    return fallback;
}

int CardLevelTextId(std::string_view level) {
    if (level.empty()) return 0;
    if (level == "easy") return 63;
    if (level == "normal") return 64;
    return 65;
}

// Labels are tested before the lock state, so an event song labelled "hot" goes to Hot and not to
// Quor.
SongTab SecondTab(const SongList& song) {
    if (song.label == "hot") return SongTab::Hot;
    if (song.label == "piano") return SongTab::Piano;
    if (song.lockState == 4) return SongTab::Quor;
    return SongTab::All;
}

std::vector<int> ListedFavourites(const std::vector<const SongList*>& listed, const std::vector<int>& favourites) {
    std::unordered_set<int> known;
    for (const SongList* s : listed)
        if (s) known.insert(s->id);
    std::vector<int> out;
    std::unordered_set<int> seen;
    // Listed {1, 2, 3} with favourites {3, 9, 3, 1} gives {3, 1}: 9 is unknown and the second 3
    // fails to insert.
    for (int id : favourites)
        if (known.count(id) && seen.insert(id).second) out.push_back(id);
    return out;
}

SongTabLists BuildSongTabs(const std::vector<const SongList*>& listed, const std::vector<int>& favourites,
                           int hideFromAll) {
    SongTabLists t;
    for (const SongList* s : listed) {
        if (!s) continue;
        if (s->id != hideFromAll) t[SongTab::All].push_back(s->id);
        const SongTab second = SecondTab(*s);
        // All stands for "no second tab" here. Without this test an unlabelled song would get two
        // rows under All, and the hidden one would come back.
        if (second != SongTab::All) t[second].push_back(s->id);
    }
    t[SongTab::My] = ListedFavourites(listed, favourites);
    return t;
}

// Imported {5, 8} with favourites {8, 2} gives {8, 5, 2}.
std::vector<int> MyTabIds(const std::vector<int>& imported, const std::vector<int>& listedFavourites) {
    std::vector<int> out(imported.rbegin(), imported.rend());
    for (int id : listedFavourites)
        if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
    return out;
}

// For ids {1, 2, 3, 4} and played 3 the result is {4, 1, 2}.
std::vector<int> FollowingInList(const std::vector<int>& ids, int played) {
    const auto at = std::find(ids.begin(), ids.end(), played);
    if (at == ids.end()) return ids;
    std::vector<int> out(at + 1, ids.end());
    out.insert(out.end(), ids.begin(), at);
    return out;
}

std::string EntryWordForKind(int kind) {
    switch (kind) {
        case 0:
            return "normal";
        case 1:
            return "money";
        case 2:
            return "ad";
        default:
            return {};
    }
}

}  // namespace screens
