/*
 * Looks a style up in the sheet by kind and then by name, and feeds it to the same reader the
 * component uses for its own keys. A component must therefore call Apply before it reads those
 * keys, or the style would overwrite them.
 */
#include "engine/ui/UIStyles.h"

#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"

namespace engine {

const nlohmann::json* UIStyles::Find(std::string_view kind, std::string_view name) {
    const nlohmann::json* sheet = Resources::LoadJson(kPath);
    if (!sheet || !sheet->is_object()) return nullptr;
    auto k = sheet->find(std::string(kind));
    if (k == sheet->end() || !k->is_object()) return nullptr;
    auto s = k->find(std::string(name));
    if (s == k->end() || !s->is_object()) return nullptr;
    // Points into the loaded sheet and is not a copy.
    return &*s;
}

void UIStyles::Apply(std::string_view kind, TemplateProps& p, const std::function<void(TemplateProps&)>& read) {
    if (!p.Has("style")) {
        p.Ignore("style");
        return;
    }
    const std::string name = p.String("style");
    const nlohmann::json* style = Find(kind, name);
    if (!style) {
        p.Fail("no " + std::string(kind) + " style '" + name + "' in " + kPath);
        return;
    }
    // The path names both places, so an error in a style reads like "node (UI/Styles:
    // text.title)".
    TemplateProps sp(*style, p.context(),
                     p.nodePath() + " (" + std::string(kPath) + ": " + std::string(kind) + "." + name + ")");
    read(sp);
    sp.CheckUnknown("style");
}

}  // namespace engine
