// Value types of the drawing code and the free helpers on them (bodies in math.cpp). Nothing
// here owns anything.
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

TColor32 RGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// Every byte, alpha included, becomes 255 minus itself.
TColor32 InvertColor(TColor32 c);
TColor4f ColorToFloats(TColor32 c);
void ColorToRGB(TColor32 c, float& r, float& g, float& b);
// The sixteen values row by row, as a matrix is printed.
TMatrix4 MakeMatrix(float m00, float m01, float m02, float m03, float m10, float m11, float m12,
                    float m13, float m20, float m21, float m22, float m23, float m30, float m31,
                    float m32, float m33);
float SmoothStep(float x, float e0, float e1);
void SinCos(float angle, float& s, float& c);
TVec2 VecAdd(const TVec2& a, const TVec2& b);
TVec2 VecSub(const TVec2& a, const TVec2& b);
TVec2 VecScale(const TVec2& v, float s);
float VecLength(const TVec2& v);
// (0, 0) for a zero vector.
TVec2 VecNormalize(const TVec2& v);
