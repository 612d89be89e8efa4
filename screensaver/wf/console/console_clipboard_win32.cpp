#include "screensaver/engine/qtm.h"
#include "screensaver/wf/console/console_win32.h"

#include <windows.h>

#include <cstring>

namespace wf {

bool readClipboardText(std::string& text)
{
    if (!IsClipboardFormatAvailable(CF_TEXT))
        return false;
    QTM* engine = QTM::create();
    HWND window = engine->System_GetHwnd(15);
    engine->Release();
    if (!OpenClipboard(window))
        return false;
    bool got = false;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const auto* chars = static_cast<const char*>(GlobalLock(data))) {
            // Another program owns the data: never read past its block, even
            // when the terminating zero is missing.
            const SIZE_T size = GlobalSize(data);
            text.assign(chars, strnlen(chars, size));
            GlobalUnlock(data);
            got = true;
        }
    }
    CloseClipboard();
    return got;
}

} // namespace wf
