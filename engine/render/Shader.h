#pragma once
// A GLSL ES 3.00 program from one file under assets/Shaders/ ("Shaders/Lit" is
// assets/Shaders/Lit.glsl). The file holds both stages, selected by the VERTEX and
// FRAGMENT macros; "#version 300 es" and default precision are prepended. Shaders are
// cached by path and compiled on first use in each GL context. Uniforms are looked up by
// name: material properties ("_Color", "_IsHit", ...) are uniforms of the same name.
//
// A property that picks one of a few looks for a whole material ("_Style", "_Pattern") can
// be declared a variant: "//@variant _Style 0 6". Each value then gets its own program in
// which the property is a constant, so the compiler drops the branches of the other values
// (the software rasteriser otherwise runs every branch of a uniform if/else for every
// pixel). The declaration `uniform float _Style;` (or int) stays in the source; a variant's
// program replaces it by the constant. Variants are compiled the first time they are drawn.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace engine {

class Shader {
public:
    // nullptr when the file is missing (LastError says so). Compile errors show at first use.
    static std::shared_ptr<Shader> Find(std::string_view resourcePath);
    static const std::string& LastError();
    // From source text (tests).
    static std::shared_ptr<Shader> FromSource(std::string name, std::string source);

    const std::string& name() const { return name_; }
    // Render module: makes the program of `variant` (see SelectVariant) current; false if it
    // does not compile (logged once per variant).
    bool Use(int variant = 0);
    // The variant a renderer draws: each variant property's value from the block, else the
    // material, else its "//@default", rounded and clamped to its range.
    struct VariantProperty {
        std::string name;
        int min = 0, max = 0, fallback = 0;
    };
    const std::vector<VariantProperty>& variantProperties() const { return variants_; }
    int SelectVariant(const PropertySet* block, const PropertySet& material) const;
    int UniformLocation(const std::string& name);
    // Sets a uniform from a property value, converting float <-> int and colour <-> vector
    // to the declared type; textures take the next unit from `unit`. Unknown names are
    // ignored. Returns false when the value cannot go into that uniform.
    bool SetProperty(const std::string& name, const MaterialValue& value, int& unit);
    void SetMatrix(const std::string& name, const Matrix4x4& m);
    void SetVec4(const std::string& name, Vector4 v);
    void SetFloat(const std::string& name, float v);
    // The shader's property uniforms (names starting with "_") and their values when no
    // material or block sets them: "//@default _TintColor 0.5 0.5 0.5 0.5" lines in the
    // source; otherwise white for colours and samplers, zero for the rest.
    struct PropertyUniform {
        std::string name;
        int location;
        unsigned type;
        Vector4 fallback;
    };
    const std::vector<PropertyUniform>& propertyUniforms() const {
        return current_ ? current_->properties : kNoProperties;
    }
    // Sets one property uniform (value may be null: the fallback).
    void ApplyProperty(const PropertyUniform& u, const MaterialValue* value, int& unit);
    // The current program (the last one Use made current).
    unsigned program() const { return current_ ? current_->id : 0; }
    const std::string& compileError() const { return error_; }

private:
    Shader() = default;
    std::string name_, source_, error_;
    int generation_ = 0;
    struct Uniform {
        int location;
        unsigned type;
    };
    struct Cached {
        int count = 0;  // floats held; -1 for an int
        int i = 0;
        float v[16];
    };
    struct Program {
        unsigned id = 0;
        bool failed = false;
        std::unordered_map<std::string, Uniform> uniforms;
        std::vector<PropertyUniform> properties;
        std::unordered_map<int, Cached> cache;
    };
    std::vector<VariantProperty> variants_;
    std::unordered_map<int, Program> programs_;
    Program* current_ = nullptr;
    static const std::vector<PropertyUniform> kNoProperties;
    bool Build(int variant, Program& p);
    const Uniform* FindUniform(const std::string& name) const;
    std::string VariantSource(int variant, std::string* error) const;
    void Upload(int location, int count, const float* values);
    void UploadInt(int location, int value);
};

}  // namespace engine
