/*
 * Turns one GLSL source into a family of GL programs, one per variant, and feeds them uniforms.
 * Find caches shaders by path, and FromSource only parses the directives, so no GL context is
 * needed until Use compiles the chosen variant. A draw picks a number with SelectVariant, passes
 * it to Use, then sets uniforms by name. The setters share current_, the program Use chose last,
 * and upload to whatever program GL has in use, so they belong after this shader's Use and before
 * another's.
 */
#include "engine/render/Shader.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/render/GL.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"

namespace engine {

namespace {
// The transparent std::less<> lets Find look up a string_view without building a string. Entries
// are not removed here, so a cached shader outlives its users.
std::map<std::string, std::shared_ptr<Shader>, std::less<>> cache;
std::string lastError;
}  // namespace

// A failed load is not cached, so the next call tries the path again. A shader whose GLSL is
// broken is cached, since nothing is compiled here.
std::shared_ptr<Shader> Shader::Find(std::string_view path) {
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    auto text = Resources::LoadText(path);
    if (!text) {
        lastError = "no shader at " + std::string(path);
        return nullptr;
    }
    auto s = FromSource(std::string(path), std::move(*text));
    cache.emplace(std::string(path), s);
    return s;
}

const std::string& Shader::LastError() { return lastError; }

namespace {
// Calls fn with the rest of every line of `source` that starts with `tag`.
template <class F>
void ForEachDirective(const std::string& source, std::string_view tag, F fn) {
    // The tag is found by plain search, wherever it stands in a line. The search resumes at the
    // line's end; a last line without a newline moves pos to the end of the source, which stops
    // the loop.
    size_t pos = 0;
    while ((pos = source.find(tag, pos)) != std::string::npos) {
        const size_t end = source.find('\n', pos);
        std::istringstream line(
            source.substr(pos + tag.size(), end == std::string::npos ? std::string::npos : end - pos - tag.size()));
        fn(line);
        pos = end == std::string::npos ? source.size() : end;
    }
}
}  // namespace

// propertyUniforms returns a reference, so it needs a lasting empty list for the time before a
// program is current.
const std::vector<Shader::PropertyUniform> Shader::kNoProperties;

std::shared_ptr<Shader> Shader::FromSource(std::string name, std::string source) {
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<Shader> s(new Shader());
    s->name_ = std::move(name);
    s->source_ = std::move(source);
    // "//@variant NAME MIN MAX": one program per value (see the header).
    ForEachDirective(s->source_, "//@variant ", [&](std::istringstream& line) {
        VariantProperty v;
        // At most 64 values are accepted: 0 to 63 passes, 0 to 64 does not. A rejected property
        // stays an ordinary uniform in the source.
        if (!(line >> v.name >> v.min >> v.max) || v.max < v.min || v.max - v.min > 63) {
            Log::Error("shader " + s->name_ + ": bad variant line for " + v.name);
            return;
        }
        s->variants_.push_back(v);
    });
    // Runs after all variant lines are read, so a default may stand above its variant in the
    // source. With the range 0 to 6, a default of 2.6 becomes 3 and 9 becomes 6.
    ForEachDirective(s->source_, "//@default ", [&](std::istringstream& line) {
        std::string n;
        float f = 0;
        if (!(line >> n >> f)) return;
        for (auto& v : s->variants_)
            if (v.name == n) v.fallback = std::clamp(static_cast<int>(std::lround(f)), v.min, v.max);
    });
    return s;
}

int Shader::SelectVariant(const PropertySet* block, const PropertySet& material) const {
    // The number is built in mixed radix, the first property most significant. With ranges 0 to 6
    // and 0 to 2, the values 3 and 1 give 3 * 3 + 1 = 10. VariantSource undoes this, so both must
    // keep the same order and ranges.
    int index = 0;
    for (const auto& v : variants_) {
        float f = static_cast<float>(v.fallback);
        if (block && block->HasProperty(v.name))
            f = block->GetFloat(v.name, f);
        else if (material.HasProperty(v.name))
            f = material.GetFloat(v.name, f);
        // NaN and infinity have no meaningful rounding, so they select the fallback.
        const int value = std::isfinite(f) ? std::clamp(static_cast<int>(std::lround(f)), v.min, v.max) : v.fallback;
        index = index * (v.max - v.min + 1) + (value - v.min);
    }
    return index;
}

// The source of one variant: each variant property's uniform declaration becomes a constant.
std::string Shader::VariantSource(int variant, std::string* error) const {
    std::string src = source_;
    // Decodes from the last property back, as its digit is the lowest: 10 with ranges of 7 and 3
    // values gives 10 % 3 = 1, then 10 / 3 = 3 for the first.
    for (size_t k = variants_.size(); k-- > 0;) {
        const auto& v = variants_[k];
        const int range = v.max - v.min + 1;
        const int value = v.min + variant % range;
        variant /= range;
        bool found = false;
        for (const char* type : {"float", "int"}) {
            // The declaration must match this text exactly, with single spaces and no initialiser.
            const std::string decl = std::string("uniform ") + type + " " + v.name + ";";
            const size_t at = src.find(decl);
            if (at == std::string::npos) continue;
            // GLSL ES does not convert int to float implicitly, so a float constant needs the
            // ".0", as in "const float _Style = 3.0;".
            const std::string constant = std::string("const ") + type + " " + v.name + " = " + std::to_string(value) +
                                         (type[0] == 'f' ? ".0;" : ";");
            src.replace(at, decl.size(), constant);
            found = true;
            break;
        }
        if (!found) {
            if (error) *error = "the variant property " + v.name + " is not declared as a float or int uniform";
            return {};
        }
    }
    return src;
}

bool Shader::Build(int variant, Program& p) {
    std::string src = VariantSource(variant, &error_);
    if (src.empty()) return false;
    const std::string head = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    const std::string vs = head + "#define VERTEX 1\n#line 1\n" + src;
    const std::string fs = head + "#define FRAGMENT 1\n#line 1\n" + src;
    p.id = gl::BuildProgram(vs.c_str(), fs.c_str(), &error_);
    if (!p.id) return false;
    GLint count = 0;
    glGetProgramiv(p.id, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char buf[128];
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(p.id, static_cast<GLuint>(i), sizeof buf, &len, &size, &type, buf);
        std::string n(buf, static_cast<size_t>(len));
        // GL reports an array as "name[0]"; cutting the bracket lets callers use the plain name.
        if (auto b = n.find('['); b != std::string::npos) n.resize(b);
        const GLint loc = glGetUniformLocation(p.id, n.c_str());
        p.uniforms[n] = {loc, type};
        // Variant properties do not turn up here, as they are constants by now; nor do uniforms
        // the compiler removed as unused.
        if (!n.empty() && n[0] == '_') {
            const bool white = type == GL_SAMPLER_2D || n.find("Color") != std::string::npos;
            p.properties.push_back({n, loc, type, white ? Vector4{1, 1, 1, 1} : Vector4{}});
        }
    }
    // "//@default NAME a [b c d]" lines override the fallbacks.
    ForEachDirective(source_, "//@default ", [&](std::istringstream& line) {
        std::string n;
        float v[4] = {0, 0, 0, 0};
        line >> n;
        int k = 0;
        while (k < 4 && line >> v[k]) ++k;
        // A single number fills all four components: 0.5 becomes (0.5, 0.5, 0.5, 0.5). With two or
        // three numbers the rest stay 0.
        if (k == 1) v[1] = v[2] = v[3] = v[0];
        for (auto& pu : p.properties)
            if (pu.name == n) pu.fallback = {v[0], v[1], v[2], v[3]};
    });
    return true;
}

bool Shader::Use(int variant) {
    const int gen = gl::ContextGeneration();
    // Returns before anything is marked failed, so the variant can still be built once the
    // generation is nonzero.
    if (gen == 0) return false;
    // Program ids, locations and remembered values belong to one context. Clearing the map also
    // forgets failures, and current_ must be reset because it points into the map.
    if (generation_ != gen) {
        programs_.clear();
        current_ = nullptr;
        generation_ = gen;
    }
    // Adding entries to an unordered_map does not move existing ones, so current_ stays valid
    // while further variants are added.
    Program& p = programs_[variant];
    if (p.failed) return false;
    if (!p.id && !Build(variant, p)) {
        // Remembered so that later draws neither compile nor log again. current_ keeps its
        // previous value.
        p.failed = true;
        Log::Error("shader " + name_ + " does not compile: " + error_);
        return false;
    }
    current_ = &p;
    glUseProgram(p.id);
    return true;
}

// Uniform values are remembered per location: tiles sharing a material differ in one or
// two properties, and every skipped upload saves the software rasteriser constant work.
void Shader::Upload(int loc, int n, const float* v) {
    if (loc < 0 || !current_) return;
    // GL keeps uniform values per program, so the memory is per program too and stays right across
    // switches between variants.
    auto& c = current_->cache[loc];
    // A new entry has count 0 and so never matches. The count is compared first, which keeps unset
    // floats from being read.
    if (c.count == n && std::equal(v, v + n, c.v)) return;
    c.count = n;
    std::copy(v, v + n, c.v);
    switch (n) {
        case 1:
            glUniform1f(loc, v[0]);
            break;
        case 2:
            glUniform2f(loc, v[0], v[1]);
            break;
        case 3:
            glUniform3f(loc, v[0], v[1], v[2]);
            break;
        case 4:
            glUniform4f(loc, v[0], v[1], v[2], v[3]);
            break;
        case 16:
            glUniformMatrix4fv(loc, 1, GL_FALSE, v);
            break;
        default:
            break;
    }
}

void Shader::UploadInt(int loc, int value) {
    if (loc < 0 || !current_) return;
    auto& c = current_->cache[loc];
    if (c.count == -1 && c.i == value) return;
    // The -1 keeps ints and floats apart: after an int, a float upload to the same location cannot
    // match, and the reverse.
    c.count = -1;
    c.i = value;
    glUniform1i(loc, value);
}

// Null is an ordinary result: before the first successful Use, for unknown names, and for
// properties a variant made constant.
const Shader::Uniform* Shader::FindUniform(const std::string& n) const {
    if (!current_) return nullptr;
    auto it = current_->uniforms.find(n);
    return it == current_->uniforms.end() ? nullptr : &it->second;
}

// Values uploaded directly through this location bypass the cache, so a later setter may skip a
// value it still remembers.
int Shader::UniformLocation(const std::string& n) {
    if (const Uniform* u = FindUniform(n)) return u->location;
    return -1;
}

void Shader::SetMatrix(const std::string& n, const Matrix4x4& m) {
    if (const Uniform* u = FindUniform(n)) Upload(u->location, 16, m.m);
}

// A vec3 uniform takes x, y and z and drops w; other types are ignored. Passing &v.x relies on the
// components lying next to each other.
void Shader::SetVec4(const std::string& n, Vector4 v) {
    const Uniform* u = FindUniform(n);
    if (!u) return;
    if (u->type == GL_FLOAT_VEC3)
        Upload(u->location, 3, &v.x);
    else if (u->type == GL_FLOAT_VEC4)
        Upload(u->location, 4, &v.x);
}

// An int uniform gets the value cut toward zero, 2.7 as 2, whereas SetProperty rounds it to 3.
void Shader::SetFloat(const std::string& n, float v) {
    const Uniform* u = FindUniform(n);
    if (!u) return;
    if (u->type == GL_FLOAT)
        Upload(u->location, 1, &v);
    else if (u->type == GL_INT)
        UploadInt(u->location, static_cast<int>(v));
}

void Shader::ApplyProperty(const PropertyUniform& u, const MaterialValue* value, int& unit) {
    // The fallback also applies when the value does not fit the uniform or is a null texture.
    // SetProperty leaves unit alone in those cases, so the white texture takes the same unit.
    if (value && SetProperty(u.name, *value, unit)) return;
    const Vector4 f = u.fallback;
    switch (u.type) {
        case GL_FLOAT:
            Upload(u.location, 1, &f.x);
            break;
        case GL_INT:
        case GL_BOOL:
            UploadInt(u.location, static_cast<int>(f.x));
            break;
        case GL_FLOAT_VEC2:
            Upload(u.location, 2, &f.x);
            break;
        case GL_FLOAT_VEC3:
            Upload(u.location, 3, &f.x);
            break;
        case GL_FLOAT_VEC4:
            Upload(u.location, 4, &f.x);
            break;
        case GL_SAMPLER_2D:
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
            Texture::White()->Bind();
            UploadInt(u.location, unit);
            ++unit;
            // Unit 0 is made active again so that later texture calls that choose no unit do not
            // act on this sampler's.
            glActiveTexture(GL_TEXTURE0);
            break;
        default:
            break;
    }
}

bool Shader::SetProperty(const std::string& n, const MaterialValue& value, int& unit) {
    const Uniform* u = FindUniform(n);
    // An unknown name counts as success, so a material may carry properties this shader or variant
    // does not use.
    if (!u) return true;
    const GLint loc = u->location;
    // Widens a value to four components: a scalar 0.5 becomes (0.5, 0.5, 0.5, 0.5), and a vec2 or
    // vec3 uniform then takes the leading ones. Textures are refused.
    auto asVec = [&](Vector4& out) {
        if (auto* v = std::get_if<Vector4>(&value))
            out = *v;
        else if (auto* c = std::get_if<Color>(&value))
            out = {c->r, c->g, c->b, c->a};
        else if (auto* f = std::get_if<float>(&value))
            out = {*f, *f, *f, *f};
        else if (auto* i = std::get_if<int>(&value)) {
            const float f = static_cast<float>(*i);
            out = {f, f, f, f};
        } else
            return false;
        return true;
    };
    switch (u->type) {
        case GL_FLOAT:
            if (auto* f = std::get_if<float>(&value))
                Upload(loc, 1, f);
            else if (auto* i = std::get_if<int>(&value)) {
                const float fi = static_cast<float>(*i);
                Upload(loc, 1, &fi);
            } else
                return false;
            return true;
        case GL_INT:
        case GL_BOOL:
            if (auto* i = std::get_if<int>(&value))
                UploadInt(loc, *i);
            else if (auto* f = std::get_if<float>(&value))
                UploadInt(loc, static_cast<int>(std::lround(*f)));
            else
                return false;
            return true;
        case GL_FLOAT_VEC2:
        case GL_FLOAT_VEC3:
        case GL_FLOAT_VEC4: {
            Vector4 v;
            if (!asVec(v)) return false;
            if (u->type == GL_FLOAT_VEC2)
                Upload(loc, 2, &v.x);
            else if (u->type == GL_FLOAT_VEC3)
                Upload(loc, 3, &v.x);
            else
                Upload(loc, 4, &v.x);
            return true;
        }
        case GL_SAMPLER_2D: {
            auto* t = std::get_if<std::shared_ptr<Texture>>(&value);
            // Checked before any GL call, so a refusal uses up no texture unit.
            if (!t || !*t) return false;
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
            (*t)->Bind();
            UploadInt(loc, unit);
            ++unit;
            glActiveTexture(GL_TEXTURE0);
            return true;
        }
        // Other types, matrices among them, cannot be set from a material value; SetMatrix serves
        // those.
        default:
            return false;
    }
}

}  // namespace engine
