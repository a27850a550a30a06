/*
 * Turns a colour index into an engine colour by way of the row's text, with transparent black as
 * the answer to every failure.
 */
#include "data/ColorListManager.h"

#include "engine/core/Log.h"

void ColorListManager::Init() { dic = CsvDataTools::ReadCsvData<ColorList>(colorListPath); }

void ColorListManager::Dispose() { dic.Clear(); }

engine::Color ColorListManager::ParseHtmlColor(std::string_view text) {
    if (text.size() < 2 || text.front() != '#') return engine::Color::Clear();
    engine::Color c;
    // The view need not end in a null character, which a C string must, hence the copy.
    const std::string s(text);
    if (!engine::Color::TryParseHtml(s.c_str(), c)) return engine::Color::Clear();
    return c;
}

engine::Color ColorListManager::GetColorByIndex(int colorIndex) const {
    // Answered before the lookup, so a table row with id 0 would not change it.
    if (colorIndex == 0) return ParseHtmlColor(kFixedColor);
    const ColorList* row = dic.Find(colorIndex);
    if (!row) {
        engine::Log::Error("the id is not in the excel" + std::to_string(colorIndex));
        return engine::Color::Clear();
    }
    return ParseHtmlColor(row->colorValue);
}
