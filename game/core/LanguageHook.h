#pragma once
// The player's language as the layers below the save record see it (the panel framework
// picks fonts and the text shaper's language from it). app/ installs the hook at start-up
// to read the save record; until then, and in tests that do not install it, there is no
// language and callers keep their defaults.
#include <functional>
#include <optional>

struct LanguageHook {
    // The language index (1 English … 10 Indonesian) once a save record is loaded.
    static inline std::function<std::optional<int>()> Current;
    // The language index, creating the save record when none is loaded yet.
    static inline std::function<int()> Index;

    static std::optional<int> Loaded() { return Current ? Current() : std::nullopt; }
    static int IndexOrEnglish() { return Index ? Index() : 1; }
};
