#pragma once
// The UI style sheet, "UI/Styles" in the built-in resources: named styles per component
// kind, each written with the same keys as the component in a template:
//   { "text":   { "title": { "size": 56, "color": "#FFFFFF" }, ... },
//     "image":  { "card":  { "sprite": "UI/card", "imageType": "sliced" }, ... },
//     "button": { "primary": { "transition": "scale", "image": { ... } }, ... } }
// A component in a template names one with "style"; its own keys then override the style.
#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class TemplateProps;

class UIStyles {
public:
    static constexpr const char* kPath = "UI/Styles";
    // The style object, or nullptr when the sheet or the style is missing.
    static const nlohmann::json* Find(std::string_view kind, std::string_view name);
    // If `p` has "style", reads that style through `read` (unknown keys in the style are
    // errors too); a missing style is an error of the template node.
    static void Apply(std::string_view kind, TemplateProps& p, const std::function<void(TemplateProps&)>& read);
};

}  // namespace engine
