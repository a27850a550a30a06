#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"

namespace engine {

double Physics::SegmentBoxSqrDistance(Vector3 a, Vector3 b, Vector3 half) {
    // Along the segment p(t) = a + t d, the squared distance to the box is a sum over the
    // axes of (|p_i(t)| - h_i)^2 where p_i lies outside the slab. Between the parameters
    // where p_i crosses a face plane, every axis stays on one side, so the sum is one
    // quadratic; its minimum on each such piece is found in closed form.
    const double A[3] = {a.x, a.y, a.z};
    const double D[3] = {static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y,
                         static_cast<double>(b.z) - a.z};
    const double H[3] = {half.x, half.y, half.z};
    double ts[8];
    int n = 0;
    ts[n++] = 0;
    ts[n++] = 1;
    for (int i = 0; i < 3; ++i) {
        if (D[i] == 0) continue;
        for (double s : {-H[i], H[i]}) {
            const double t = (s - A[i]) / D[i];
            if (t > 0 && t < 1) ts[n++] = t;
        }
    }
    for (int i = 1; i < n; ++i)  // at most eight values: insertion sort
        for (int j = i; j > 0 && ts[j - 1] > ts[j]; --j) std::swap(ts[j - 1], ts[j]);
    double best = std::numeric_limits<double>::max();
    for (int k = 0; k + 1 < n; ++k) {
        const double t0 = ts[k], t1 = ts[k + 1];
        const double mid = 0.5 * (t0 + t1);
        double qa = 0, qb = 0, qc = 0;
        for (int i = 0; i < 3; ++i) {
            const double p = A[i] + D[i] * mid;
            double s;
            if (p > H[i])
                s = H[i];
            else if (p < -H[i])
                s = -H[i];
            else
                continue;
            const double e = A[i] - s;
            qa += D[i] * D[i];
            qb += 2 * D[i] * e;
            qc += e * e;
        }
        // qa == 0 means no moving axis is outside: the piece is constant.
        const double t = qa > 0 ? std::clamp(-qb / (2 * qa), t0, t1) : t0;
        best = std::min(best, std::max(0.0, (qa * t + qb) * t + qc));
    }
    return best;
}

std::vector<BoxCollider*> Physics::OverlapCapsule(Vector3 p0, Vector3 p1, float radius, int layerMask) {
    std::vector<BoxCollider*> out;
    const double r = std::max(0.0f, radius);
    const double r2 = r * r;
    // The registry may change if a caller destroys colliders; the query itself does not.
    for (BoxCollider* c : BoxCollider::All()) {
        if (!c->IsAlive() || !c->isActiveAndEnabled()) continue;
        const int layer = c->gameObject()->layer();
        if (layer < 0 || layer > 31 || !(static_cast<unsigned>(layerMask) & (1u << layer))) continue;
        BoxCollider::WorldBox box;
        if (!c->GetWorldBox(box)) continue;
        auto toLocal = [&](Vector3 p) {
            const Vector3 rel = p - box.center;
            return Vector3{Vector3::Dot(rel, box.axis[0]), Vector3::Dot(rel, box.axis[1]),
                           Vector3::Dot(rel, box.axis[2])};
        };
        // A small tolerance so that exactly touching shapes count despite rounding.
        if (SegmentBoxSqrDistance(toLocal(p0), toLocal(p1), box.half) <= r2 + 1e-9 * (1 + r2)) out.push_back(c);
    }
    return out;
}

std::vector<BoxCollider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask) {
    return OverlapCapsule(center, center, radius, layerMask);
}

bool Physics::CheckCapsule(Vector3 p0, Vector3 p1, float radius, int layerMask) {
    return !OverlapCapsule(p0, p1, radius, layerMask).empty();
}

}  // namespace engine
