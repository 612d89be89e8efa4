#pragma once

#include <windows.h>
#include <d3d8.h>

#include <cstddef>

// Slots of IDirect3DDevice8's function table (IUnknown's three come first).
namespace device_slot {
constexpr size_t TestCooperativeLevel = 3;
constexpr size_t Present = 15;
} // namespace device_slot

// Puts another function into one slot of a Direct3D object's function table
// while the override lives: a real device can then report a state Wine never
// reaches (a lost device) or have its calls counted. The table is shared by
// every object of the class; the slot is put back on destruction.
class DeviceSlotOverride {
public:
    DeviceSlotOverride(void* object, size_t slot, void* replacement)
        : slot_(*static_cast<void***>(object) + slot), original_(*slot_)
    {
        write(replacement);
    }
    ~DeviceSlotOverride() { write(original_); }
    DeviceSlotOverride(const DeviceSlotOverride&) = delete;
    DeviceSlotOverride& operator=(const DeviceSlotOverride&) = delete;

    void* original() const { return original_; }

private:
    void write(void* function)
    {
        // Executable too: the table may share its page with code.
        DWORD previous = 0;
        VirtualProtect(slot_, sizeof *slot_, PAGE_EXECUTE_READWRITE, &previous);
        *slot_ = function;
        VirtualProtect(slot_, sizeof *slot_, previous, &previous);
    }

    void** slot_;
    void* original_;
};
