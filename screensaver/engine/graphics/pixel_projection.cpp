/*
 * Combines flip, shift and orthographic volume into one matrix.
 */
#include "screensaver/engine/graphics/pixel_projection.h"

D3DXMATRIX pixelProjection(float shiftY, float left, float right, float bottom, float top)
{
    D3DXMATRIX flip, shift, orthographic, projection;
    D3DXMatrixScaling(&flip, 1.0f, -1.0f, 1.0f);
    D3DXMatrixTranslation(&shift, -0.5f, shiftY, 0.0f);
    // D3DX matrices act on row vectors, so the left factor applies first: y is negated before
    // shiftY is added.
    D3DXMatrixMultiply(&projection, &flip, &shift);
    D3DXMatrixOrthoOffCenterLH(&orthographic, left, right, bottom, top, 0.0f, 1.0f);
    D3DXMatrixMultiply(&projection, &projection, &orthographic);
    return projection;
}
