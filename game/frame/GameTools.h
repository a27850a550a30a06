#pragma once
// Shared helpers: instantiating templates from the built-in resources, the copy-suffix
// rule, the shuffle used for random songs and skins, scaling UI particle effects to the
// screen shape, and the font choice by language.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class GameTools {
public:
    // A new copy of the template at `path`; logs "the path obj is null, check the path"
    // followed by the path when there is none.
    static engine::GameObject* ResourceLoad(std::string_view path);
    // ResourceLoad, suffix removed, parented to `parent`, local scale 1, position 0, no rotation.
    static engine::GameObject* ResourceLoad(std::string_view path, engine::Transform* parent);
    // The same for a screen: the rotation is left as authored.
    static engine::GameObject* ResourceLoadPanel(std::string_view path, engine::Transform* parent);
    // A text resource, with the same log line when missing.
    static std::optional<std::string> ResourceLoadText(std::string_view path);

    // Removes the "(Clone)" suffix: the seven characters from the last "(" (fewer when the
    // name ends sooner). A name without "(" comes back unchanged.
    static std::string RemoveName(std::string_view name);
    // start ... start + length - 1 in random order (each permutation equally likely).
    static std::vector<int> GetRandomArr(int start, int length);
    // Multiplies the local scale of every descendant by the aspect factor, level by level.
    static void UIEffectAdapt(engine::Transform* effectTrans);
    // The game's bold font, "Font/PangMenZhengDaoBiao", for every language.
    static std::string LoadFont();
    static std::string FontForLanguage(int languageIndex);
    // The language tag of a language index ("en", "zh-Hans", "zh-Hant", ... "id"); "en"
    // for an index outside 1..10.
    static const char* LanguageCode(int languageIndex);
};
