#include "screensaver/engine/qtm_impl.h"

#include "screensaver/engine/bounded_text.h"

#include <cstdio>
#include <cstdlib>

// Settings go through the private-profile functions. A null section or key
// would make those functions delete a whole section or list its keys, so
// such calls do nothing (reads give the default).
namespace {

bool usable(const char* iniFile, const char* section, const char* key)
{
    return iniFile[0] != '\0' && section != nullptr && key != nullptr;
}

} // namespace

void QTM_Impl::Ini_WriteInt(const char* section, const char* key, int32_t value)
{
    if (!usable(iniFile_, section, key))
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    WritePrivateProfileStringA(section, key, text, iniFile_);
}

int32_t QTM_Impl::Ini_ReadInt(const char* section, const char* key, int32_t fallback)
{
    if (!usable(iniFile_, section, key))
        return fallback;
    char text[256];
    if (GetPrivateProfileStringA(section, key, "", text, sizeof text, iniFile_) == 0)
        return fallback;
    return std::atoi(text);
}

void QTM_Impl::Ini_WriteFloat(const char* section, const char* key, float value)
{
    if (!usable(iniFile_, section, key))
        return;
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    WritePrivateProfileStringA(section, key, text, iniFile_);
}

float QTM_Impl::Ini_ReadFloat(const char* section, const char* key, float fallback)
{
    if (!usable(iniFile_, section, key))
        return fallback;
    char text[256];
    if (GetPrivateProfileStringA(section, key, "", text, sizeof text, iniFile_) == 0)
        return fallback;
    return static_cast<float>(std::atof(text));
}

void QTM_Impl::Ini_WriteString(const char* section, const char* key, const char* value)
{
    if (!usable(iniFile_, section, key))
        return;
    WritePrivateProfileStringA(section, key, value, iniFile_);
}

const char* QTM_Impl::Ini_ReadString(const char* section, const char* key, const char* fallback)
{
    // The buffer is shared and cut at 255 characters like the profile read.
    if (!usable(iniFile_, section, key)) {
        copyCut(iniReadBuffer_, fallback != nullptr ? fallback : "");
        return iniReadBuffer_;
    }
    GetPrivateProfileStringA(section, key, fallback != nullptr ? fallback : "", iniReadBuffer_,
                             sizeof iniReadBuffer_, iniFile_);
    return iniReadBuffer_;
}
