/*
 * Builds rotations and transforms for column vectors, so in a product the right-hand factor acts
 * first. Angles become quaternions through AngleAxis, on which Euler rests, and TRS turns a
 * quaternion into matrix form; EulerAngles goes back through that same matrix to read the angles
 * off. The products, the point and vector transforms and the inverse then work on any matrix built
 * here. The functions keep no state between calls. The rotation formulas take unit quaternions for
 * granted and do not normalise their input.
 */
#include "engine/core/Math.h"

#include <cstring>

namespace engine {

// A quaternion holds the sine and cosine of half the angle: 90 degrees about Up gives h = 45
// degrees and (0, 0.7071, 0, 0.7071).
Quaternion Quaternion::AngleAxis(float deg, Vector3 axis) {
    const Vector3 n = axis.Normalized();
    const float h = deg * Deg2Rad * 0.5f;
    const float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // Applied Z, then X, then Y: q = qy * qx * qz.
    return AngleAxis(yDeg, Vector3::Up()) * AngleAxis(xDeg, Vector3::Right()) * AngleAxis(zDeg, Vector3::Forward());
}

// Rotates with two cross products in place of the full q * v * inverse(q): t = 2(u x v), then v +
// w*t + u x t. This shortcut is exact only for a unit quaternion.
Vector3 Quaternion::operator*(Vector3 v) const {
    const Vector3 u{x, y, z};
    const Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
}

// Reads the angles off the matrix terms: r(1, 2) is -sin(x), while the pairs used for y and z
// share the factor cos(x), which cancels inside atan2.
Vector3 Quaternion::EulerAngles() const {
    // Inverse of Euler(): R = Ry * Rx * Rz.
    const Matrix4x4 r = Matrix4x4::TRS({}, *this, Vector3::One());
    const float m12 = r(1, 2);
    float ex, ey, ez;
    // Rounding can push the sine slightly past 1, and asin would then return NaN.
    const float sx = std::clamp(-m12, -1.0f, 1.0f);
    ex = std::asin(sx);
    if (std::fabs(sx) < 0.99999f) {
        ey = std::atan2(r(0, 2), r(2, 2));
        ez = std::atan2(r(1, 0), r(1, 1));
    } else {
        // At a pitch of about 90 degrees up or down cos(x) vanishes, and yaw and roll turn about
        // the same axis, so only their combination can be recovered. Roll is fixed at 0 and yaw
        // takes it all: Euler(90, 30, 10) reads back as about (90, 20, 0), the same rotation.
        ey = std::atan2(-r(2, 0), r(0, 0));
        ez = 0;
    }
    // Brings an angle into [0, 360), so a pitch of -30 reads as 330. Values within 1e-4 of a full
    // turn become 0, since a tiny negative angle plus 360 would otherwise round to 360 itself.
    auto wrap = [](float d) {
        d = std::fmod(d, 360.0f);
        if (d < 0) d += 360.0f;
        if (d >= 360.0f - 1e-4f) d = 0;
        return d;
    };
    return {wrap(ex * Rad2Deg), wrap(ey * Rad2Deg), wrap(ez * Rad2Deg)};
}

// Builds an orthonormal basis whose z axis is forward, then converts it to a quaternion. The given
// up is only a hint: the real up is recomputed as f x r, so it need not be perpendicular to
// forward.
Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.Normalized();
    // Normalized returns zero for a vector too short to have a direction, so this catches a zero
    // forward.
    if (f.SqrMagnitude() < 1e-12f) return Identity();
    Vector3 r = Vector3::Cross(up, f).Normalized();
    // Looking straight up or down with the default up makes the cross product zero; Right is
    // perpendicular to forward in that case and completes the basis.
    if (r.SqrMagnitude() < 1e-12f) r = Vector3::Right();
    const Vector3 u = Vector3::Cross(f, r);
    // Rotation matrix columns r, u, f -> quaternion.
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch takes the root of one component and divides by s, which is four times that
    // component. Choosing by the trace or the largest diagonal term keeps s away from zero. For
    // forward (0, 0, -1) the diagonal is (-1, 1, -1) and the trace -1, so the m11 branch runs with
    // s = 4 and yields (0, 1, 0, 0), a half turn about y.
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q;
}

// Moves along the arc from a to b at constant angular speed; t outside [0, 1] is held at the ends.
Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float cosom = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation, so flipping b when the dot product is negative makes the
    // blend take the shorter way round.
    if (cosom < 0) {
        cosom = -cosom;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    float s0, s1;
    // For nearly equal rotations sin(omega) approaches zero and the division would blow up, so
    // plain linear weights are used; over so small an arc the difference is negligible.
    if (1.0f - cosom > 1e-5f) {
        const float omega = std::acos(cosom);
        const float sinom = std::sin(omega);
        s0 = std::sin((1 - t) * omega) / sinom;
        s1 = std::sin(t * omega) / sinom;
    } else {
        s0 = 1 - t;
        s1 = t;
    }
    Quaternion q{a.x * s0 + b.x * s1, a.y * s0 + b.y * s1, a.z * s0 + b.z * s1, a.w * s0 + b.w * s1};
    // The linear weights give a result slightly shorter than 1, and rounding adds drift; dividing
    // by the length restores a unit quaternion.
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

// Composes translate * rotate * scale: scale acts first, which is why each rotation column is
// multiplied by one scale component. The bottom row keeps the 0, 0, 0, 1 of the default identity.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
    Matrix4x4 r;
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    r(0, 0) = (1 - 2 * (yy + zz)) * s.x;
    r(1, 0) = (2 * (xy + wz)) * s.x;
    r(2, 0) = (2 * (xz - wy)) * s.x;
    r(0, 1) = (2 * (xy - wz)) * s.y;
    r(1, 1) = (1 - 2 * (xx + zz)) * s.y;
    r(2, 1) = (2 * (yz + wx)) * s.y;
    r(0, 2) = (2 * (xz + wy)) * s.z;
    r(1, 2) = (2 * (yz - wx)) * s.z;
    r(2, 2) = (1 - 2 * (xx + yy)) * s.z;
    r(0, 3) = t.x;
    r(1, 3) = t.y;
    r(2, 3) = t.z;
    return r;
}

Matrix4x4 Matrix4x4::Translate(Vector3 t) { return TRS(t, Quaternion::Identity(), Vector3::One()); }
Matrix4x4 Matrix4x4::Scale(Vector3 s) { return TRS({}, Quaternion::Identity(), s); }

Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float zNear, float zFar) {
    // Left-handed view space (z forward) into OpenGL clip space.
    Matrix4x4 r;
    const float f = 1.0f / std::tan(fovYDeg * Deg2Rad * 0.5f);
    // The default matrix is the identity, and its 1 at (3, 3) would add to the clip w, which here
    // must be the view depth alone.
    std::memset(r.m, 0, sizeof r.m);
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // With this and the next term, depth after the divide runs from -1 at zNear to 1 at zFar. For
    // 1 and 3 the terms are 2 and -3: z = 1 gives (2 - 3) / 1 = -1, and z = 3 gives (6 - 3) / 3 =
    // 1. Equal planes would divide by zero.
    r(2, 2) = (zFar + zNear) / (zFar - zNear);
    r(2, 3) = -2 * zFar * zNear / (zFar - zNear);
    r(3, 2) = 1;
    return r;
}

// Maps each range linearly onto [-1, 1] and leaves w at 1. With l = 0 and rt = 200 the x terms are
// 0.01 and -1, so x = 150 lands at 0.5. Each pair of bounds must differ.
Matrix4x4 Matrix4x4::Ortho(float l, float rt, float b, float t, float n, float f) {
    Matrix4x4 r;
    r(0, 0) = 2 / (rt - l);
    r(1, 1) = 2 / (t - b);
    r(2, 2) = 2 / (f - n);
    r(0, 3) = -(rt + l) / (rt - l);
    r(1, 3) = -(t + b) / (t - b);
    r(2, 3) = -(f + n) / (f - n);
    return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int rw = 0; rw < 4; ++rw) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += (*this)(rw, k) * o(k, c);
            r(rw, c) = s;
        }
    return r;
}

Vector4 Matrix4x4::operator*(Vector4 v) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z + a(0, 3) * v.w,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z + a(1, 3) * v.w,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z + a(2, 3) * v.w,
            a(3, 0) * v.x + a(3, 1) * v.y + a(3, 2) * v.z + a(3, 3) * v.w};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    const Vector4 r = (*this) * Vector4{p.x, p.y, p.z, 1};
    // A point with w near zero has no finite projection; dividing by 1 instead keeps the result
    // finite.
    const float w = std::fabs(r.w) > 1e-12f ? r.w : 1.0f;
    return {r.x / w, r.y / w, r.z / w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    const Vector4 r = (*this) * Vector4{p.x, p.y, p.z, 1};
    return {r.x, r.y, r.z};
}

// With w = 0 the translation column drops out, so directions and offsets are rotated and scaled
// but not moved.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    const Vector4 r = (*this) * Vector4{v.x, v.y, v.z, 0};
    return {r.x, r.y, r.z};
}

// Computes the adjugate from cofactors and divides it by the determinant. The formula indexes the
// flat array and holds for row or column storage alike, because the inverse of a transpose is the
// transpose of the inverse.
Matrix4x4 Matrix4x4::Inverse() const {
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4x4 r;
    // A matrix that cannot be inverted, such as one with a zero scale on an axis, yields the
    // identity, so callers get no failure signal.
    if (std::fabs(det) < 1e-20f) return r;
    det = 1.0f / det;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * det;
    return r;
}

bool Color::TryParseHtml(const char* text, Color& out) {
    if (!text) return false;
    if (*text == '#') ++text;
    const size_t n = std::strlen(text);
    if (n != 6 && n != 8) return false;
    // Alpha starts at 255 because six digits fill only the first three bytes.
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < n / 2; ++i) {
        unsigned byte = 0;
        for (int k = 0; k < 2; ++k) {
            const char c = text[i * 2 + k];
            byte <<= 4;
            if (c >= '0' && c <= '9')
                byte |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                byte |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                byte |= unsigned(c - 'A' + 10);
            else
                return false;
        }
        v[i] = byte;
    }
    // Written only after every digit has passed, so a failed parse leaves out untouched. "#FF8000"
    // gives bytes 255, 128, 0, 255, that is about (1, 0.502, 0, 1).
    out = FromBytes(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
    return true;
}

}  // namespace engine
