#pragma once
// Templates ("prefabs"): JSON files describing an object tree with its components.
//
//   { "name": "Btn", "active": true, "layer": 5,
//     "position": [0, 1, 0], "rotation": [20, 0, 0], "scale": 1.5,
//     "rect": { "anchor": "top-stretch", "pos": [0, -24], "size": [0, 96],
//               "pivot": [0.5, 1], "offsets": [24, 0, 24, 0] },
//     "include": "Panel/Common/Button",
//     "components": [ { "type": "Image", "sprite": "Game/btn", "color": "#7C4DFF" } ],
//     "children": [ ... ] }
//
// Every key has a default. A node with "rect", or below a rectangle, gets a RectTransform.
// "include" builds another template in place of this node, then applies this node's keys
// over it. An unknown key or a bad value is an error naming the file and the node path.
// Component kinds are registered by the modules that define them (ComponentRegistry).
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace engine {

class Component;
class GameObject;
class Transform;
class TemplateContext;

// Typed access to one JSON object of a template, remembering which keys were read so
// that the rest can be reported as unknown.
class TemplateProps {
public:
    TemplateProps(const nlohmann::json& json, TemplateContext& ctx, std::string nodePath);

    bool Has(std::string_view key) const;
    const nlohmann::json* Raw(std::string_view key);  // marks the key used
    float Float(std::string_view key, float def);
    int Int(std::string_view key, int def);
    bool Bool(std::string_view key, bool def);
    std::string String(std::string_view key, std::string_view def = "");
    Vector2 Vec2(std::string_view key, Vector2 def);
    Vector3 Vec3(std::string_view key, Vector3 def);  // a single number means (n, n, n)
    Color Colour(std::string_view key, Color def);    // "#RRGGBB[AA]" or [r, g, b, a] in 0..1
    std::vector<std::string> Strings(std::string_view key);
    // Marks keys as handled elsewhere.
    void Ignore(std::string_view key) { used_.emplace_back(key); }

    // Records an error for this node; instantiation then fails.
    void Fail(std::string_view message);
    // Reports every key that nobody read. Returns false if there was any.
    bool CheckUnknown(std::string_view what);

    TemplateContext& context() { return ctx_; }
    const std::string& nodePath() const { return nodePath_; }
    const nlohmann::json& data() const { return json_; }

private:
    const nlohmann::json& json_;
    TemplateContext& ctx_;
    std::string nodePath_;
    std::vector<std::string> used_;
};

// Build state shared by one instantiation: the file being read, errors, and work to do
// once the whole tree exists (references between nodes).
class TemplateContext {
public:
    std::string file;
    std::vector<std::string> errors;
    std::vector<std::function<void()>> afterBuild;
    GameObject* root = nullptr;
    int includeDepth = 0;

    void AfterBuild(std::function<void()> f) { afterBuild.push_back(std::move(f)); }
};

class ComponentRegistry {
public:
    // Creates and configures the component on `go` from `props`; returns nullptr after
    // calling props.Fail on a bad value.
    using Factory = std::function<Component*(GameObject& go, TemplateProps& props)>;
    static void Register(std::string_view typeName, Factory factory);
    static const Factory* Find(std::string_view typeName);
    static std::vector<std::string> Names();
};

class TemplateLoader {
public:
    // Instantiates a template resource; the root's name gets the "(Clone)" suffix.
    static GameObject* Instantiate(std::string_view path, Transform* parent, std::string* error);
    // Builds a tree from JSON already in memory (tests, generated content). `file` names it
    // in error messages. With `cloneSuffix` the root is named with "(Clone)".
    static GameObject* Build(const nlohmann::json& json, std::string_view file, Transform* parent, std::string* error,
                             bool cloneSuffix = false);
};

// Anchor presets by name: "center", "top-left", "top", "top-right", "left", "right",
// "bottom-left", "bottom", "bottom-right", "top-stretch", "middle-stretch",
// "bottom-stretch", "left-stretch", "center-stretch", "right-stretch", "stretch".
bool AnchorPreset(std::string_view name, Vector2& min, Vector2& max);

}  // namespace engine
