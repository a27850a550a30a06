/*
 * Builds triangle meshes in memory and keeps a GPU copy of them. The shape builders only fill
 * vertices and indices; nothing reaches GL until Bind, which creates the buffers for the current
 * context and uploads while dirty_ is set. Edits made after an upload reach the GPU only once
 * dirty_ is set again, as RecalculateNormals does. BoundingSphere caches its result behind a
 * separate flag, boundsValid_.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/render/GL.h"

namespace engine {

Mesh::~Mesh() {
    // Object names belong to the context that made them. After a context change the same numbers
    // may name another mesh's buffers, so they are deleted only while the generation still
    // matches.
    if (vao_ && generation_ == gl::ContextGeneration()) {
        const GLuint b[2] = {vbo_, ibo_};
        glDeleteBuffers(2, b);
        const GLuint v = vao_;
        glDeleteVertexArrays(1, &v);
    }
}

void Mesh::Bounds(Vector3& mn, Vector3& mx) const {
    if (vertices.empty()) {
        mn = mx = {};
        return;
    }
    // Seeded from a real vertex rather than zero, which would stretch the box to the origin for a
    // mesh lying far from it.
    mn = mx = vertices[0].position;
    for (const auto& v : vertices) {
        mn = {std::min(mn.x, v.position.x), std::min(mn.y, v.position.y), std::min(mn.z, v.position.z)};
        mx = {std::max(mx.x, v.position.x), std::max(mx.y, v.position.y), std::max(mx.z, v.position.z)};
    }
}

void Mesh::BoundingSphere(Vector3& c, float& r) const {
    if (!boundsValid_) {
        Vector3 mn, mx;
        Bounds(mn, mx);
        // The centre is the middle of the bounding box, so the sphere holds all vertices but is
        // not always the smallest that does. A 2 x 2 x 2 box gives radius sqrt(3), about 1.73.
        centre_ = (mn + mx) * 0.5f;
        radius_ = 0;
        for (const auto& v : vertices) radius_ = std::max(radius_, Vector3::Distance(v.position, centre_));
        boundsValid_ = true;
    }
    c = centre_;
    r = radius_;
}

void Mesh::RecalculateNormals() {
    for (auto& v : vertices) v.normal = {};
    // Indices must lie within vertices; one or two left over after the last full triangle are
    // ignored.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        auto& a = vertices[indices[i]];
        auto& b = vertices[indices[i + 1]];
        auto& c = vertices[indices[i + 2]];
        // Clockwise triangles face the viewer in our left-handed space.
        const Vector3 n = Vector3::Cross(b.position - a.position, c.position - a.position);
        // The cross product is added at full length, twice the triangle's area, so large triangles
        // weigh more in a shared vertex's normal. Vertices duplicated per face, as in Box, keep
        // flat shading.
        a.normal += n;
        b.normal += n;
        c.normal += n;
    }
    for (auto& v : vertices) v.normal = v.normal.Normalized();
    dirty_ = true;
}

namespace {
// Adds a quad a-b-c-d (clockwise seen from outside, the front face in a left-handed,
// y-up space with GL's default counter-clockwise front after the z flip of the projection).
void Face(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
    // Taken before the pushes so the indices point at this quad's own corners: the second quad of
    // a mesh has base 4 and triangles 4 5 6 and 4 6 7.
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({a, n, {0, 1}, Color::White()});
    m.vertices.push_back({b, n, {0, 0}, Color::White()});
    m.vertices.push_back({c, n, {1, 0}, Color::White()});
    m.vertices.push_back({d, n, {1, 1}, Color::White()});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}
}  // namespace

// Each face has its own four corners, 24 vertices and 36 indices in all, because a corner shared
// by three faces could hold only one normal.
std::shared_ptr<Mesh> Mesh::Box(Vector3 s) {
    auto m = std::make_shared<Mesh>();
    m->name = "Box";
    const float x = s.x / 2, y = s.y / 2, z = s.z / 2;
    // Each face: bottom-left, top-left, top-right, bottom-right seen from outside.
    Face(*m, {-x, -y, -z}, {-x, y, -z}, {x, y, -z}, {x, -y, -z}, {0, 0, -1});  // front (-z)
    Face(*m, {x, -y, z}, {x, y, z}, {-x, y, z}, {-x, -y, z}, {0, 0, 1});       // back (+z)
    Face(*m, {-x, -y, z}, {-x, y, z}, {-x, y, -z}, {-x, -y, -z}, {-1, 0, 0});  // left
    Face(*m, {x, -y, -z}, {x, y, -z}, {x, y, z}, {x, -y, z}, {1, 0, 0});       // right
    Face(*m, {-x, y, -z}, {-x, y, z}, {x, y, z}, {x, y, -z}, {0, 1, 0});       // top
    Face(*m, {-x, -y, z}, {-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {0, -1, 0});  // bottom
    return m;
}

std::shared_ptr<Mesh> Mesh::RoundedBox(Vector3 s, float radius, int segments) {
    const Vector3 h = s * 0.5f;
    // A radius above the smallest half-size would make inner negative and give std::clamp a low
    // bound above its high one. For size (2, 2, 1), radius 0.8 becomes 0.5.
    const float r = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
    // With almost no radius, a grid point and its nearest inner point coincide, leaving place no
    // direction to normalise.
    if (r <= 1e-5f) return Box(s);
    // The upper limit bounds the cost: 16 segments give 34 coordinates per axis, so 1156 vertices
    // per face and 6936 in all.
    segments = std::clamp(segments, 1, 16);
    auto m = std::make_shared<Mesh>();
    m->name = "RoundedBox";
    // Grid coordinates along one axis: dense in the two rounded bands, one cell across
    // the flat middle.
    auto coords = [&](float half) {
        std::vector<float> c;
        // For half 1, r 0.25 and 2 segments the list is -1, -0.875, -0.75, 0.75, 0.875, 1. When r
        // equals half, the two middle values meet at 0 and that cell has no width.
        for (int i = 0; i <= segments; ++i) c.push_back(-half + r * static_cast<float>(i) / segments);
        for (int i = 0; i <= segments; ++i) c.push_back(half - r + r * static_cast<float>(i) / segments);
        return c;
    };
    const std::vector<float> cx = coords(h.x), cy = coords(h.y), cz = coords(h.z);
    const Vector3 inner = h - Vector3{r, r, r};
    auto place = [&](Vector3 p) {
        // q is the nearest point of the inner box, and the vertex goes r away from it toward p.
        // Flat areas stay put, while edges and corners bend inward: with half 1 and r 0.25, corner
        // (1, 1, 1) has q at 0.75 and lands at about 0.894 on each axis.
        const Vector3 q{std::clamp(p.x, -inner.x, inner.x), std::clamp(p.y, -inner.y, inner.y),
                        std::clamp(p.z, -inner.z, inner.z)};
        const Vector3 n = (p - q).Normalized();
        return MeshVertex{q + n * r, n, {}, Color::White()};
    };
    // One face: axis `a` fixed at sign * half; u along axis `b`, v along axis `c`, wound
    // so the face is front-facing from outside.
    auto face = [&](int a, float sign, int b, int c, const std::vector<float>& ub, const std::vector<float>& vc) {
        const auto base = static_cast<std::uint32_t>(m->vertices.size());
        const int nu = static_cast<int>(ub.size()), nv = static_cast<int>(vc.size());
        for (int j = 0; j < nv; ++j)
            for (int i = 0; i < nu; ++i) {
                Vector3 p;
                p[a] = sign * h[a];
                p[b] = ub[static_cast<size_t>(i)];
                p[c] = vc[static_cast<size_t>(j)];
                MeshVertex v = place(p);
                // Texture coordinates follow the grid index, not distance. With 2 segments there
                // are five cells across, so the rounded bands take four fifths of the texture and
                // the flat middle one fifth.
                v.uv = {static_cast<float>(i) / (nu - 1), 1 - static_cast<float>(j) / (nv - 1)};
                m->vertices.push_back(v);
            }
        for (int j = 0; j + 1 < nv; ++j)
            for (int i = 0; i + 1 < nu; ++i) {
                const std::uint32_t p00 = base + static_cast<std::uint32_t>(j * nu + i), p10 = p00 + 1;
                const std::uint32_t p01 = p00 + static_cast<std::uint32_t>(nu), p11 = p01 + 1;
                m->indices.insert(m->indices.end(), {p00, p01, p11, p00, p11, p10});
            }
    };
    // Reversing one axis mirrors the grid and so flips its winding, which the back, left and
    // bottom faces need to face outward.
    auto rev = [](std::vector<float> v) {
        std::reverse(v.begin(), v.end());
        return v;
    };
    // Neighbouring faces repeat the vertices of their common edge. place depends on the point
    // alone, so both copies get matching normals and the shading runs on across the edge.
    face(2, -1, 0, 1, cx, cy);       // front (-z): u = x, v = y
    face(2, 1, 0, 1, rev(cx), cy);   // back (+z)
    face(0, -1, 2, 1, rev(cz), cy);  // left (-x)
    face(0, 1, 2, 1, cz, cy);        // right (+x)
    face(1, 1, 0, 2, cx, cz);        // top (+y)
    face(1, -1, 0, 2, cx, rev(cz));  // bottom (-y)
    return m;
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int slices, int stacks) {
    slices = std::max(3, slices);
    stacks = std::max(2, stacks);
    auto m = std::make_shared<Mesh>();
    m->name = "Sphere";
    for (int j = 0; j <= stacks; ++j) {
        const float v = static_cast<float>(j) / stacks;
        const float phi = v * 3.14159265f;  // from the top pole down
        // The column at i = slices repeats the position of column 0 with u = 1 instead of 0.
        // Sharing one column would squeeze the whole texture backwards into the last slice.
        for (int i = 0; i <= slices; ++i) {
            const float u = static_cast<float>(i) / slices;
            const float th = u * 6.2831853f;
            const Vector3 n{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
            m->vertices.push_back({n * radius, n, {u, v}, Color::White()});
        }
    }
    const int row = slices + 1;
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            const auto a = static_cast<std::uint32_t>(j * row + i), b = a + 1;
            const auto c = static_cast<std::uint32_t>((j + 1) * row + i), d = c + 1;
            // In the first and last rows one edge of each cell collapses to the pole, so one of
            // its two triangles covers no area.
            m->indices.insert(m->indices.end(), {a, b, d, a, d, c});
        }
    return m;
}

std::shared_ptr<Mesh> Mesh::Plane(Vector2 size, int sub) {
    // At 256 cells a side there are 257 x 257 = 66049 vertices, more than 16-bit indices can
    // address.
    sub = std::clamp(sub, 1, 256);
    auto m = std::make_shared<Mesh>();
    m->name = "Plane";
    for (int j = 0; j <= sub; ++j)
        for (int i = 0; i <= sub; ++i) {
            const float u = static_cast<float>(i) / sub, v = static_cast<float>(j) / sub;
            m->vertices.push_back(
                {{(u - 0.5f) * size.x, 0, (v - 0.5f) * size.y}, {0, 1, 0}, {u, 1 - v}, Color::White()});
        }
    const int row = sub + 1;
    for (int j = 0; j < sub; ++j)
        for (int i = 0; i < sub; ++i) {
            const auto a = static_cast<std::uint32_t>(j * row + i), b = a + 1;
            const auto c = static_cast<std::uint32_t>((j + 1) * row + i), d = c + 1;
            // Row c lies further along +z, so a, c, d runs clockwise seen from above, in agreement
            // with the +y normal.
            m->indices.insert(m->indices.end(), {a, c, d, a, d, b});
        }
    return m;
}

std::shared_ptr<Mesh> Mesh::Quad(Vector2 s) {
    auto m = std::make_shared<Mesh>();
    m->name = "Quad";
    const float x = s.x / 2, y = s.y / 2;
    // Faces -z like the front of Box, and has no triangles for the other side.
    Face(*m, {-x, -y, 0}, {-x, y, 0}, {x, y, 0}, {x, -y, 0}, {0, 0, -1});
    return m;
}

void Mesh::BuildRibbon(Mesh& m, const std::vector<Vector3>& pts, const std::vector<Vector3>& side,
                       const std::vector<float>& widths, const std::vector<Color>& colors) {
    m.vertices.clear();
    m.indices.clear();
    const size_t n = pts.size();
    // Fewer than two points, or a shorter companion list, leaves the mesh empty. Needing two
    // points also keeps n - 1 from being zero in the division below.
    if (n >= 2 && side.size() >= n && widths.size() >= n && colors.size() >= n) {
        for (size_t i = 0; i < n; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(n - 1);
            // Half the width goes to each side of the point, so a unit side vector and width 0.2
            // give a strip reaching 0.1 either way.
            const Vector3 off = side[i] * (widths[i] * 0.5f);
            m.vertices.push_back({pts[i] - off, {0, 1, 0}, {u, 1}, colors[i]});
            m.vertices.push_back({pts[i] + off, {0, 1, 0}, {u, 0}, colors[i]});
        }
        for (size_t i = 0; i + 1 < n; ++i) {
            // Point i owns vertices 2i (minus side) and 2i + 1 (plus side). For i = 1 the
            // triangles are 2 3 5 and 2 5 4, joining points 1 and 2.
            const auto a = static_cast<std::uint32_t>(i * 2);
            m.indices.insert(m.indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
        }
    }
    m.MarkChanged();
}

std::shared_ptr<Mesh> Mesh::Ribbon(const std::vector<Vector3>& pts, const std::vector<Vector3>& side,
                                   const std::vector<float>& widths, const std::vector<Color>& colors) {
    auto m = std::make_shared<Mesh>();
    m->name = "Ribbon";
    BuildRibbon(*m, pts, side, widths, colors);
    return m;
}

void Mesh::Bind() const {
    const int gen = gl::ContextGeneration();
    if (gen == 0) return;
    // New names are made without deleting the old ones, which died with their context.
    if (generation_ != gen || !vao_) {
        GLuint b[2];
        glGenBuffers(2, b);
        vbo_ = b[0];
        ibo_ = b[1];
        GLuint v;
        glGenVertexArrays(1, &v);
        vao_ = v;
        generation_ = gen;
        dirty_ = true;
        // Fresh buffers have no storage, so zero counts force the glBufferData path below instead
        // of a write into nothing.
        uploadedVertices_ = uploadedIndices_ = 0;
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        // The vertex array remembers this binding but not GL_ARRAY_BUFFER, which is why the upload
        // below rebinds only the vertex buffer. Here vbo_ must be bound before the attribute
        // pointers, which capture it.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, color)));
    } else {
        glBindVertexArray(vao_);
    }
    if (dirty_) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        const auto vs = static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex));
        const auto is = static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t));
        // Storage only grows. Going from 100 vertices to 80 overwrites the front and leaves a
        // stale tail, so a draw must take its count from indices; returning to 100 still fits, and
        // 101 reallocates.
        if (vertices.size() > uploadedVertices_) {
            glBufferData(GL_ARRAY_BUFFER, vs, vertices.data(), GL_DYNAMIC_DRAW);
            uploadedVertices_ = vertices.size();
        } else if (vs > 0) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, vs, vertices.data());
        }
        if (indices.size() > uploadedIndices_) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, is, indices.data(), GL_DYNAMIC_DRAW);
            uploadedIndices_ = indices.size();
        } else if (is > 0) {
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, is, indices.data());
        }
        dirty_ = false;
    }
}

}  // namespace engine
