#pragma once
// The music-pass levels of "CSV/pass_list" and the level arithmetic: walking the rows in
// order, each row's starCount is taken from the star total; the level is the lv + 1 of the
// first row the total does not cover, reported as 21 (complete) above 20. The season's end
// comes from "CSV/pass_season" (see PassSeason.h), read when first asked for.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/CsvDataTools.h"
#include "data/PassItemList.h"
#include "data/PassSeason.h"
#include "frame/Singleton.h"

class PassListManager : public Singleton<PassListManager> {
public:
    const std::string filePath = "CSV/pass_list";
    const std::string seasonPath = "CSV/pass_season";

    const std::vector<PassItemList>& ReadData() const { return dic.Rows(); }
    const CsvTable<PassItemList>& Dic() const { return dic; }
    const PassItemList* GetPassItemByLv(int lv) const { return dic.Find(lv); }

    // The level for the saved star total.
    int GetLevel() const;
    // The level for `totalStar`; -1 when the total covers every row.
    int GetLevel(int totalStar) const;
    // The level for the saved total; pro = stars gathered inside it, lvStar = stars it
    // needs (3 and 3 once complete). -1 leaves both untouched.
    int GetLevel(int& pro, int& lvStar) const;
    // The same for a given total.
    int GetLevel(int totalStar, int& pro, int& lvStar) const;

    // The end of the current season from the season table; nullopt when the table has
    // no usable row (logged once).
    std::optional<std::int64_t> SeasonEnd() const;

    void Dispose() override;

protected:
    void Init() override;

private:
    friend class Singleton<PassListManager>;
    PassListManager() = default;

    CsvTable<PassItemList> dic;
    mutable std::optional<std::optional<std::int64_t>> seasonEnd_;
};
