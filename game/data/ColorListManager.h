#pragma once
// The tile colours of "CSV/color". Index 0 is always the neutral grey "#4C4F59"; every
// other index is the colour of that row. Read on first use, kept for the whole run.
#include <string>
#include <string_view>
#include <vector>

#include "data/ColorList.h"
#include "data/CsvDataTools.h"
#include "engine/core/Math.h"
#include "frame/Singleton.h"

class ColorListManager : public Singleton<ColorListManager> {
public:
    const std::string colorListPath = "CSV/color";
    static constexpr const char* kFixedColor = "#4C4F59";

    const std::vector<ColorList>& ReadData() const { return dic.Rows(); }
    const ColorList* GetColorListById(int id) const { return dic.Find(id); }

    // The colour of index `colorIndex`; transparent black when the row is missing or its
    // value is not an HTML colour.
    engine::Color GetColorByIndex(int colorIndex) const;
    // "#RRGGBB" or "#RRGGBBAA"; transparent black for any other text.
    static engine::Color ParseHtmlColor(std::string_view text);

    void Dispose() override;

protected:
    void Init() override;

private:
    friend class Singleton<ColorListManager>;
    ColorListManager() = default;

    CsvTable<ColorList> dic;
};
