#pragma once
// A ribbon behind a moving object: each late update leaves a point behind once the object
// moved minVertexDistance from the last one, points older than `time` seconds drop off,
// and the ribbon runs from the object itself through the points, facing the camera, with
// width and colour going from the head (start) to the tail (end).
//
// Template keys: "time", "startWidth", "endWidth", "startColor", "endColor",
// "minVertexDistance", "emitting", "material", "sortingOrder".
#include <deque>

#include "engine/render/BaseRenderer.h"
#include "engine/render/Mesh.h"

namespace engine {

class TrailRenderer : public BaseRenderer {
public:
    TrailRenderer();
    const char* TypeName() const override { return "TrailRenderer"; }

    float time = 0.5f;
    float startWidth = 0.5f, endWidth = 0;
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    float minVertexDistance = 0.1f;
    bool emitting = true;

    void Clear();
    int positionCount() const { return static_cast<int>(points_.size()); }
    Vector3 GetPosition(int i) const { return points_[static_cast<size_t>(i)].position; }

    void LateUpdate() override;
    void OnEnable() override;
    void CollectDraws(const Vector3& cameraPosition, const Matrix4x4& view, std::vector<DrawItem>& out) override;

    static std::shared_ptr<Material> DefaultMaterial();
    static void RegisterComponent();

private:
    struct Point {
        Vector3 position;
        double time;
    };
    std::deque<Point> points_;  // oldest first
    Mesh mesh_;
};

}  // namespace engine
