/*
 * Simulates particles on the CPU and, when draws are collected, rebuilds them as one world-space
 * mesh of camera-facing shapes. Update passes the frame time to Simulate, which ages and moves the
 * living particles, removes the expired ones, then emits new ones through Emit and SpawnOne.
 * CollectDraws reads that state and writes the mesh without advancing time. Emission and life are
 * separate: emitting_ says whether new particles come by themselves, while playing_ also covers
 * the living ones left after emission ends. Play, Stop, Clear and Restart set these flags, for one
 * system or a family.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
unsigned nextSeed = 12345;
constexpr float kGravity = 9.81f;
}  // namespace

// Walks the keys in list order, so they must be in ascending time. Outside the keys the first or
// last colour holds. With keys at 0 and 0.7, t = 0.35 gives k = 0.5, an even mix.
Color Gradient::Evaluate(float t) const {
    if (keys.empty()) return Color::White();
    if (t <= keys.front().time) return keys.front().color;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].time) {
            const float span = keys[i].time - keys[i - 1].time;
            // Two keys at almost the same time make a hard step: k = 1 takes the later colour
            // instead of dividing by nearly zero.
            const float k = span > 1e-6f ? (t - keys[i - 1].time) / span : 1.0f;
            return Color::Lerp(keys[i - 1].color, keys[i].color, k);
        }
    return keys.back().color;
}

ParticleSystem::ParticleSystem() : rng_(nextSeed++) {
    wantsUpdate = true;
    SetSharedMaterial(DefaultMaterial(true));
}

// Makes each of the two materials on first use and hands the same object to later callers, so a
// change to it shows in every system that uses it.
std::shared_ptr<Material> ParticleSystem::DefaultMaterial(bool additive) {
    static std::shared_ptr<Material> add, alpha;
    auto& m = additive ? add : alpha;
    if (!m) {
        m = Material::Create("Shaders/Particle");
        m->name = additive ? "Particle (additive)" : "Particle (alpha)";
        m->blend = additive ? BlendMode::Additive : BlendMode::Alpha;
        m->renderQueue = RenderQueue::Transparent;
        m->zWrite = false;
        m->cull = CullMode::Off;
    }
    return m;
}

float ParticleSystem::Unit() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_); }
// A fixed value draws no random number, so turning one setting into a range shifts the random
// sequence for what is drawn after it.
float ParticleSystem::Range(const MinMaxFloat& r) { return r.min == r.max ? r.min : r.min + (r.max - r.min) * Unit(); }

std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren) {
    if (!withChildren) return {this};
    return gameObject()->GetComponentsInChildren<ParticleSystem>(true);
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* p : Family(withChildren)) {
        // A system that ran out holds its clock at duration, so it starts over; one that is still
        // emitting carries on from where it is.
        if (!p->emitting_ && p->time_ >= p->duration) p->time_ = 0;
        p->playing_ = p->emitting_ = true;
        // Start looks at this flag, so a Play, Stop or Restart made before it is not overridden by
        // playOnAwake.
        p->started_ = true;
    }
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    for (ParticleSystem* p : Family(withChildren)) {
        p->emitting_ = false;
        p->time_ = 0;
        p->nextBurst_ = 0;
        p->emitAccum_ = 0;
        if (clear) p->particles_.clear();
        p->playing_ = !p->particles_.empty();
        p->started_ = true;
    }
}

void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* p : Family(withChildren)) {
        p->particles_.clear();
        if (!p->emitting_) p->playing_ = false;
    }
}

void ParticleSystem::Restart(bool withChildren) {
    for (ParticleSystem* p : Family(withChildren)) {
        p->particles_.clear();
        p->time_ = 0;
        p->nextBurst_ = 0;
        p->emitAccum_ = 0;
        p->playing_ = p->emitting_ = true;
        p->started_ = true;
    }
}

bool ParticleSystem::HasLiveParticles(bool withChildren) const {
    auto* self = const_cast<ParticleSystem*>(this);
    for (ParticleSystem* p : self->Family(withChildren))
        if (p->emitting_ || !p->particles_.empty()) return true;
    return false;
}

// Particles over maxParticles are dropped, not kept for later. This works on a stopped system as
// well, because Simulate moves living particles whether or not emitting_ is set.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) SpawnOne();
    if (count > 0) playing_ = true;
}

// Picks a position and a unit direction in the object's own space from the shape, then draws
// lifetime, size, rotation, colour and speed. The order of the random draws decides what a seed
// produces, so reordering them changes repeatable runs.
void ParticleSystem::SpawnOne() {
    Vector3 pos{}, dir{0, 0, 1};
    auto randomUnit = [&] {
        // A uniform height and a uniform angle give directions spread evenly over the sphere. The
        // max keeps rounding from putting a negative number under the root.
        const float z = Unit() * 2 - 1, a = Unit() * 6.2831853f, r = std::sqrt(std::max(0.0f, 1 - z * z));
        return Vector3{r * std::cos(a), r * std::sin(a), z};
    };
    switch (shape) {
        case ParticleShape::Point:
            dir = randomUnit();
            break;
        case ParticleShape::Sphere:
            dir = randomUnit();
            // The cube root spreads points evenly through the volume: half the radius encloses an
            // eighth of it, and a draw of 0.125 lands exactly there.
            pos = dir * (radius * std::cbrt(Unit()));
            break;
        case ParticleShape::Hemisphere:
            dir = randomUnit();
            if (dir.z < 0) dir.z = -dir.z;
            pos = dir * (radius * std::cbrt(Unit()));
            break;
        case ParticleShape::Cone: {
            // Out of a disc of `radius` in the XY plane, spreading by up to `angle` along +z.
            const float a = Unit() * 6.2831853f, r = radius * std::sqrt(Unit());
            pos = {r * std::cos(a), r * std::sin(a), 0};
            // The tilt grows with the distance from the axis: with angle 25 a particle from the
            // rim leaves at 25 degrees, and one from the centre goes straight along +z. At radius
            // 0 there is no distance to go by, so a random draw sets the tilt.
            const float spread = std::tan(angle * Deg2Rad) * (radius > 0 ? r / radius : Unit());
            dir = Vector3{std::cos(a) * spread, std::sin(a) * spread, 1}.Normalized();
            break;
        }
        case ParticleShape::Box:
            pos = {(Unit() - 0.5f) * boxSize.x, (Unit() - 0.5f) * boxSize.y, (Unit() - 0.5f) * boxSize.z};
            dir = {0, 0, 1};
            break;
        case ParticleShape::Circle: {
            const float a = Unit() * 6.2831853f, r = radius * std::sqrt(Unit());
            pos = {r * std::cos(a), r * std::sin(a), 0};
            dir = Vector3{std::cos(a), std::sin(a), 0};
            break;
        }
    }
    Particle p{};
    // The floor keeps the division by lifetime in CollectDraws away from zero.
    p.lifetime = std::max(0.001f, Range(startLifetime));
    p.age = 0;
    p.size = Range(startSize);
    p.rotation = Range(startRotation);
    p.color = randomColor ? Color::Lerp(startColor, startColor2, Unit()) : startColor;
    const float speed = Range(startSpeed);
    // World-space particles are converted once, here, so moving the object later leaves them
    // behind. Local ones are converted at each draw and follow it.
    if (worldSpace) {
        p.position = transform()->TransformPoint(pos);
        p.velocity = transform()->TransformDirection(dir) * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    particles_.push_back(p);
}

void ParticleSystem::Start() {
    if (playOnAwake && !started_) Play(false);
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::Simulate(float dt) {
    dt *= simulationSpeed;
    if (dt <= 0) return;
    // Age and move what lives.
    Vector3 g{0, -kGravity * gravityModifier, 0};
    // Gravity points down in the world, but local particles move along the object's own axes, so
    // it is turned into those.
    if (!worldSpace && gravityModifier != 0) g = transform()->rotation().Inverse() * g;
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        p.rotation += rotationSpeed * dt;
    }
    // Removing before emitting frees room under maxParticles for this step's newcomers, which then
    // start at age 0 where they were spawned.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (emitting_) {
        const float before = time_;
        time_ += dt;
        // Bursts whose time was crossed; a looping system fires them again each cycle.
        auto fireBursts = [&](float from, float to) {
            // The start is included and the end is not, so a burst on the border of two steps
            // fires once.
            for (const auto& b : bursts)
                if (b.time >= from && b.time < to) Emit(b.count);
        };
        if (time_ >= duration) {
            // The margin lets a burst placed exactly at a duration of 5 fire, although the end is
            // excluded.
            fireBursts(before, duration + 1e-6f);
            if (loop && duration > 0) {
                while (time_ >= duration) time_ -= duration;
                // This is the part of the step after the wrap: going from 4.9 to 5.1 with duration
                // 5 leaves 0.1, so bursts from 0 up to 0.1 fire too.
                fireBursts(0, time_);
            } else {
                // Holding the clock here is what lets Play recognise a finished system. The rate
                // emission below still runs for this last step.
                time_ = duration;
                emitting_ = false;
            }
        } else {
            fireBursts(before == 0 ? -1e-6f : before, time_);
        }
        // The fraction is carried over: at rate 10 and 60 frames a second each frame adds about
        // 0.167, so a particle appears about every sixth frame instead of never.
        emitAccum_ += rateOverTime * dt;
        const int n = static_cast<int>(emitAccum_);
        emitAccum_ -= static_cast<float>(n);
        Emit(n);
    }
    playing_ = emitting_ || !particles_.empty();
}

float ParticleSystem::SoftDotVisibleRadius(const Color& colour, const Color& tint, bool additive) {
    // The shader writes rgb = 2 tint c and alpha = 2 tint.a c.a s(d), with s the smoothstep of
    // 1 - d (d the distance from the centre, 1 at the quad's edge), each clamped to [0, 1].
    // Additive blending adds rgb * alpha; alpha blending moves a pixel by at most alpha. Where
    // that is under half a step of an 8-bit channel the pixel rounds to what it was.
    constexpr float kHalfStep = 0.5f / 255.0f;
    const float peakAlpha = std::clamp(2 * tint.a * colour.a, 0.0f, 1.0f);
    float peak = peakAlpha;
    if (additive)
        peak *= std::clamp(std::max({2 * tint.r * colour.r, 2 * tint.g * colour.g, 2 * tint.b * colour.b}), 0.0f, 1.0f);
    if (peak <= kHalfStep) return 0;
    const float s = kHalfStep / peak;  // the falloff value below which nothing shows, in (0, 1)
    // Inverse of s = a^2 (3 - 2a) on [0, 1].
    const float a = 0.5f - std::sin(std::asin(1 - 2 * s) / 3);
    return std::clamp(1 - a, 0.0f, 1.0f);
}

void ParticleSystem::CollectDraws(const Vector3&, const Matrix4x4& view, std::vector<DrawItem>& out) {
    // mesh_ is reused for each call, so the item pushed by one call must be drawn before the next
    // call rewrites it.
    mesh_.vertices.clear();
    mesh_.indices.clear();
    if (particles_.empty()) return;
    // Camera-facing quads: the view's right and up axes in world space.
    const Vector3 right{view(0, 0), view(0, 1), view(0, 2)};
    const Vector3 up{view(1, 0), view(1, 1), view(1, 2)};
    const Matrix4x4& local = transform()->localToWorldMatrix();
    // Only the x scale is used, so a particle stays square under an uneven scale.
    const float scale = worldSpace ? 1.0f : transform()->lossyScale().x;
    // A round soft dot leaves the quad's corners fully transparent; under alpha or additive
    // blending they change nothing, so the dot is drawn as the octagon around its circle
    // (the corners cut at 0.293 of a side): 17 % fewer pixels for the rasteriser to blend,
    // the big glows of the scenery above all, and the same picture. A faint dot's rim adds
    // less than half a step of an 8-bit colour, so the octagon is shrunk further, to the
    // circle where the dot still shows (see SoftDotVisibleRadius).
    const Material* mat = sharedMaterial().get();
    // A texture, another blend mode or a switched-off dot may show in the corners, and those cases
    // take the full quad further down.
    const bool round = mat && (mat->blend == BlendMode::Alpha || mat->blend == BlendMode::Additive) &&
                       mat->GetFloat("_UseTexture", 0) < 0.5f && mat->GetFloat("_SoftDot", 1) > 0.5f &&
                       !mat->GetTexture("_MainTex");
    const Color tint = round ? mat->GetColor("_TintColor", Color(0.5f, 0.5f, 0.5f, 1)) : Color::White();
    constexpr float k = 0.29289322f;  // 1 - 1/sqrt(2)
    static constexpr Vector2 kOctagon[8] = {{k, 1},     {0, 1 - k}, {0, k},     {k, 0},
                                            {1 - k, 0}, {1, k},     {1, 1 - k}, {1 - k, 1}};
    for (const auto& p : particles_) {
        const float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        Color c = p.color;
        if (useColorOverLifetime) c = c * colorOverLifetime.Evaluate(life);
        const float size =
            p.size * scale * Mathf::LerpUnclamped(sizeOverLifetimeStart, sizeOverLifetimeEnd, life) * 0.5f;
        const Vector3 centre = worldSpace ? p.position : local.MultiplyPoint3x4(p.position);
        const float a = p.rotation * Deg2Rad, cs = std::cos(a), sn = std::sin(a);
        // Turns both axes by the particle's rotation: at 90 degrees rx points along up and ry
        // against right. size is already halved, so they reach from the centre to the edges.
        const Vector3 rx = (right * cs + up * sn) * size, ry = (up * cs - right * sn) * size;
        const auto base = static_cast<std::uint32_t>(mesh_.vertices.size());
        if (round) {
            // A dot that writes depth hides what is drawn behind it later even where it adds
            // nothing, so only the octagon around the whole dot keeps that picture.
            const float r = mat->zWrite ? 1.0f : SoftDotVisibleRadius(c, tint, mat->blend == BlendMode::Additive);
            if (r <= 0) continue;  // too faint to change a single pixel
            // uv (0, 1) is the corner at -rx - ry, (1, 0) the one at +rx +ry, as on the quad;
            // the octagon scaled by r about the centre keeps each point's uv, so its shading.
            for (const Vector2& o : kOctagon) {
                const Vector2 uv{0.5f + (o.x - 0.5f) * r, 0.5f + (o.y - 0.5f) * r};
                mesh_.vertices.push_back({centre + rx * (2 * uv.x - 1) + ry * (1 - 2 * uv.y), {0, 0, -1}, uv, c});
            }
            for (std::uint32_t i = 1; i + 1 < 8; ++i)
                mesh_.indices.insert(mesh_.indices.end(), {base, base + i, base + i + 1});
            continue;
        }
        mesh_.vertices.push_back({centre - rx - ry, {0, 0, -1}, {0, 1}, c});
        mesh_.vertices.push_back({centre - rx + ry, {0, 0, -1}, {0, 0}, c});
        mesh_.vertices.push_back({centre + rx + ry, {0, 0, -1}, {1, 0}, c});
        mesh_.vertices.push_back({centre + rx - ry, {0, 0, -1}, {1, 1}, c});
        mesh_.indices.insert(mesh_.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    if (mesh_.indices.empty()) return;  // every particle too faint to show
    // The vertices were rewritten in place, and the GPU copy is refreshed only after this call.
    mesh_.MarkChanged();
    if (sharedMaterial()) out.push_back({&mesh_, Matrix4x4::Identity(), sharedMaterial().get(), 0});
}

namespace {
// An absent key leaves out at its default and counts as success; a value of the wrong form leaves
// it unchanged too, but is reported.
bool ReadMinMax(TemplateProps& p, std::string_view key, MinMaxFloat& out) {
    if (!p.Has(key)) return true;
    const nlohmann::json* v = p.Raw(key);
    if (v->is_number()) {
        out = MinMaxFloat(v->get<float>());
        return true;
    }
    if (v->is_array() && v->size() == 2 && (*v)[0].is_number() && (*v)[1].is_number()) {
        out = MinMaxFloat((*v)[0].get<float>(), (*v)[1].get<float>());
        return true;
    }
    p.Fail("'" + std::string(key) + "' must be a number or [min, max]");
    return false;
}
}  // namespace

void ParticleSystem::RegisterComponent() {
    ComponentRegistry::Register("ParticleSystem", [](GameObject& go, TemplateProps& p) -> Component* {
        auto* s = go.AddComponent<ParticleSystem>();
        s->duration = p.Float("duration", s->duration);
        s->loop = p.Bool("loop", s->loop);
        s->playOnAwake = p.Bool("playOnAwake", s->playOnAwake);
        ReadMinMax(p, "lifetime", s->startLifetime);
        ReadMinMax(p, "speed", s->startSpeed);
        ReadMinMax(p, "size", s->startSize);
        ReadMinMax(p, "rotation", s->startRotation);
        s->startColor = p.Colour("color", s->startColor);
        if (p.Has("color2")) {
            s->randomColor = true;
            s->startColor2 = p.Colour("color2", s->startColor2);
        }
        s->gravityModifier = p.Float("gravity", s->gravityModifier);
        s->maxParticles = p.Int("maxParticles", s->maxParticles);
        s->worldSpace = p.Bool("worldSpace", s->worldSpace);
        s->simulationSpeed = p.Float("simulationSpeed", s->simulationSpeed);
        s->rateOverTime = p.Float("rate", s->rateOverTime);
        s->rotationSpeed = p.Float("rotationSpeed", s->rotationSpeed);
        if (const nlohmann::json* b = p.Raw("bursts")) {
            if (!b->is_array())
                p.Fail("'bursts' must be a list of [time, count]");
            else
                for (const auto& e : *b) {
                    // The count must be written as an integer: [0.5, 10] passes, [0.5, 10.0] does
                    // not. Entries before a bad one stay in the list.
                    if (!e.is_array() || e.size() != 2 || !e[0].is_number() || !e[1].is_number_integer()) {
                        p.Fail("'bursts' must be a list of [time, count]");
                        break;
                    }
                    s->bursts.push_back({e[0].get<float>(), e[1].get<int>()});
                }
        }
        if (p.Has("shape")) {
            const std::string sh = p.String("shape");
            static const struct {
                const char* n;
                ParticleShape s;
            } shapes[] = {{"point", ParticleShape::Point},
                          {"sphere", ParticleShape::Sphere},
                          {"hemisphere", ParticleShape::Hemisphere},
                          {"cone", ParticleShape::Cone},
                          {"box", ParticleShape::Box},
                          {"circle", ParticleShape::Circle}};
            bool found = false;
            for (const auto& e : shapes)
                if (sh == e.n) {
                    s->shape = e.s;
                    found = true;
                }
            if (!found) p.Fail("'shape' must be point, sphere, hemisphere, cone, box or circle");
        }
        s->radius = p.Float("radius", s->radius);
        s->angle = p.Float("angle", s->angle);
        s->boxSize = p.Vec3("boxSize", s->boxSize);
        if (const nlohmann::json* g = p.Raw("colorOverLifetime")) {
            // ["#FFFFFF", "#FFFFFF00"] spread evenly, or [[0, "#FFF"], [0.7, ...], ...]
            if (!g->is_array() || g->empty()) {
                p.Fail("'colorOverLifetime' must be a list of colours or of [time, colour]");
            } else {
                s->useColorOverLifetime = true;
                const size_t n = g->size();
                for (size_t i = 0; i < n; ++i) {
                    const auto& e = (*g)[i];
                    // Three colours land at 0, 0.5 and 1. A single one gets 0, which avoids
                    // dividing by zero.
                    float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
                    const nlohmann::json* cj = &e;
                    if (e.is_array() && e.size() == 2 && e[0].is_number()) {
                        t = e[0].get<float>();
                        cj = &e[1];
                    }
                    Color c;
                    if (!cj->is_string() || !Color::TryParseHtml(cj->get<std::string>().c_str(), c)) {
                        p.Fail("'colorOverLifetime' colours are \"#RRGGBB[AA]\"");
                        break;
                    }
                    // Keys are stored in list order without sorting, so [time, colour] pairs must
                    // be listed in ascending time for Evaluate.
                    s->colorOverLifetime.keys.push_back({t, c});
                }
            }
        }
        if (p.Has("sizeOverLifetime")) {
            const Vector2 v = p.Vec2("sizeOverLifetime", {1, 1});
            s->sizeOverLifetimeStart = v.x;
            s->sizeOverLifetimeEnd = v.y;
        }
        // Chooses between the two default materials only; a material given in the template keeps
        // its own blend mode.
        const bool additive = p.Bool("additive", true);
        if (p.Has("material"))
            s->SetSharedMaterial(MaterialFromTemplate(p, "material", "Shaders/Particle"));
        else
            s->SetSharedMaterial(DefaultMaterial(additive));
        s->drawnByCanvas = p.Bool("drawnByCanvas", false);
        s->sortingOrder = p.Int("sortingOrder", 0);
        return s;
    });
}

}  // namespace engine
