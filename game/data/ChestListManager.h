#pragma once
// The chest odds of "CSV/chest_list" and the prize draw: outcome 1-3 gold, 4 a ball
// skin, 5 a song. Read on first use, kept for the whole run.
#include <string>
#include <vector>

#include "data/Chest.h"
#include "data/CsvDataTools.h"
#include "frame/Singleton.h"

// The outcome of `draw` (1-100) against the chest's cumulative weights: the first
// position whose running sum reaches the draw; 1 when the weights sum to less.
int ChestOutcome(const Chest& chest, int draw);

class ChestListManager : public Singleton<ChestListManager> {
public:
    const std::string filePath = "CSV/chest_list";

    const std::vector<Chest>& ReadData() const { return chestDic.Rows(); }
    // The row, or nullptr (logged).
    const Chest* GetChestById(int id) const;
    // Draws 1-100 with the seeded random source and returns the outcome 1-5.
    int GetChestByType(int chestType) const;

    void Dispose() override;

protected:
    void Init() override;

private:
    friend class Singleton<ChestListManager>;
    ChestListManager() = default;

    CsvTable<Chest> chestDic;
};
