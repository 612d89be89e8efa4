#include "screensaver/engine/system/power_status_value.h"

#include "screensaver/engine/qtm_states.h"

namespace {

constexpr uint8_t kOnMains = 1;
// Bit 7 of the battery flag: no system battery; 255 (all bits): unknown.
constexpr uint8_t kNoBatteryFlag = 128;

} // namespace

int32_t powerStatusValue(const PowerReading& reading)
{
    if (!reading.readable)
        return qtm_state::PowerUnknown;
    if (reading.acLineStatus == kOnMains)
        return qtm_state::PowerOnMains;
    if (reading.batteryFlag >= kNoBatteryFlag)
        return qtm_state::PowerUnknown;
    return reading.batteryLifePercent;
}
