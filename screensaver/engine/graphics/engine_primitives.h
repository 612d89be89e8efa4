#pragma once

#include <cstdint>

// Texture and render-target handles are the device objects themselves:
// 32-bit in the shipped x86 build, pointer-wide in the 64-bit one.
using QTM_Texture = uintptr_t;
using QTM_Target = uintptr_t;

// Vertex of the engine's vertex buffer: position, colour and two texture
// coordinate pairs, 32 bytes.
struct EngineVertex {
    float x, y;
    float z;
    uint32_t color;  // ARGB
    float tx, ty;    // stage 0
    float tx2, ty2;  // stage 1
};

struct EngineTriangle {
    EngineVertex v[3];
    QTM_Texture texture;
    int32_t blend;
};

struct EngineQuad {
    EngineVertex v[4];  // top-left, top-right, bottom-right, bottom-left
    QTM_Texture texture;
    int32_t blend;
    QTM_Texture secondTexture;
    uint32_t unused;
    float secondOffsetU, secondOffsetV;
    float secondScaleU, secondScaleV;
};

static_assert(sizeof(EngineVertex) == 32, "the vertex buffer stride is 32 bytes");
