/*
 * Answers texture calls from a byte vector and keeps a record of them, so a test can pass its
 * address to the plug-in and then inspect pixels, locks and counters. LockRect gives out the
 * vector's own memory and UnlockRect ends the access; one lock can be open at a time. References
 * are not counted and Release frees nothing: the test owns the object and must keep it alive while
 * the plug-in may draw into it.
 */
#pragma once
// A Direct3D 9 texture in plain memory, standing in for the player's
// textures: configurable pitch, lock failure, and a record of every lock's
// level, rectangle and flags. Only LockRect and UnlockRect do real work; every
// other method counts as an unexpected call.
#include <d3d9.h>

#include <cstdint>
#include <vector>

class TestTexture : public IDirect3DTexture9 {
 public:
  // A pitch of 0 means tightly packed rows, so width 32 gives 128. The size of bytes uses
  // this->pitch, the resolved value, because the parameter of the same name may still be 0.
  TestTexture(int width, int height, int pitch = 0, std::uint8_t fill = 0xCD)
      : width(width), height(height), pitch(pitch ? pitch : width * 4),
        bytes(static_cast<std::size_t>(this->pitch) * height, fill) {}
  virtual ~TestTexture() = default;

  struct Lock {
    UINT level;
    RECT rect;
    bool hadRect;
    DWORD flags;
  };

  int width;
  int height;
  // Must stay declared before bytes: members are initialised in declaration order, and the buffer
  // size is computed from this one.
  int pitch;
  std::vector<std::uint8_t> bytes;
  bool failLocks = false;
  bool locked = false;
  std::vector<Lock> locks;
  int unlocks = 0;
  int unexpectedCalls = 0;

  // Counts rows from the start of memory. In a bottom-up video picture row 0 is therefore the
  // lowest line.
  const std::uint8_t* row(int memoryRow) const { return bytes.data() + static_cast<std::size_t>(memoryRow) * pitch; }

  STDMETHOD(LockRect)(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override {
    // Recorded before the checks, so refused locks appear in the list too. Without a rectangle the
    // stored one is all zeros, and hadRect tells that apart from a real empty one.
    locks.push_back({level, rect ? *rect : RECT{}, rect != nullptr, flags});
    if (failLocks || locked || level != 0 || !lockedRect) return D3DERR_INVALIDCALL;
    locked = true;
    lockedRect->pBits = bytes.data();
    lockedRect->Pitch = pitch;
    return D3D_OK;
  }
  STDMETHOD(UnlockRect)(UINT level) override {
    // Counts refused unlocks as well as successful ones.
    ++unlocks;
    if (!locked || level != 0) return D3DERR_INVALIDCALL;
    locked = false;
    return D3D_OK;
  }

  STDMETHOD_(HRESULT, QueryInterface)(REFIID, void**) override { return unexpected(E_NOINTERFACE); }
  STDMETHOD_(ULONG, AddRef)() override { return unexpected(1); }
  STDMETHOD_(ULONG, Release)() override { return unexpected(1); }
  STDMETHOD(GetDevice)(IDirect3DDevice9**) override { return unexpected(E_NOTIMPL); }
  STDMETHOD(SetPrivateData)(REFGUID, const void*, DWORD, DWORD) override { return unexpected(E_NOTIMPL); }
  STDMETHOD(GetPrivateData)(REFGUID, void*, DWORD*) override { return unexpected(E_NOTIMPL); }
  STDMETHOD(FreePrivateData)(REFGUID) override { return unexpected(E_NOTIMPL); }
  STDMETHOD_(DWORD, SetPriority)(DWORD) override { return unexpected(0); }
  STDMETHOD_(DWORD, GetPriority)() override { return unexpected(0); }
  STDMETHOD_(void, PreLoad)() override { unexpected(0); }
  STDMETHOD_(D3DRESOURCETYPE, GetType)() override { return unexpected(D3DRTYPE_TEXTURE); }
  STDMETHOD_(DWORD, SetLOD)(DWORD) override { return unexpected(0); }
  STDMETHOD_(DWORD, GetLOD)() override { return unexpected(0); }
  STDMETHOD_(DWORD, GetLevelCount)() override { return unexpected(1); }
  STDMETHOD(SetAutoGenFilterType)(D3DTEXTUREFILTERTYPE) override { return unexpected(E_NOTIMPL); }
  STDMETHOD_(D3DTEXTUREFILTERTYPE, GetAutoGenFilterType)() override { return unexpected(D3DTEXF_NONE); }
  STDMETHOD_(void, GenerateMipSubLevels)() override { unexpected(0); }
  STDMETHOD(GetLevelDesc)(UINT, D3DSURFACE_DESC*) override { return unexpected(E_NOTIMPL); }
  STDMETHOD(GetSurfaceLevel)(UINT, IDirect3DSurface9**) override { return unexpected(E_NOTIMPL); }
  STDMETHOD(AddDirtyRect)(const RECT*) override { return unexpected(E_NOTIMPL); }

 private:
  // Counts the call and passes the given answer through, so that each override stays one line with
  // a return value of its own type.
  template <typename T>
  T unexpected(T result) {
    ++unexpectedCalls;
    return result;
  }
};
