#include "engine/render/Shader.h"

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
            std::istringstream line(source_.substr(pos + 11, end == std::string::npos ? std::string::npos : end - pos - 11));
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

int Shader::UniformLocation(const std::string& n) {
    if (auto it = uniforms_.find(n); it != uniforms_.end()) return it->second.location;
    return -1;
}

void Shader::SetMatrix(const std::string& n, const Matrix4x4& m) {
    if (auto it = uniforms_.find(n); it != uniforms_.end()) glUniformMatrix4fv(it->second.location, 1, GL_FALSE, m.m);
}

void Shader::SetVec4(const std::string& n, Vector4 v) {
    auto it = uniforms_.find(n);
    if (it == uniforms_.end()) return;
    if (it->second.type == GL_FLOAT_VEC3) glUniform3f(it->second.location, v.x, v.y, v.z);
    else if (it->second.type == GL_FLOAT_VEC4) glUniform4f(it->second.location, v.x, v.y, v.z, v.w);
}

void Shader::SetFloat(const std::string& n, float v) {
    auto it = uniforms_.find(n);
    if (it == uniforms_.end()) return;
    if (it->second.type == GL_FLOAT) glUniform1f(it->second.location, v);
    else if (it->second.type == GL_INT) glUniform1i(it->second.location, static_cast<int>(v));
}

void Shader::ApplyProperty(const PropertyUniform& u, const MaterialValue* value, int& unit) {
    if (value && SetProperty(u.name, *value, unit)) return;
    const Vector4 f = u.fallback;
    switch (u.type) {
        case GL_FLOAT: glUniform1f(u.location, f.x); break;
        case GL_INT:
        case GL_BOOL: glUniform1i(u.location, static_cast<int>(f.x)); break;
        case GL_FLOAT_VEC2: glUniform2f(u.location, f.x, f.y); break;
        case GL_FLOAT_VEC3: glUniform3f(u.location, f.x, f.y, f.z); break;
        case GL_FLOAT_VEC4: glUniform4f(u.location, f.x, f.y, f.z, f.w); break;
        case GL_SAMPLER_2D:
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
            Texture::White()->Bind();
            glUniform1i(u.location, unit);
            ++unit;
            glActiveTexture(GL_TEXTURE0);
            break;
        default: break;
    }
}

bool Shader::SetProperty(const std::string& n, const MaterialValue& value, int& unit) {
    auto it = uniforms_.find(n);
    if (it == uniforms_.end()) return true;
    const GLint loc = it->second.location;
    auto asVec = [&](Vector4& out) {
        if (auto* v = std::get_if<Vector4>(&value)) out = *v;
        else if (auto* c = std::get_if<Color>(&value)) out = {c->r, c->g, c->b, c->a};
        else if (auto* f = std::get_if<float>(&value)) out = {*f, *f, *f, *f};
        else if (auto* i = std::get_if<int>(&value)) {
            const float f = static_cast<float>(*i);
            out = {f, f, f, f};
        }
        else return false;
        return true;
    };
    switch (it->second.type) {
        case GL_FLOAT:
            if (auto* f = std::get_if<float>(&value)) glUniform1f(loc, *f);
            else if (auto* i = std::get_if<int>(&value)) glUniform1f(loc, static_cast<float>(*i));
            else return false;
            return true;
        case GL_INT:
        case GL_BOOL:
            if (auto* i = std::get_if<int>(&value)) glUniform1i(loc, *i);
            else if (auto* f = std::get_if<float>(&value)) glUniform1i(loc, static_cast<int>(std::lround(*f)));
            else return false;
            return true;
        case GL_FLOAT_VEC2:
        case GL_FLOAT_VEC3:
        case GL_FLOAT_VEC4: {
            Vector4 v;
            if (!asVec(v)) return false;
            if (it->second.type == GL_FLOAT_VEC2) glUniform2f(loc, v.x, v.y);
            else if (it->second.type == GL_FLOAT_VEC3) glUniform3f(loc, v.x, v.y, v.z);
            else glUniform4f(loc, v.x, v.y, v.z, v.w);
            return true;
        }
        case GL_SAMPLER_2D: {
            auto* t = std::get_if<std::shared_ptr<Texture>>(&value);
            if (!t || !*t) return false;
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
            (*t)->Bind();
            glUniform1i(loc, unit);
            ++unit;
            glActiveTexture(GL_TEXTURE0);
            return true;
        }
        default: return false;
    }
}

}  // namespace engine
