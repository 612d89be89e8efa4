// The D3DX matrix entry points over the portable matrix code.
#include "screensaver/d3dx8/d3dx8.h"
#include "screensaver/d3dx8/matrix4.h"

// Hands pOut back, as the other entry points here do, so a call can serve as an argument of
// another. pOut must point to a matrix.
D3DXMATRIX* WINAPI D3DXMatrixIdentity(D3DXMATRIX* pOut) {
  d3dx8::setIdentity(pOut->m);
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixScaling(D3DXMATRIX* pOut, FLOAT sx, FLOAT sy, FLOAT sz) {
  d3dx8::setScaling(pOut->m, sx, sy, sz);
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixTranslation(D3DXMATRIX* pOut, FLOAT x, FLOAT y, FLOAT z) {
  d3dx8::setTranslation(pOut->m, x, y, z);
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationZ(D3DXMATRIX* pOut, FLOAT Angle) {
  d3dx8::setRotationZ(pOut->m, Angle);
  return pOut;
}

// pOut may be pM1 or pM2, because multiply writes it after reading both.
D3DXMATRIX* WINAPI D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1,
                                      const D3DXMATRIX* pM2) {
  d3dx8::multiply(pOut->m, pM1->m, pM2->m);
  return pOut;
}

// With b = 480 and t = 0 the y axis points down: y = 0 lands at 1 and y = 480 at −1.
D3DXMATRIX* WINAPI D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b,
                                              FLOAT t, FLOAT zn, FLOAT zf) {
  d3dx8::setOrthoOffCenterLH(pOut->m, l, r, b, t, zn, zf);
  return pOut;
}
