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
std::map<std::string, std::shared_ptr<Shader>, std::less<>> cache;
std::string lastError;
}  // namespace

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

std::shared_ptr<Shader> Shader::FromSource(std::string name, std::string source) {
    std::shared_ptr<Shader> s(new Shader());
    s->name_ = std::move(name);
    s->source_ = std::move(source);
    return s;
}

bool Shader::Use() {
    const int gen = gl::ContextGeneration();
    if (gen == 0) return false;
    if (generation_ != gen) {
        program_ = 0;
        failed_ = false;
        uniforms_.clear();
        properties_.clear();
        cache_.clear();
        generation_ = gen;
    }
    if (failed_) return false;
    if (!program_) {
        const std::string head = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
        const std::string vs = head + "#define VERTEX 1\n#line 1\n" + source_;
        const std::string fs = head + "#define FRAGMENT 1\n#line 1\n" + source_;
        program_ = gl::BuildProgram(vs.c_str(), fs.c_str(), &error_);
        if (!program_) {
            failed_ = true;
            Log::Error("shader " + name_ + " does not compile: " + error_);
            return false;
        }
        GLint count = 0;
        glGetProgramiv(program_, GL_ACTIVE_UNIFORMS, &count);
        for (GLint i = 0; i < count; ++i) {
            char buf[128];
            GLsizei len = 0;
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(program_, static_cast<GLuint>(i), sizeof buf, &len, &size, &type, buf);
            std::string n(buf, static_cast<size_t>(len));
            if (auto b = n.find('['); b != std::string::npos) n.resize(b);
            const GLint loc = glGetUniformLocation(program_, n.c_str());
            uniforms_[n] = {loc, type};
            if (!n.empty() && n[0] == '_') {
                const bool white = type == GL_SAMPLER_2D || n.find("Color") != std::string::npos;
                properties_.push_back({n, loc, type, white ? Vector4{1, 1, 1, 1} : Vector4{}});
            }
        }
        // "//@default NAME a [b c d]" lines override the fallbacks.
        size_t pos = 0;
        while ((pos = source_.find("//@default ", pos)) != std::string::npos) {
            const size_t end = source_.find('\n', pos);
            std::istringstream line(
                source_.substr(pos + 11, end == std::string::npos ? std::string::npos : end - pos - 11));
            std::string n;
            float v[4] = {0, 0, 0, 0};
            line >> n;
            int k = 0;
            while (k < 4 && line >> v[k]) ++k;
            if (k == 1) v[1] = v[2] = v[3] = v[0];
            for (auto& pu : properties_)
                if (pu.name == n) pu.fallback = {v[0], v[1], v[2], v[3]};
            pos = end == std::string::npos ? source_.size() : end;
        }
    }
    glUseProgram(program_);
    return true;
}

// Uniform values are remembered per location: tiles sharing a material differ in one or
// two properties, and every skipped upload saves the software rasteriser constant work.
void Shader::Upload(int loc, int n, const float* v) {
    if (loc < 0) return;
    auto& c = cache_[loc];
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
    if (loc < 0) return;
    auto& c = cache_[loc];
    if (c.count == -1 && c.i == value) return;
    c.count = -1;
    c.i = value;
    glUniform1i(loc, value);
}

int Shader::UniformLocation(const std::string& n) {
    if (auto it = uniforms_.find(n); it != uniforms_.end()) return it->second.location;
    return -1;
}

void Shader::SetMatrix(const std::string& n, const Matrix4x4& m) {
    if (auto it = uniforms_.find(n); it != uniforms_.end()) Upload(it->second.location, 16, m.m);
}

void Shader::SetVec4(const std::string& n, Vector4 v) {
    auto it = uniforms_.find(n);
    if (it == uniforms_.end()) return;
    if (it->second.type == GL_FLOAT_VEC3)
        Upload(it->second.location, 3, &v.x);
    else if (it->second.type == GL_FLOAT_VEC4)
        Upload(it->second.location, 4, &v.x);
}

void Shader::SetFloat(const std::string& n, float v) {
    auto it = uniforms_.find(n);
    if (it == uniforms_.end()) return;
    if (it->second.type == GL_FLOAT)
        Upload(it->second.location, 1, &v);
    else if (it->second.type == GL_INT)
        UploadInt(it->second.location, static_cast<int>(v));
}

void Shader::ApplyProperty(const PropertyUniform& u, const MaterialValue* value, int& unit) {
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
            glActiveTexture(GL_TEXTURE0);
            break;
        default:
            break;
    }
}

bool Shader::SetProperty(const std::string& n, const MaterialValue& value, int& unit) {
    auto it = uniforms_.find(n);
    if (it == uniforms_.end()) return true;
    const GLint loc = it->second.location;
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
    switch (it->second.type) {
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
            if (it->second.type == GL_FLOAT_VEC2)
                Upload(loc, 2, &v.x);
            else if (it->second.type == GL_FLOAT_VEC3)
                Upload(loc, 3, &v.x);
            else
                Upload(loc, 4, &v.x);
            return true;
        }
        case GL_SAMPLER_2D: {
            auto* t = std::get_if<std::shared_ptr<Texture>>(&value);
            if (!t || !*t) return false;
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
            (*t)->Bind();
            UploadInt(loc, unit);
            ++unit;
            glActiveTexture(GL_TEXTURE0);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace engine
