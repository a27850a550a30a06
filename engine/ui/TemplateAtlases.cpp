/*
 * Collects atlas names by walking a template's JSON. TemplateAtlases starts Node at the root; Node
 * follows includes, components and children, hands component and style JSON to Sprites, and Add
 * cuts each reference down to its atlas. One output vector is passed through all of them, which
 * keeps names unique and in first-met order.
 */
#include "engine/ui/TemplateAtlases.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "engine/resources/Resources.h"
#include "engine/ui/UIStyles.h"

namespace engine {

namespace {

using nlohmann::json;

constexpr int kMaxIncludeDepth = 16;  // as deep as the template builder follows includes

// References with no slash, or with nothing before it, name no atlas and are dropped.
void Add(std::vector<std::string>& out, std::string_view reference) {
    const std::size_t slash = reference.rfind('/');
    if (slash == std::string_view::npos || slash == 0) return;
    std::string atlas(reference.substr(0, slash));
    if (std::find(out.begin(), out.end(), atlas) == out.end()) out.push_back(std::move(atlas));
}

// The unsigned char cast matters: tolower is undefined for negative values other than EOF.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Every "sprite" below `j` (a style's nested widget parts too: a button's "image").
void Sprites(const json& j, std::vector<std::string>& out) {
    if (j.is_object()) {
        for (const auto& [key, value] : j.items()) {
            // A "sprite" key whose value is not a string is searched like any other.
            if (key == "sprite" && value.is_string())
                Add(out, value.get<std::string>());
            else
                Sprites(value, out);
        }
    } else if (j.is_array()) {
        for (const auto& v : j) Sprites(v, out);
    }
}

// `depth` counts includes only, not nesting of children, so a template that includes itself stops
// at the limit.
void Node(const json& node, std::vector<std::string>& out, int depth) {
    if (!node.is_object()) return;
    if (const auto inc = node.find("include"); inc != node.end() && inc->is_string() && depth < kMaxIncludeDepth)
        if (const json* included = Resources::LoadJson(inc->get<std::string>())) Node(*included, out, depth + 1);
    if (const auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
        for (const json& c : *comps) {
            if (!c.is_object()) continue;
            const auto type = c.find("type");
            const auto style = c.find("style");
            // The style's sprites are added even if the component names its own, so the list can
            // hold an atlas that ends up not drawn.
            if (type != c.end() && type->is_string() && style != c.end() && style->is_string())
                if (const json* s = UIStyles::Find(Lower(type->get<std::string>()), style->get<std::string>()))
                    Sprites(*s, out);
            Sprites(c, out);
        }
    }
    if (const auto children = node.find("children"); children != node.end() && children->is_array())
        for (const json& child : *children) Node(child, out, depth);
}

}  // namespace

std::vector<std::string> TemplateAtlases(std::string_view templatePath) {
    std::vector<std::string> out;
    if (const json* root = Resources::LoadJson(templatePath)) Node(*root, out, 0);
    return out;
}

}  // namespace engine
