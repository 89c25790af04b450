// Value types of the drawing code and the free helpers on them. Nothing here owns anything. The
// small helpers every quad goes through are defined here, so that they inline into the drawing
// code; the rest are in math.cpp.
#pragma once

#include <cstdint>

// World units: X to the right, Y upwards.
struct TVec2 {
    float X;
    float Y;
};

// Packed colour: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31 (255 opaque).
typedef uint32_t TColor32;

// The layout glColor4fv reads.
struct TColor4f {
    float R;
    float G;
    float B;
    float A;
};

// Column-major, the layout glLoadMatrixf reads: row r, column c at index 4c + r.
struct TMatrix4 {
    float M[16];
};

// Left, bottom, right, top.
struct TRectF {
    float X0;
    float Y0;
    float X1;
    float Y1;
};

inline TColor32 RGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return static_cast<TColor32>(r) | static_cast<TColor32>(g) << 8 |
           static_cast<TColor32>(b) << 16 | static_cast<TColor32>(a) << 24;
}

// Every byte, alpha included, becomes 255 minus itself.
inline TColor32 InvertColor(TColor32 c) {
    return ~c;
}

// Each byte v as v * (1/255) in double, then rounded to single: 0 gives 0 and 255 exactly 1.
inline float ByteToFloat(TColor32 c, int shift) {
    return static_cast<float>(static_cast<double>((c >> shift) & 0xFF) * (1.0 / 255.0));
}

inline TColor4f ColorToFloats(TColor32 c) {
    return {ByteToFloat(c, 0), ByteToFloat(c, 8), ByteToFloat(c, 16), ByteToFloat(c, 24)};
}

inline void ColorToRGB(TColor32 c, float& r, float& g, float& b) {
    r = ByteToFloat(c, 0);
    g = ByteToFloat(c, 8);
    b = ByteToFloat(c, 16);
}

// The sixteen values row by row, as a matrix is printed.
TMatrix4 MakeMatrix(float m00, float m01, float m02, float m03, float m10, float m11, float m12,
                    float m13, float m20, float m21, float m22, float m23, float m30, float m31,
                    float m32, float m33);
float SmoothStep(float x, float e0, float e1);
void SinCos(float angle, float& s, float& c);

inline TVec2 VecAdd(const TVec2& a, const TVec2& b) {
    return {a.X + b.X, a.Y + b.Y};
}

inline TVec2 VecSub(const TVec2& a, const TVec2& b) {
    return {a.X - b.X, a.Y - b.Y};
}

inline TVec2 VecScale(const TVec2& v, float s) {
    return {v.X * s, v.Y * s};
}

float VecLength(const TVec2& v);
// (0, 0) for a zero vector.
TVec2 VecNormalize(const TVec2& v);
