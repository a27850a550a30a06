// The save record as the game reads it: the bounded parse, then every member into the
// record, the id checks, and the record written back out.
#include <cstdint>
#include <string>

#include "data/UserData.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::SetConsoleEnabled(false);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const auto j = engine::JsonText::ParseOrdered(text, nullptr, false, 4u << 20);
    if (j.is_discarded() || !j.is_object()) return 0;
    UserData d;
    d.FromJson(j);
    d.ValidateIds();
    (void)d.ToJson().dump();
    return 0;
}
