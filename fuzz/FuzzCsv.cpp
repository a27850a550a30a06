// The game's table reader on every table type: the first byte picks the table.
#include <cstdint>
#include <string>

#include "data/Chest.h"
#include "data/ColorList.h"
#include "data/CsvDataTools.h"
#include "data/LanguageConifg.h"
#include "data/LanguageList.h"
#include "data/PassItemList.h"
#include "data/PlayerInfo.h"
#include "data/SceneInfo.h"
#include "data/SongList.h"
#include "engine/core/Log.h"

namespace {
// Looks up ids -1 to 3 after parsing, so lookups run on both sides of zero, whether or not the
// table has such rows.
template <class T>
void Read(std::string_view text) {
    const auto table = CsvDataTools::ReadCsvText<T>(text, "CSV/fuzz");
    for (int id = -1; id < 4; ++id) (void)table.Find(id);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::SetConsoleEnabled(false);
    // The first byte is read below, so there must be one. A single byte is enough and leaves an
    // empty table text.
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The remainder maps any byte to a table: 9 gives 1, which reads PlayerInfo. The default case
    // takes remainder 7.
    switch (data[0] % 8) {
        case 0: Read<SongList>(text); break;
        case 1: Read<PlayerInfo>(text); break;
        case 2: Read<SceneInfo>(text); break;
        case 3: Read<ColorList>(text); break;
        case 4: Read<Chest>(text); break;
        case 5: Read<PassItemList>(text); break;
        case 6: Read<LanguageList>(text); break;
        default: Read<LanguageConifg>(text); break;
    }
    return 0;
}
