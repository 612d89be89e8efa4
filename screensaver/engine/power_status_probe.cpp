/*
 * Reports the power state as mains, unknown or a battery percentage, through a function pointer
 * that startPowerProbe fetches, refreshPowerStatus calls and stopPowerProbe clears along with the
 * library.
 */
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
    // With ACLineStatus 0, BatteryFlag 1 and BatteryLifePercent 73, for example, the stored status
    // is 73.
    SYSTEM_POWER_STATUS status;
    if (getSystemPowerStatus_ == nullptr || !getSystemPowerStatus_(&status))
        powerStatus_ = qtm_state::PowerUnknown;
    else if (status.ACLineStatus == 1)
        powerStatus_ = qtm_state::PowerOnMains;
    else if (status.BatteryFlag >= 128)
        powerStatus_ = qtm_state::PowerUnknown;
    else
        powerStatus_ = status.BatteryLifePercent;
}

void QTM_Impl::stopPowerProbe()
{
    if (systemLibrary_ != nullptr)
        FreeLibrary(systemLibrary_);
    // Clearing both lets startPowerProbe load the library again and keeps refreshPowerStatus from
    // calling through a stale pointer.
    systemLibrary_ = nullptr;
    getSystemPowerStatus_ = nullptr;
}
