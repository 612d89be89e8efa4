/*
 * Measures chosen Windows calls by replacing the program's import slots with wrappers. install()
 * finds each slot by name, puts an instance of timed() there and keeps the original pointer in
 * g_original, through which the wrapper then calls. The wrappers add to per-function totals that
 * the static getters read. Those totals are global and neither install() nor the destructor resets
 * them, so they carry on from one WindowsCallTime to the next.
 */
#include "screensaver/bench/windows_call_time.h"

#include "screensaver/bench/platform_call_time.h"

#include <windows.h>

#include <cstring>

#include "testing/win/com_slot_override.h"

namespace {

// The values index kNames and the g_ arrays, so the names must stay in this order and kTimedCount
// last.
enum Timed { Invalidate, DefWindowProcAnsi, BeginPaintCall, EndPaintCall, Validate, TimeGetTime, kTimedCount };
const char* const kNames[kTimedCount] = {"InvalidateRect", "DefWindowProcA", "BeginPaint",
                                         "EndPaint",       "ValidateRect",   "timeGetTime"};
void* g_original[kTimedCount];
// Each call's time (a call inside another timed call is the outer one's) and
// count.
double g_seconds[kTimedCount];
unsigned long long g_calls[kTimedCount];

template <Timed Which, typename Result, typename... Arguments>
Result WINAPI timed(Arguments... arguments)
{
    using Function = Result(WINAPI*)(Arguments...);
    ++g_calls[Which];
    PlatformCallTime time(g_seconds[Which]);
    // The real call finishes before time is destroyed, so it lies wholly within that object's
    // life.
    return reinterpret_cast<Function>(g_original[Which])(arguments...);
}

// The program's import slot for `function` of `dll`, found by name; null when
// the program does not import it.
void** importSlot(const char* dll, const char* function)
{
    // A null name gives the executable itself, so calls made from other modules' import tables are
    // not timed.
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0)
        return nullptr;
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress); entry->Name;
         ++entry) {
        // The loader overwrites FirstThunk with addresses; without the separate OriginalFirstThunk
        // list there are no names left to compare.
        if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), dll) != 0 || entry->OriginalFirstThunk == 0)
            continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
        auto* slots = reinterpret_cast<void**>(base + entry->FirstThunk);
        // names and slots run in parallel, so the index of a matching name is also that of its
        // address.
        for (std::size_t i = 0; names[i].u1.AddressOfData != 0; ++i) {
            if (IMAGE_SNAP_BY_ORDINAL(names[i].u1.Ordinal))
                continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names[i].u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                return &slots[i];
        }
    }
    return nullptr;
}

} // namespace

// Defined here, where ComSlotOverride is a complete type, as the unique_ptr members need for
// deletion.
WindowsCallTime::WindowsCallTime() = default;
WindowsCallTime::~WindowsCallTime() = default;

double WindowsCallTime::seconds()
{
    double total = 0;
    for (double seconds : g_seconds)
        total += seconds;
    return total;
}

double WindowsCallTime::invalidateSeconds()
{
    return g_seconds[Invalidate];
}

unsigned long long WindowsCallTime::invalidateCalls()
{
    return g_calls[Invalidate];
}

std::vector<WindowsCallTime::Share> WindowsCallTime::shares()
{
    std::vector<Share> shares;
    // Functions that were never called or not imported are listed too, with zeros.
    for (int which = 0; which < kTimedCount; ++which)
        shares.push_back(Share{kNames[which], g_seconds[which], g_calls[which]});
    return shares;
}

bool WindowsCallTime::install(std::string& missing)
{
    const struct {
        const char* dll;
        const char* function;
        // Must equal the first template argument of the replacement, or the wrapper would call
        // through another function's entry in g_original.
        Timed which;
        void* replacement;
        bool required;
    } calls[] = {
        {"user32.dll", "InvalidateRect", Invalidate,
         reinterpret_cast<void*>(&timed<Invalidate, BOOL, HWND, const RECT*, BOOL>), true},
        {"user32.dll", "DefWindowProcA", DefWindowProcAnsi,
         reinterpret_cast<void*>(&timed<DefWindowProcAnsi, LRESULT, HWND, UINT, WPARAM, LPARAM>), true},
        {"user32.dll", "BeginPaint", BeginPaintCall,
         reinterpret_cast<void*>(&timed<BeginPaintCall, HDC, HWND, PAINTSTRUCT*>), false},
        {"user32.dll", "EndPaint", EndPaintCall,
         reinterpret_cast<void*>(&timed<EndPaintCall, BOOL, HWND, const PAINTSTRUCT*>), false},
        {"user32.dll", "ValidateRect", Validate,
         reinterpret_cast<void*>(&timed<Validate, BOOL, HWND, const RECT*>), false},
        {"winmm.dll", "timeGetTime", TimeGetTime, reinterpret_cast<void*>(&timed<TimeGetTime, DWORD>), false},
    };
    for (const auto& call : calls) {
        void** slot = importSlot(call.dll, call.function);
        if (!slot) {
            // The loop goes on after a miss, so missing can list both names, as in
            // "InvalidateRect, DefWindowProcA", and the slots that were found are still replaced
            // when the result is false.
            if (call.required)
                missing += std::string(missing.empty() ? "" : ", ") + call.function;
            continue;
        }
        // The slot seen as the one entry of a function table.
        void* table = slot;
        overrides_.push_back(std::make_unique<ComSlotOverride>(&table, 0, call.replacement));
        g_original[call.which] = overrides_.back()->original();
    }
    return missing.empty();
}
