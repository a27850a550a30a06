/*
 * Holds the chest odds table for the run and turns a uniform draw into an outcome by walking one
 * row's running weight sum.
 */
#include "data/ChestListManager.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"

int ChestOutcome(const Chest& chest, int draw) {
    const int weights[] = {chest.gold1, chest.gold2, chest.gold3, chest.ball, chest.music};
    int sum = 0;
    // With weights 50, 30, 10, 5, 5 a draw of 81 passes the sums 50 and 80 and stops at 90, giving
    // outcome 3.
    for (int i = 0; i < 5; ++i) {
        sum += weights[i];
        if (sum >= draw) return i + 1;
    }
    return 1;
}

void ChestListManager::Init() { chestDic = CsvDataTools::ReadCsvData<Chest>(filePath); }

void ChestListManager::Dispose() { chestDic.Clear(); }

const Chest* ChestListManager::GetChestById(int id) const {
    const Chest* row = chestDic.Find(id);
    if (!row) engine::Log::Error("the id is not in the excel" + std::to_string(id));
    return row;
}

int ChestListManager::GetChestByType(int chestType) const {
    const int draw = engine::Random::Range(1, 101);
    const Chest* chest = GetChestById(chestType);
    // An unknown kind has no weights, so every draw falls through to the first gold prize.
    return chest ? ChestOutcome(*chest, draw) : 1;
}
