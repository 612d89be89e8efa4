// The framehook exports as the game's host sees them: loaded by file name and
// bound by their exported names through stdcall function pointers.
#pragma once
#include <windows.h>
#include <set>
#include <string>

// The pointers are null until load binds them, and one stays null when its export is missing.
// There is no destructor, so copies share the module handle and the DLL stays loaded.
struct FramehookApi {
    using Init = bool(WINAPI*)();
    using Release = void(WINAPI*)();
    using DoCrash = void(WINAPI*)();
    using SetCursorFn = void(WINAPI*)(HCURSOR);
    using GetDefaultCursor = HCURSOR(WINAPI*)();
    using SetCallback = void(WINAPI*)(void*);

    HMODULE module = nullptr;
    Init init = nullptr;
    Release release = nullptr;
    DoCrash doCrash = nullptr;
    SetCursorFn setCursor = nullptr;
    GetDefaultCursor getDefaultCursor = nullptr;
    SetCallback setFullScreenCallback = nullptr;
    SetCallback setLogCallback = nullptr;

    // x86 exports carry stdcall decorations (_name@bytes); x64 has plain names.
    static std::string exportName(const char* name, int argumentBytes)
    {
#if defined(_WIN64)
        (void)argumentBytes;
        return name;
#else
        // With 4 argument bytes, win32_proc_set_cursor becomes _win32_proc_set_cursor@4.
        return "_" + std::string(name) + "@" + std::to_string(argumentBytes);
#endif
    }

    static std::set<std::string> expectedExportNames()
    {
        // The byte counts are those of x86, where a cursor handle or a pointer takes 4 bytes. As a
        // set, the names compare equal whatever their order in the export table.
        return {exportName("win32_proc_intercept_init", 0), exportName("win32_proc_intercept_release", 0),
                exportName("win32_proc_intercept_do_crash", 0), exportName("win32_proc_set_cursor", 4),
                exportName("win32_proc_get_default_cursor", 0),
                exportName("win32_proc_set_fullscreen_callback", 4),
                exportName("win32_proc_set_log_callback", 4)};
    }

    // True when the DLL loaded and every export was found.
    bool load(const char* path = "framehook.dll")
    {
        module = LoadLibraryA(path);
        if (!module)
            return false;
        bool all = true;
        // Taking the member by reference lets decltype supply its own pointer type, so one lambda
        // serves every signature. A missing export clears the result, but the remaining ones are
        // still bound.
        auto bind = [&](auto& fn, const char* name, int bytes) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(
                reinterpret_cast<void*>(GetProcAddress(module, exportName(name, bytes).c_str())));
            all = all && fn != nullptr;
        };
        bind(init, "win32_proc_intercept_init", 0);
        bind(release, "win32_proc_intercept_release", 0);
        bind(doCrash, "win32_proc_intercept_do_crash", 0);
        bind(setCursor, "win32_proc_set_cursor", 4);
        bind(getDefaultCursor, "win32_proc_get_default_cursor", 0);
        bind(setFullScreenCallback, "win32_proc_set_fullscreen_callback", 4);
        bind(setLogCallback, "win32_proc_set_log_callback", 4);
        return all;
    }
};
