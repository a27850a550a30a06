#pragma once
// Materials: a shader plus named properties (float, int, vector, colour, texture), a render
// queue and a blend mode. Properties are uniforms of the same name in the shader
// ("_Color", "_IsHit", "_Switch", "_ClipRect", "_UseClipRect", "_TintColor", ...); a
// property the shader does not declare is kept but has no effect. Materials loaded by
// resource path ("Materials/Tile", a JSON file) are shared by everything that names them,
// so changing one changes every object using it, as a shared material should.
//
// A MaterialPropertyBlock holds per-renderer overrides of the same kind of properties:
// the material stays shared while each tile gets its own "_Color" and "_IsHit".
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/render/Batch2D.h"

namespace engine {

class Shader;
class Texture;

// One property value. Ints and floats are distinct so that an int uniform gets glUniform1i.
using MaterialValue = std::variant<float, int, Vector4, Color, std::shared_ptr<Texture>>;

class PropertySet {
public:
    void SetFloat(std::string_view name, float v) { Set(name, v); }
    void SetInt(std::string_view name, int v) { Set(name, v); }
    void SetVector(std::string_view name, Vector4 v) { Set(name, v); }
    void SetColor(std::string_view name, Color v) { Set(name, v); }
    void SetTexture(std::string_view name, std::shared_ptr<Texture> t) { Set(name, std::move(t)); }

    // Getters convert between float and int; a missing property gives the default.
    float GetFloat(std::string_view name, float def = 0) const;
    int GetInt(std::string_view name, int def = 0) const;
    Vector4 GetVector(std::string_view name, Vector4 def = {}) const;
    Color GetColor(std::string_view name, Color def = Color::White()) const;
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    bool HasProperty(std::string_view name) const { return values_.find(name) != values_.end(); }
    void Remove(std::string_view name);
    void ClearProperties() { values_.clear(); }
    bool empty() const { return values_.empty(); }
    const std::map<std::string, MaterialValue, std::less<>>& values() const { return values_; }

private:
    void Set(std::string_view name, MaterialValue v);
    std::map<std::string, MaterialValue, std::less<>> values_;
};

class MaterialPropertyBlock : public PropertySet {
public:
    void Clear() { ClearProperties(); }
    bool isEmpty() const { return empty(); }
};

namespace RenderQueue {
constexpr int Background = 1000;
constexpr int Geometry = 2000;
constexpr int AlphaTest = 2450;
constexpr int Transparent = 3000;  // from 2501 up: drawn back to front without depth writes
constexpr int Overlay = 4000;
}  // namespace RenderQueue

enum class CullMode : int { Back = 0, Front = 1, Off = 2 };

class Material : public PropertySet {
public:
    // A new material with this shader ("Shaders/Lit"); the shader is looked up now and may
    // be missing (then nothing is drawn with it and the renderer logs it once).
    static std::shared_ptr<Material> Create(std::string_view shaderPath);
    // A shared material from a resource ("Materials/Tile"): JSON with "shader", optional
    // "queue", "blend" ("opaque", "alpha", "additive", "premultiplied"), "cull", "zWrite",
    // "zTest", "properties": { "_Color": "#RRGGBB", "_Glow": 0.5, "_MainTex": "Textures/x",
    // "_ClipRect": [x, y, z, w], "_IsHit": {"int": 1} }. Cached by path. nullptr on error
    // (`error` says which file and key).
    static std::shared_ptr<Material> Load(std::string_view resourcePath, std::string* error = nullptr);
    // Builds a material from that JSON form (templates may define one in place).
    static std::shared_ptr<Material> FromJson(const nlohmann::json& j, std::string_view where, std::string* error);
    static void ClearCache();

    // A copy that shares nothing (a renderer's own `material`).
    std::shared_ptr<Material> Clone() const;

    std::string name;
    std::shared_ptr<Shader> shader;
    std::string shaderPath;
    int renderQueue = RenderQueue::Geometry;
    BlendMode blend = BlendMode::Opaque;
    CullMode cull = CullMode::Back;
    bool zWrite = true;
    bool zTest = true;

    bool transparent() const { return renderQueue > 2500; }
    Color color() const { return GetColor("_Color"); }
    void SetMainColor(Color c) { SetColor("_Color", c); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }
};

// Parses one property value of the JSON form into `out`. False on a bad value.
bool ParseMaterialValue(const nlohmann::json& v, MaterialValue& out, std::string* error);

}  // namespace engine
