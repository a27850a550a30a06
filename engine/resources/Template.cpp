/*
 * Turns a tree of JSON nodes into live scene objects. Build opens a scene build, then BuildNode
 * and ApplyNode call each other down the tree: the first creates or includes an object, the second
 * applies its keys and components and goes on to the children. Values are read through
 * TemplateProps, which answers a bad value with the default and adds an error to the shared
 * TemplateContext instead of stopping. Once the tree exists the queued afterBuild callbacks run,
 * and a single recorded error destroys the whole tree. Component factories must be registered
 * before a template that names them is built.
 */
#include "engine/resources/Template.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Scene.h"

namespace engine {

using nlohmann::json;

// ---- TemplateProps -------------------------------------------------------------------

TemplateProps::TemplateProps(const json& j, TemplateContext& ctx, std::string nodePath)
    : json_(j), ctx_(ctx), nodePath_(std::move(nodePath)) {}

// Asking does not mark the key as used: a key that is only tested for and never read is still
// reported by CheckUnknown.
bool TemplateProps::Has(std::string_view key) const { return json_.is_object() && json_.contains(key); }

// Notes the key before looking it up, so the typed readers below record what they accept simply by
// asking. The result points into the template's JSON and lives no longer than that does.
const json* TemplateProps::Raw(std::string_view key) {
    used_.emplace_back(key);
    if (!Has(key)) return nullptr;
    return &json_.at(std::string(key));
}

// Adds a line such as "Panel/SongPanel.json: SongPanel/Title: ..." and returns. The build carries
// on, so one attempt can report several mistakes.
void TemplateProps::Fail(std::string_view message) {
    ctx_.errors.push_back(ctx_.file + ": " + nodePath_ + ": " + std::string(message));
}

float TemplateProps::Float(std::string_view key, float def) {
    const json* v = Raw(key);
    if (!v) return def;
    if (!v->is_number()) {
        Fail("'" + std::string(key) + "' must be a number");
        return def;
    }
    return v->get<float>();
}

// Stricter than Float: 5 passes, while 5.0 is held as a floating-point number and is rejected.
int TemplateProps::Int(std::string_view key, int def) {
    const json* v = Raw(key);
    if (!v) return def;
    if (!v->is_number_integer()) {
        Fail("'" + std::string(key) + "' must be an integer");
        return def;
    }
    return v->get<int>();
}

bool TemplateProps::Bool(std::string_view key, bool def) {
    const json* v = Raw(key);
    if (!v) return def;
    if (!v->is_boolean()) {
        Fail("'" + std::string(key) + "' must be true or false");
        return def;
    }
    return v->get<bool>();
}

std::string TemplateProps::String(std::string_view key, std::string_view def) {
    const json* v = Raw(key);
    if (!v) return std::string(def);
    if (!v->is_string()) {
        Fail("'" + std::string(key) + "' must be a text");
        return std::string(def);
    }
    return v->get<std::string>();
}

namespace {
// Wants exactly n numbers. On failure out may be partly written, so callers must discard it.
bool ReadFloats(const json& v, float* out, size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}
}  // namespace

Vector2 TemplateProps::Vec2(std::string_view key, Vector2 def) {
    const json* v = Raw(key);
    if (!v) return def;
    float f[2];
    if (!ReadFloats(*v, f, 2)) {
        Fail("'" + std::string(key) + "' must be [x, y]");
        return def;
    }
    return {f[0], f[1]};
}

Vector3 TemplateProps::Vec3(std::string_view key, Vector3 def) {
    const json* v = Raw(key);
    if (!v) return def;
    if (v->is_number()) {
        const float s = v->get<float>();
        return {s, s, s};
    }
    float f[3];
    if (!ReadFloats(*v, f, 3)) {
        Fail("'" + std::string(key) + "' must be [x, y, z] or a number");
        return def;
    }
    return {f[0], f[1], f[2]};
}

Color TemplateProps::Colour(std::string_view key, Color def) {
    const json* v = Raw(key);
    if (!v) return def;
    if (v->is_string()) {
        Color c;
        if (Color::TryParseHtml(v->get<std::string>().c_str(), c)) return c;
    } else if (v->is_array() && (v->size() == 3 || v->size() == 4)) {
        // Alpha starts at 1 and three elements leave it alone, so [1, 0, 0] gives an opaque red.
        float f[4] = {1, 1, 1, 1};
        if (ReadFloats(v->size() == 3 ? json::array({(*v)[0], (*v)[1], (*v)[2]}) : *v, f, v->size()))
            return {f[0], f[1], f[2], f[3]};
    }
    Fail("'" + std::string(key) + "' must be \"#RRGGBB[AA]\" or [r, g, b(, a)]");
    return def;
}

std::vector<std::string> TemplateProps::Strings(std::string_view key) {
    std::vector<std::string> out;
    const json* v = Raw(key);
    if (!v) return out;
    if (!v->is_array()) {
        Fail("'" + std::string(key) + "' must be a list of texts");
        return out;
    }
    for (const auto& e : *v) {
        if (!e.is_string()) {
            Fail("'" + std::string(key) + "' must be a list of texts");
            // One bad element drops the whole list, including the texts collected before it.
            return {};
        }
        out.push_back(e.get<std::string>());
    }
    return out;
}

// Compares the object's keys with used_, so it means something only after every read and Ignore
// for that object is done. Data that is not an object has no keys to report and passes.
bool TemplateProps::CheckUnknown(std::string_view what) {
    if (!json_.is_object()) return true;
    bool ok = true;
    for (auto it = json_.begin(); it != json_.end(); ++it) {
        if (std::find(used_.begin(), used_.end(), it.key()) == used_.end()) {
            Fail("unknown key '" + it.key() + "' in " + std::string(what));
            ok = false;
        }
    }
    return ok;
}

// ---- ComponentRegistry ---------------------------------------------------------------

namespace {
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Factories() {
    // Created on first use, so modules may register from static initialisers whatever order those
    // run in. The transparent std::less<> lets Find search by string_view without building a
    // string.
    static std::map<std::string, ComponentRegistry::Factory, std::less<>> f;
    return f;
}
}  // namespace

void ComponentRegistry::Register(std::string_view typeName, Factory factory) {
    // A second registration under the same name replaces the first.
    Factories()[std::string(typeName)] = std::move(factory);
}

const ComponentRegistry::Factory* ComponentRegistry::Find(std::string_view typeName) {
    auto& f = Factories();
    auto it = f.find(typeName);
    return it == f.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    for (const auto& [k, v] : Factories()) out.push_back(k);
    return out;
}

// ---- anchors -------------------------------------------------------------------------

bool AnchorPreset(std::string_view name, Vector2& mn, Vector2& mx) {
    struct P {
        const char* name;
        Vector2 min, max;
    };
    // Y grows upwards, so 1 is the top edge. Equal min and max on an axis pin the rectangle to a
    // point there; different values stretch it across that span.
    static const P presets[] = {
        {"center", {0.5f, 0.5f}, {0.5f, 0.5f}},
        {"top-left", {0, 1}, {0, 1}},
        {"top", {0.5f, 1}, {0.5f, 1}},
        {"top-right", {1, 1}, {1, 1}},
        {"left", {0, 0.5f}, {0, 0.5f}},
        {"right", {1, 0.5f}, {1, 0.5f}},
        {"bottom-left", {0, 0}, {0, 0}},
        {"bottom", {0.5f, 0}, {0.5f, 0}},
        {"bottom-right", {1, 0}, {1, 0}},
        {"top-stretch", {0, 1}, {1, 1}},
        {"middle-stretch", {0, 0.5f}, {1, 0.5f}},
        {"bottom-stretch", {0, 0}, {1, 0}},
        {"left-stretch", {0, 0}, {0, 1}},
        {"center-stretch", {0.5f, 0}, {0.5f, 1}},
        {"right-stretch", {1, 0}, {1, 1}},
        {"stretch", {0, 0}, {1, 1}},
    };
    for (const auto& p : presets)
        if (name == p.name) {
            mn = p.min;
            mx = p.max;
            return true;
        }
    // The outputs are left as they were, so the caller keeps its previous anchors after an unknown
    // name.
    return false;
}

// ---- TemplateLoader ------------------------------------------------------------------

namespace {

// The file behind a resource path, relative to the resources root, for messages.
std::string TemplateFileLabel(std::string_view path) {
    if (auto f = Resources::Resolve(path)) {
        std::error_code ec;
        auto rel = std::filesystem::relative(*f, Resources::Root(), ec);
        if (!ec && !rel.empty()) return rel.generic_string();
    }
    // Reached when the path does not resolve or cannot be made relative to the root; the message
    // then shows the path as requested.
    return std::string(path);
}

void ApplyRect(RectTransform* rt, const json& rect, TemplateContext& ctx, const std::string& path) {
    TemplateProps p(rect, ctx, path + " (rect)");
    // Starting from the current anchors lets a node that includes another template change only the
    // ones it names.
    Vector2 mn = rt->anchorMin(), mx = rt->anchorMax();
    if (p.Has("anchor")) {
        const std::string a = p.String("anchor");
        if (!AnchorPreset(a, mn, mx)) p.Fail("unknown anchor preset '" + a + "'");
    }
    // Read after the preset, so explicit corners override it one at a time: "stretch" with
    // "anchorMin": [0, 0.5] ends as (0, 0.5) to (1, 1).
    mn = p.Vec2("anchorMin", mn);
    mx = p.Vec2("anchorMax", mx);
    rt->SetAnchors(mn, mx);
    rt->SetPivot(p.Vec2("pivot", rt->pivot()));
    if (p.Has("size"))
        rt->SetSizeDelta(p.Vec2("size", rt->sizeDelta()));
    else if (mn.x != mx.x || mn.y != mx.y) {
        // A stretched rectangle without a size fills its span.
        Vector2 s = rt->sizeDelta();
        // Only a stretched axis is cleared. With "top-stretch", x runs from 0 to 1 and its size
        // becomes 0, while y has both anchors at 1 and keeps its height.
        if (mn.x != mx.x) s.x = 0;
        if (mn.y != mx.y) s.y = 0;
        rt->SetSizeDelta(s);
    }
    if (p.Has("pos")) rt->SetAnchoredPosition(p.Vec2("pos", rt->anchoredPosition()));
    if (const json* o = p.Raw("offsets")) {
        float f[4];
        if (!ReadFloats(*o, f, 4)) {
            p.Fail("'offsets' must be [left, bottom, right, top]");
        } else {
            // The four numbers are insets from the anchors, so right and top are negated: [24, 0,
            // 24, 0] gives an offsetMin of (24, 0) and an offsetMax of (-24, 0).
            rt->SetOffsetMin({f[0], f[1]});
            rt->SetOffsetMax({-f[2], -f[3]});
        }
    }
    p.CheckUnknown("rect");
}

// Declared ahead because ApplyNode builds children through it, and it calls ApplyNode in turn.
GameObject* BuildNode(const json& node, Transform* parent, TemplateContext& ctx, const std::string& parentPath,
                      std::string_view defaultName);

// Touches only what the node's keys mention, which is what allows a second pass over an included
// object without resetting the rest. Children listed here are added to those the include has
// already built.
void ApplyNode(GameObject* go, const json& node, TemplateContext& ctx, const std::string& path) {
    TemplateProps p(node, ctx, path);
    // BuildNode deals with these two keys; unless they are marked here, CheckUnknown would report
    // them.
    p.Ignore("include");
    p.Ignore("name");
    if (p.Has("active")) go->SetActive(p.Bool("active", true));
    if (p.Has("layer")) go->SetLayer(p.Int("layer", 0));
    if (p.Has("tag")) go->SetTag(p.String("tag"));
    Transform* t = go->transform();
    if (const json* r = p.Raw("rect")) {
        if (auto* rt = go->rectTransform()) {
            if (!r->is_object())
                p.Fail("'rect' must be an object");
            else
                ApplyRect(rt, *r, ctx, path);
        } else {
            p.Fail("'rect' on a node that is not a rectangle");
        }
    }
    if (p.Has("position")) t->SetLocalPosition(p.Vec3("position", {}));
    if (p.Has("rotation")) t->SetLocalEulerAngles(p.Vec3("rotation", {}));
    if (p.Has("scale")) t->SetLocalScale(p.Vec3("scale", Vector3::One()));
    if (const json* comps = p.Raw("components")) {
        if (!comps->is_array()) {
            p.Fail("'components' must be a list");
        } else {
            for (const auto& cj : *comps) {
                if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                    p.Fail("a component needs a \"type\"");
                    continue;
                }
                const std::string type = cj["type"].get<std::string>();
                const auto* factory = ComponentRegistry::Find(type);
                if (!factory) {
                    p.Fail("unknown component type '" + type + "'");
                    continue;
                }
                // A fresh set of used keys for each component, so a key read by one factory does
                // not excuse the same key in another. The factory's return value is not looked at:
                // failure is known from the errors it records.
                TemplateProps cp(cj, ctx, path);
                cp.Ignore("type");
                (*factory)(*go, cp);
                cp.CheckUnknown(type);
            }
        }
    }
    if (const json* kids = p.Raw("children")) {
        if (!kids->is_array()) {
            p.Fail("'children' must be a list");
        } else {
            for (const auto& kj : *kids) BuildNode(kj, t, ctx, path, "GameObject");
        }
    }
    p.CheckUnknown("node");
}

// Creates or includes the object for one node, then applies the node's keys to it. Wherever it
// returns nullptr an error is already in ctx, so callers need not add their own.
GameObject* BuildNode(const json& node, Transform* parent, TemplateContext& ctx, const std::string& parentPath,
                      std::string_view defaultName) {
    if (!node.is_object()) {
        ctx.errors.push_back(ctx.file + ": " + parentPath + ": a node must be an object");
        return nullptr;
    }
    std::string name =
        node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>() : std::string(defaultName);
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    GameObject* go = nullptr;
    if (node.contains("include")) {
        if (!node["include"].is_string()) {
            ctx.errors.push_back(ctx.file + ": " + path + ": 'include' must be a resource path");
            return nullptr;
        }
        const std::string inc = node["include"].get<std::string>();
        const json* incJson = Resources::LoadJson(inc);
        // The depth limit ends templates that include themselves, directly or in a circle. Depth
        // is 0 at the first include, so 17 nested includes pass and the 18th fails.
        if (!incJson || ctx.includeDepth > 16) {
            ctx.errors.push_back(ctx.file + ": " + path + ": cannot include '" + inc + "'");
            return nullptr;
        }
        const std::string savedFile = ctx.file;
        // Errors inside the include must name its own file. The old label is put back before
        // ApplyNode runs, because the keys applied there belong to the including file.
        ctx.file = TemplateFileLabel(inc);
        ++ctx.includeDepth;
        // Gets parentPath rather than path because the included root stands in this node's place
        // and not below it. The name is passed as a default, used if the included root has none.
        go = BuildNode(*incJson, parent, ctx, parentPath, name);
        --ctx.includeDepth;
        ctx.file = savedFile;
        if (!go) return nullptr;
        // The included root may have a name of its own; one given on the including node wins.
        if (node.contains("name")) go->SetName(name);
    } else {
        // A rectangle is also chosen below a rectangle parent, so UI children need no "rect" key
        // of their own.
        const bool rect = node.contains("rect") || (parent && dynamic_cast<RectTransform*>(parent));
        go = GameObject::Create(name, parent, rect);
    }
    ApplyNode(go, node, ctx, path);
    return go;
}

}  // namespace

GameObject* TemplateLoader::Build(const json& j, std::string_view file, Transform* parent, std::string* error,
                                  bool cloneSuffix) {
    TemplateContext ctx;
    ctx.file = std::string(file);
    std::string defaultName(file);
    // The fallback name of the root is the file name without folder and extension:
    // "Panel/SongPanel.json" gives "SongPanel". A dot in first position is kept, so the name does
    // not become empty.
    if (auto slash = defaultName.rfind('/'); slash != std::string::npos) defaultName = defaultName.substr(slash + 1);
    if (auto dot = defaultName.rfind('.'); dot != std::string::npos && dot > 0) defaultName.resize(dot);
    // Must be paired with EndBuild, so the error return waits until after that call.
    Scene::Get().BeginBuild();
    GameObject* go = BuildNode(j, parent, ctx, "", defaultName);
    // Set only now: factories run during BuildNode still see a null root and should leave work
    // that needs it to AfterBuild.
    ctx.root = go;
    if (go && ctx.errors.empty())
        for (auto& f : ctx.afterBuild) f();
    // Checked again because the callbacks may have recorded errors too.
    if (!ctx.errors.empty()) {
        if (go) Scene::DestroyImmediate(go);
        go = nullptr;
    }
    Scene::Get().EndBuild();
    if (!ctx.errors.empty()) {
        std::string all;
        for (const auto& e : ctx.errors) {
            Log::Error("template error: " + e);
            if (!all.empty()) all += "\n";
            all += e;
        }
        if (error) *error = all;
        return nullptr;
    }
    if (go && cloneSuffix) go->SetName(go->name() + "(Clone)");
    return go;
}

// Writes to error only on failure: with the loader's last error if the JSON cannot be had,
// otherwise with Build's messages joined by newlines.
GameObject* TemplateLoader::Instantiate(std::string_view path, Transform* parent, std::string* error) {
    const json* j = Resources::LoadJson(path);
    if (!j) {
        if (error) *error = Resources::LastError();
        return nullptr;
    }
    return Build(*j, TemplateFileLabel(path), parent, error, true);
}

}  // namespace engine
