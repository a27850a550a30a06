/*
 * Turns a star total into a pass level by subtracting row after row until one is not covered.
 * Forms without a total take it from the save controller.
 */
#include "data/PassListManager.h"

#include "data/UserDataCtrl.h"

void PassListManager::Init() { dic = CsvDataTools::ReadCsvData<PassItemList>(filePath); }

void PassListManager::Dispose() {
    dic.Clear();
    seasonEnd_.reset();
}

std::optional<std::int64_t> PassListManager::SeasonEnd() const {
    // The outer optional says whether the table was read, the inner whether it gave an end, so a
    // failed read is remembered until Dispose.
    if (!seasonEnd_) seasonEnd_ = PassSeason::CurrentEnd(CsvDataTools::ReadCsvData<PassSeason>(seasonPath));
    return *seasonEnd_;
}

int PassListManager::GetLevel() const { return GetLevel(UserDataCtrl::Instance().TotalStarCount()); }

int PassListManager::GetLevel(int totalStar) const {
    int remaining = totalStar;
    for (const PassItemList& row : ReadData()) {
        remaining -= row.starCount;
        // With rows lv 1 and 2 needing 3 stars each, a total of 4 leaves 1, then -2, giving level
        // 3.
        if (remaining < 0) return row.lv + 1 > 20 ? 21 : row.lv + 1;
    }
    return -1;
}

int PassListManager::GetLevel(int& pro, int& lvStar) const {
    return GetLevel(UserDataCtrl::Instance().TotalStarCount(), pro, lvStar);
}

int PassListManager::GetLevel(int totalStar, int& pro, int& lvStar) const {
    int remaining = totalStar;
    for (const PassItemList& row : ReadData()) {
        if (remaining - row.starCount < 0) {
            if (row.lv + 1 >= 21) {
                pro = 3;
                lvStar = 3;
                return 21;
            }
            lvStar = row.starCount;
            pro = remaining;
            return row.lv + 1;
        }
        remaining -= row.starCount;
    }
    return -1;
}
