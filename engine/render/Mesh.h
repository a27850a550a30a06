#pragma once
// Triangle meshes: positions, normals, texture coordinates, vertex colours and 32-bit
// indices, kept on the CPU and uploaded to GL on first draw (again after a change or a new
// context). Procedural builders make the shapes the game is made of: boxes, rounded boxes,
// spheres, planes, quads and ribbons (quad strips along a path).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct MeshVertex {
    Vector3 position;
    Vector3 normal{0, 1, 0};
    Vector2 uv;
    Color color = Color::White();
};

class Mesh {
public:
    Mesh() = default;
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::string name;
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;

    // Call after changing vertices or indices: the GPU copy is refreshed at the next draw.
    void MarkChanged() {
        dirty_ = true;
        boundsValid_ = false;
    }
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
    // Axis-aligned bounds in mesh space.
    void Bounds(Vector3& min, Vector3& max) const;
    // A sphere around the vertices in mesh space (cached until MarkChanged).
    void BoundingSphere(Vector3& centre, float& radius) const;
    // Recomputes smooth normals from the triangles.
    void RecalculateNormals();

    // Centred on the origin.
    static std::shared_ptr<Mesh> Box(Vector3 size = Vector3::One());
    // A box whose edges are rounded with `radius` (clamped to half the smallest side),
    // `segments` steps per quarter circle.
    static std::shared_ptr<Mesh> RoundedBox(Vector3 size, float radius, int segments = 4);
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int slices = 24, int stacks = 16);
    // In the XZ plane facing +y, `subdivisions` cells per side.
    static std::shared_ptr<Mesh> Plane(Vector2 size = {10, 10}, int subdivisions = 1);
    // In the XY plane facing -z (towards a camera looking along +z).
    static std::shared_ptr<Mesh> Quad(Vector2 size = {1, 1});
    // A strip through `points` with per-point widths and colours, each pair of vertices
    // spread along `side[i]` (unit vectors) by width / 2. u runs 0..1 along the strip.
    static std::shared_ptr<Mesh> Ribbon(const std::vector<Vector3>& points, const std::vector<Vector3>& side,
                                        const std::vector<float>& widths, const std::vector<Color>& colors);
    // Rebuilds `mesh` in place as a ribbon (trails reuse one mesh).
    static void BuildRibbon(Mesh& mesh, const std::vector<Vector3>& points, const std::vector<Vector3>& side,
                            const std::vector<float>& widths, const std::vector<Color>& colors);

    // Render module: binds the vertex array, uploading if needed. Needs a context.
    void Bind() const;

private:
    mutable unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    mutable int generation_ = 0;
    mutable bool dirty_ = true;
    mutable size_t uploadedVertices_ = 0, uploadedIndices_ = 0;
    mutable bool boundsValid_ = false;
    mutable Vector3 centre_;
    mutable float radius_ = 0;
};

}  // namespace engine
