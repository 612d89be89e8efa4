#pragma once

#include <cstdint>

// What the power probe reports for one reading of the system's power
// status: on mains, unknown (no reading, no system battery, or the battery
// state unknown), or the battery's percentage as the system gives it
// (0 to 100, 255 when unknown).
struct PowerReading {
    bool readable;
    uint8_t acLineStatus;
    uint8_t batteryFlag;
    uint8_t batteryLifePercent;
};

int32_t powerStatusValue(const PowerReading& reading);
