#pragma once

#include <windows.h>
#include <d3d8.h>

#include <cstddef>

#include "testing/win/com_slot_override.h"

// Slots of IDirect3DDevice8's function table (IUnknown's three come first).
namespace device_slot {
constexpr size_t TestCooperativeLevel = 3;
constexpr size_t Present = 15;
constexpr size_t DrawPrimitive = 70;
constexpr size_t DrawIndexedPrimitive = 71;
} // namespace device_slot

using DeviceSlotOverride = ComSlotOverride;
