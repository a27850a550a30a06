#pragma once
// The music-pass levels of "CSV/pass_list" and the level arithmetic: walking the rows in
// order, each row's starCount is taken from the star total; the level is the lv + 1 of the
// first row the total does not cover, reported as 21 (complete) above 20.
#include <string>
#include <vector>

#include "data/CsvDataTools.h"
#include "data/PassItemList.h"
#include "frame/Singleton.h"

class PassListManager : public Singleton<PassListManager> {
public:
    const std::string filePath = "CSV/pass_list";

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

    void Dispose() override;

protected:
    void Init() override;

private:
    friend class Singleton<PassListManager>;
    PassListManager() = default;

    CsvTable<PassItemList> dic;
};
