// Colour, vector and matrix helpers.
#include "render/math.h"

#include <cmath>

TMatrix4 MakeMatrix(float m00, float m01, float m02, float m03, float m10, float m11, float m12,
                    float m13, float m20, float m21, float m22, float m23, float m30, float m31,
                    float m32, float m33) {
    // Written row by row, stored column by column.
    return {{m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33}};
}

float SmoothStep(float x, float e0, float e1) {
    float t = (x - e0) / (e1 - e0);
    if (t < 0.0f) {
        t = 0.0f;
    } else if (t > 1.0f) {
        t = 1.0f;
    }
    return (3.0f - (t + t)) * (t * t);
}

void SinCos(float angle, float& s, float& c) {
    const double a = angle;
    s = static_cast<float>(std::sin(a));
    c = static_cast<float>(std::cos(a));
}

float VecLength(const TVec2& v) {
    return std::sqrt(v.X * v.X + v.Y * v.Y);
}

TVec2 VecNormalize(const TVec2& v) {
    const float length = VecLength(v);
    if (!(length > 0.0f)) return {0.0f, 0.0f};
    // One reciprocal and two products, not two divisions: the results differ in the last bit.
    const float k = 1.0f / length;
    return {v.X * k, v.Y * k};
}
