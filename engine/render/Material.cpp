/*
 * Stores shader properties as named variants and builds materials from JSON. Load looks in a cache
 * keyed by path, then passes the parsed document to FromJson, which finds the shader through
 * Create, walks the keys and hands each property to ParseMaterialValue. A failure at one of these
 * steps returns null and leaves the cache untouched, so a later Load of that path tries again.
 * After a success, callers naming the same path share one object until ClearCache.
 */
#include "engine/render/Material.h"

#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"

namespace engine {

using nlohmann::json;

// The map's std::less<> allows lookup by string_view, so overwriting a property builds no key
// string. The new value also replaces the stored type: SetInt after SetFloat leaves an int.
void PropertySet::Set(std::string_view name, MaterialValue v) {
    if (auto it = values_.find(name); it != values_.end())
        it->second = std::move(v);
    else
        values_.emplace(std::string(name), std::move(v));
}

void PropertySet::Remove(std::string_view name) {
    if (auto it = values_.find(name); it != values_.end()) values_.erase(it);
}

float PropertySet::GetFloat(std::string_view name, float def) const {
    auto it = values_.find(name);
    if (it == values_.end()) return def;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    if (auto* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
    // A stored value that is not a number, such as a colour or texture, gives the default just as
    // a missing one does.
    return def;
}

int PropertySet::GetInt(std::string_view name, int def) const {
    auto it = values_.find(name);
    if (it == values_.end()) return def;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    // The cast truncates toward zero, so 1.9 reads as 1 and -1.9 as -1.
    if (auto* f = std::get_if<float>(&it->second)) return static_cast<int>(*f);
    return def;
}

Vector4 PropertySet::GetVector(std::string_view name, Vector4 def) const {
    auto it = values_.find(name);
    if (it == values_.end()) return def;
    if (auto* v = std::get_if<Vector4>(&it->second)) return *v;
    // Colours and vectors read as each other component by component, r as x through a as w;
    // GetColor does the reverse.
    if (auto* c = std::get_if<Color>(&it->second)) return {c->r, c->g, c->b, c->a};
    return def;
}

Color PropertySet::GetColor(std::string_view name, Color def) const {
    auto it = values_.find(name);
    if (it == values_.end()) return def;
    if (auto* c = std::get_if<Color>(&it->second)) return *c;
    if (auto* v = std::get_if<Vector4>(&it->second)) return {v->x, v->y, v->z, v->w};
    return def;
}

std::shared_ptr<Texture> PropertySet::GetTexture(std::string_view name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return nullptr;
    if (auto* t = std::get_if<std::shared_ptr<Texture>>(&it->second)) return *t;
    return nullptr;
}

namespace {
// Holds strong references, so a loaded material stays alive until ClearCache even when nothing
// else uses it.
std::map<std::string, std::shared_ptr<Material>, std::less<>> cache;
}

std::shared_ptr<Material> Material::Create(std::string_view shaderPath) {
    auto m = std::make_shared<Material>();
    m->shaderPath = std::string(shaderPath);
    m->shader = Shader::Find(shaderPath);
    m->name = std::string(shaderPath);
    return m;
}

std::shared_ptr<Material> Material::Clone() const {
    // Copies the property map, so later property changes stay separate, but the shader and texture
    // values are shared pointers and still lead to the same objects.
    auto m = std::make_shared<Material>(*this);
    m->name = name + " (Instance)";
    return m;
}

bool ParseMaterialValue(const json& v, MaterialValue& out, std::string* error) {
    // Whole numbers become floats too: 3 is stored as 3.0f. Only the {"int": 3} form below yields
    // an int.
    if (v.is_number_integer() || v.is_number_float()) {
        out = v.get<float>();
        return true;
    }
    if (v.is_object() && v.size() == 1 && v.contains("int") && v["int"].is_number_integer()) {
        out = v["int"].get<int>();
        return true;
    }
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        Color c;
        // A string starting with '#' that does not parse as a colour falls through and is tried as
        // a texture path.
        if (!s.empty() && s[0] == '#' && Color::TryParseHtml(s.c_str(), c)) {
            out = c;
            return true;
        }
        auto tex = Texture::Load(s);
        if (!tex) {
            if (error) *error = Texture::LastError();
            return false;
        }
        out = tex;
        return true;
    }
    if (v.is_array() && (v.size() == 4 || v.size() == 3)) {
        // The fourth component starts at 1, so [1, 0, 0] becomes (1, 0, 0, 1), which is opaque
        // when read as a colour.
        float f[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) {
                if (error) *error = "a vector holds numbers";
                return false;
            }
            f[i] = v[i].get<float>();
        }
        out = Vector4{f[0], f[1], f[2], f[3]};
        return true;
    }
    if (error) *error = "a property is a number, {\"int\": n}, \"#RRGGBB[AA]\", a texture path or [x, y, z, w]";
    return false;
}

std::shared_ptr<Material> Material::FromJson(const json& j, std::string_view where, std::string* error) {
    auto fail = [&](const std::string& msg) -> std::shared_ptr<Material> {
        if (error) *error = std::string(where) + ": " + msg;
        return nullptr;
    };
    if (!j.is_object()) return fail("a material must be an object");
    if (!j.contains("shader") || !j["shader"].is_string()) return fail("a material needs \"shader\"");
    std::string shader = j["shader"].get<std::string>();
    // A bare name gets the folder prefix, "Lit" becoming "Shaders/Lit"; a name with a slash is
    // used as written.
    if (shader.find('/') == std::string::npos) shader = "Shaders/" + shader;
    auto m = Material::Create(shader);
    if (!m->shader) return fail("no shader " + shader);
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const json& v = it.value();
        if (k == "shader") continue;
        if (k == "name" && v.is_string()) {
            m->name = v.get<std::string>();
        } else if (k == "queue") {
            // An integer is taken as it stands, so a file can place itself between the named
            // queues, for example at 2100.
            if (v.is_number_integer())
                m->renderQueue = v.get<int>();
            else if (v == "background")
                m->renderQueue = RenderQueue::Background;
            else if (v == "geometry")
                m->renderQueue = RenderQueue::Geometry;
            else if (v == "transparent")
                m->renderQueue = RenderQueue::Transparent;
            else if (v == "overlay")
                m->renderQueue = RenderQueue::Overlay;
            else
                return fail("'queue' must be a number or background, geometry, transparent, overlay");
        } else if (k == "blend") {
            if (v == "opaque")
                m->blend = BlendMode::Opaque;
            else if (v == "alpha")
                m->blend = BlendMode::Alpha;
            else if (v == "additive")
                m->blend = BlendMode::Additive;
            else if (v == "premultiplied")
                m->blend = BlendMode::Premultiplied;
            else
                return fail("'blend' must be opaque, alpha, additive or premultiplied");
        } else if (k == "cull") {
            if (v == "back")
                m->cull = CullMode::Back;
            else if (v == "front")
                m->cull = CullMode::Front;
            else if (v == "off")
                m->cull = CullMode::Off;
            else
                return fail("'cull' must be back, front or off");
        } else if (k == "zWrite" && v.is_boolean()) {
            m->zWrite = v.get<bool>();
        } else if (k == "zTest" && v.is_boolean()) {
            m->zTest = v.get<bool>();
        } else if (k == "properties" && v.is_object()) {
            for (auto p = v.begin(); p != v.end(); ++p) {
                MaterialValue mv;
                std::string e;
                if (!ParseMaterialValue(p.value(), mv, &e)) return fail("property '" + p.key() + "': " + e);
                // Arrays parse as Vector4, so the property name decides: "_TintColor": [1, 0, 0]
                // is stored as an opaque red Color, while "_ClipRect" stays a vector. The match is
                // case-sensitive.
                if (auto* f = std::get_if<Vector4>(&mv); f && p.key().find("Color") != std::string::npos)
                    mv = Color{f->x, f->y, f->z, f->w};
                // Set is private to PropertySet, so the variant is unpacked and sent through the
                // typed setters.
                if (auto* f = std::get_if<float>(&mv))
                    m->SetFloat(p.key(), *f);
                else if (auto* i = std::get_if<int>(&mv))
                    m->SetInt(p.key(), *i);
                else if (auto* vv = std::get_if<Vector4>(&mv))
                    m->SetVector(p.key(), *vv);
                else if (auto* c = std::get_if<Color>(&mv))
                    m->SetColor(p.key(), *c);
                else
                    m->SetTexture(p.key(), std::get<std::shared_ptr<Texture>>(mv));
            }
        } else {
            // Known keys with a value of the wrong type land here as well, such as "zWrite": 1,
            // because those branches test the type in their conditions.
            return fail("unknown or bad material key '" + k + "'");
        }
    }
    // Transparent blending without an explicit queue goes to the transparent queue.
    if (!j.contains("queue") && m->blend != BlendMode::Opaque) m->renderQueue = RenderQueue::Transparent;
    // These defaults wait for the end of the loop, when the final blend mode is known. "blend":
    // "alpha" alone gives queue 3000 and no depth writes; an explicit "zWrite": true is kept.
    if (!j.contains("zWrite") && m->blend != BlendMode::Opaque) m->zWrite = false;
    return m;
}

std::shared_ptr<Material> Material::Load(std::string_view path, std::string* error) {
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    const json* j = Resources::LoadJson(path);
    if (!j) {
        if (error) *error = "no material at " + std::string(path) + ": " + Resources::LastError();
        return nullptr;
    }
    auto m = FromJson(*j, path, error);
    if (!m) return nullptr;
    // Create named the material after its shader, so without this all unnamed files using one
    // shader would carry the same name.
    if (!j->contains("name")) m->name = std::string(path);
    cache.emplace(std::string(path), m);
    return m;
}

// Drops only the cache's references. Materials held elsewhere live on, but the next Load of their
// path builds a separate object, and changes to one no longer show in the other.
void Material::ClearCache() { cache.clear(); }

}  // namespace engine
