/*
 * Instantiates templates, reads text resources and offers small helpers that keep no state of
 * their own. Both parented loaders go through the one-argument ResourceLoad, which logs a missing
 * path, so they only pass the nullptr on. Callers have to check for that result.
 */
#include "frame/GameTools.h"

#include "core/GameCommons.h"
#include "core/LanguageHook.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"

using namespace engine;

GameObject* GameTools::ResourceLoad(std::string_view path) {
    GameObject* go = Resources::Instantiate(path);
    if (!go) Log::Error("the path obj is null, check the path" + std::string(path));
    return go;
}

GameObject* GameTools::ResourceLoad(std::string_view path, Transform* parent) {
    GameObject* go = ResourceLoad(path);
    if (!go) return nullptr;
    go->SetName(RemoveName(go->name()));
    go->transform()->SetParent(parent, false);
    go->transform()->SetLocalScale(Vector3::One());
    go->transform()->SetLocalPosition(Vector3::Zero());
    go->transform()->SetLocalRotation(Quaternion::Identity());
    return go;
}

GameObject* GameTools::ResourceLoadPanel(std::string_view path, Transform* parent) {
    GameObject* go = ResourceLoad(path);
    if (!go) return nullptr;
    go->SetName(RemoveName(go->name()));
    // No rotation is set after this, unlike in the parented ResourceLoad, so a screen authored
    // with a tilt keeps it.
    go->transform()->SetParent(parent, false);
    go->transform()->SetLocalScale(Vector3::One());
    go->transform()->SetLocalPosition(Vector3::Zero());
    return go;
}

std::optional<std::string> GameTools::ResourceLoadText(std::string_view path) {
    auto text = Resources::LoadText(path);
    if (!text) Log::Error("the path obj is null, check the path" + std::string(path));
    return text;
}

std::string GameTools::RemoveName(std::string_view name) {
    // Searching from the end strips one suffix per call: "Ball(Clone)" becomes "Ball", and
    // "Ball(Clone)(Clone)" becomes "Ball(Clone)".
    const size_t open = name.rfind('(');
    if (open == std::string_view::npos) return std::string(name);
    std::string out(name);
    // The text between the brackets is not checked, so "Star(Big)Red" loses "(Big)Re" and becomes
    // "Stard". erase stops at the end of the string, so a short suffix such as "(1)" is no error.
    out.erase(open, 7);
    return out;
}

std::vector<int> GameTools::GetRandomArr(int start, int length) {
    if (length <= 0) return {};
    std::vector<int> arr(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) arr[static_cast<size_t>(i)] = start + i;
    for (int i = 0; i < length; ++i) {
        // Each pass fixes one slot from the back, drawing among the slots not yet fixed, including
        // last itself. With start 5 and length 3, drawing index 0 first turns 5, 6, 7 into 7, 6,
        // 5; the 5 then stays put while the first two are drawn again.
        const int last = length - 1 - i;
        const int a = Random::Range(0, last + 1);
        std::swap(arr[static_cast<size_t>(a)], arr[static_cast<size_t>(last)]);
    }
    return arr;
}

void GameTools::UIEffectAdapt(Transform* effectTrans) {
    if (!effectTrans) return;
    for (Transform* child : effectTrans->children()) {
        UIEffectAdapt(child);
        // The root itself is not scaled, and factors add up through the levels: at 0.5 a child
        // shrinks to half and its own child to a quarter overall. A second call on the same tree
        // multiplies everything again, so call it once per instance.
        child->SetLocalScale(child->localScale() * GameCommons::AspectRatio);
    }
}

std::string GameTools::FontForLanguage(int languageIndex) {
    // One bold face for every language: the game's font description is a collection
    // that covers all ten languages (its face follows the text's script), so no language
    // falls back to the thin built-in weight.
    (void)languageIndex;
    return "Font/PangMenZhengDaoBiao";
}

std::string GameTools::LoadFont() { return FontForLanguage(LanguageHook::IndexOrEnglish()); }

const char* GameTools::LanguageCode(int languageIndex) {
    static const char* const codes[] = {"en", "zh-Hans", "zh-Hant", "fr", "ko", "ja", "es", "pt", "ru", "id"};
    // Language indices start at 1, so 2 reads codes[1], "zh-Hans", while 0 and 11 fall back to
    // "en".
    return languageIndex >= 1 && languageIndex <= 10 ? codes[languageIndex - 1] : "en";
}
