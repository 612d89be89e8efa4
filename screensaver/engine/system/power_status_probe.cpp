/*
 * Keeps powerStatus_ current: the start looks up the system function and takes a first reading,
 * and the frame loop refreshes it about once a second.
 */
#include "screensaver/engine/system/power_status_value.h"
#include "screensaver/engine/qtm_impl.h"

// The power function is looked up at run time: older systems lack it.
void QTM_Impl::startPowerProbe()
{
    if (systemLibrary_ == nullptr) {
        systemLibrary_ = LoadLibraryA("kernel32.dll");
        if (systemLibrary_ != nullptr)
            getSystemPowerStatus_ = reinterpret_cast<PowerStatusFunction>(
                reinterpret_cast<void*>(GetProcAddress(systemLibrary_, "GetSystemPowerStatus")));
    }
    refreshPowerStatus();
}

void QTM_Impl::refreshPowerStatus()
{
    SYSTEM_POWER_STATUS status = {};
    // A missing function or a failed call both count as unreadable, which powerStatusValue reports
    // as unknown.
    const bool readable = getSystemPowerStatus_ != nullptr && getSystemPowerStatus_(&status);
    powerStatus_ = powerStatusValue(
        PowerReading{readable, status.ACLineStatus, status.BatteryFlag, status.BatteryLifePercent});
}

void QTM_Impl::stopPowerProbe()
{
    if (systemLibrary_ != nullptr)
        FreeLibrary(systemLibrary_);
    // Cleared so that a later start loads again and a refresh in between calls nothing stale.
    systemLibrary_ = nullptr;
    getSystemPowerStatus_ = nullptr;
}
