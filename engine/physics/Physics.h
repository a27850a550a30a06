#pragma once
// Overlap queries against the box colliders of the scene. Results come in the colliders'
// creation order, so runs repeat exactly.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class BoxCollider;

class Physics {
public:
    static constexpr int AllLayers = ~0;
    static constexpr int IgnoreRaycastLayer = 2;

    // Colliders whose oriented box comes within `radius` of the segment p0-p1 (a capsule;
    // touching counts), on a layer whose bit is set in `layerMask`. The test is exact:
    // the smallest distance between the segment and each box is computed in closed form.
    static std::vector<BoxCollider*> OverlapCapsule(Vector3 p0, Vector3 p1, float radius, int layerMask = AllLayers);
    static std::vector<BoxCollider*> OverlapSphere(Vector3 center, float radius, int layerMask = AllLayers);
    static bool CheckCapsule(Vector3 p0, Vector3 p1, float radius, int layerMask = AllLayers);

    // Squared distance between the segment a-b and the box of half extents `half` centred
    // at the origin with axes x, y, z (the segment given in the box's frame).
    static double SegmentBoxSqrDistance(Vector3 a, Vector3 b, Vector3 half);
};

}  // namespace engine
