#pragma once
// A CPU particle system: emission over time and in bursts, a start lifetime / speed / size /
// rotation / colour per particle, gravity, colour and size over the particle's life, and
// play / stop / clear / restart (optionally for the systems below it too). Particles are
// drawn as camera-facing quads with the system's material (the additive "Shaders/Particle"
// by default). Each system draws its random numbers from its own generator, seeded from the
// order systems are made in, so effects never disturb the game's seeded random sequence
// and headless runs stay repeatable.
//
// Template keys: "duration", "loop", "playOnAwake", "lifetime", "speed", "size",
// "rotation" (a number or [min, max]), "color", "color2" (random between the two),
// "gravity", "maxParticles", "worldSpace", "simulationSpeed", "rate", "bursts"
// ([[time, count], ...]), "shape" (point, sphere, hemisphere, cone, box, circle), "radius",
// "angle", "boxSize", "colorOverLifetime" (["#FFF", "#FFF0"] or [[t, colour], ...]),
// "sizeOverLifetime" ([start, end]), "rotationSpeed", "additive" (default true),
// "material", "drawnByCanvas", "sortingOrder".
#include <memory>
#include <random>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/BaseRenderer.h"
#include "engine/render/Mesh.h"

namespace engine {

struct MinMaxFloat {
    float min = 0, max = 0;
    MinMaxFloat() = default;
    MinMaxFloat(float v) : min(v), max(v) {}
    MinMaxFloat(float a, float b) : min(a), max(b) {}
};

struct GradientKey {
    float time;  // 0..1
    Color color;
};

// Colour keys over 0..1, linearly interpolated; empty means white.
class Gradient {
public:
    std::vector<GradientKey> keys;
    Color Evaluate(float t) const;
    static Gradient TwoColors(Color a, Color b) { return Gradient{{{0, a}, {1, b}}}; }
};

enum class ParticleShape : int { Point = 0, Sphere = 1, Hemisphere = 2, Cone = 3, Box = 4, Circle = 5 };

struct ParticleBurst {
    float time = 0;
    int count = 10;
};

class ParticleSystem : public BaseRenderer {
public:
    ParticleSystem();
    const char* TypeName() const override { return "ParticleSystem"; }

    // Main module.
    float duration = 5;
    bool loop = true;
    bool playOnAwake = true;
    MinMaxFloat startLifetime{5};
    MinMaxFloat startSpeed{5};
    MinMaxFloat startSize{1};
    MinMaxFloat startRotation{0};  // degrees about the view axis
    Color startColor = Color::White();
    // With randomColor the start colour is a random mix of startColor and startColor2.
    bool randomColor = false;
    Color startColor2 = Color::White();
    float gravityModifier = 0;
    int maxParticles = 1000;
    bool worldSpace = false;  // simulate in world space (particles stay behind when it moves)
    float simulationSpeed = 1;
    // Emission.
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;
    // Shape.
    ParticleShape shape = ParticleShape::Cone;
    float radius = 1;
    float angle = 25;  // cone half-angle, degrees
    Vector3 boxSize{1, 1, 1};
    // Over lifetime.
    bool useColorOverLifetime = false;
    Gradient colorOverLifetime;
    float sizeOverLifetimeStart = 1, sizeOverLifetimeEnd = 1;
    float rotationSpeed = 0;  // degrees per second

    struct Particle {
        Vector3 position, velocity;
        float age, lifetime, size, rotation;
        Color color;
    };

    void Play(bool withChildren = true);
    // Stops emitting; living particles finish their lives unless `clear`.
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    // Clear, rewind and play.
    void Restart(bool withChildren = true);
    void Emit(int count);
    // Advances the simulation by dt seconds (the frame update calls it with deltaTime).
    void Simulate(float dt);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    // Emitting or with particles left (this system and, optionally, those below it).
    bool HasLiveParticles(bool withChildren = true) const;
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    float time() const { return time_; }

    void Start() override;
    void Update() override;
    void CollectDraws(const Vector3& cameraPosition, const Matrix4x4& view, std::vector<DrawItem>& out) override;

    static std::shared_ptr<Material> DefaultMaterial(bool additive);
    // The fraction of a soft dot's half-size inside which it still changes an 8-bit pixel, for a
    // particle of this colour under this _TintColor (0: nothing shows; 1: the whole dot).
    static float SoftDotVisibleRadius(const Color& colour, const Color& tint, bool additive);
    static void RegisterComponent();

private:
    std::vector<ParticleSystem*> Family(bool withChildren);
    void SpawnOne();
    float Range(const MinMaxFloat& r);
    float Unit();

    std::vector<Particle> particles_;
    std::minstd_rand rng_;
    float time_ = 0, emitAccum_ = 0;
    bool playing_ = false, emitting_ = false, started_ = false;
    size_t nextBurst_ = 0;
    Mesh mesh_;
};

}  // namespace engine
