// The seven exports of framehook, stdcall. On x86 they are exported under
// their decorated names (_name@bytes, see framehook.def); on x64 there is one
// calling convention and the plain names are exported.
#pragma once
#include <windows.h>

#if defined(_WIN64)
#define FRAMEHOOK_API __declspec(dllexport) __stdcall
#else
#define FRAMEHOOK_API __stdcall
#endif

extern "C" {
bool FRAMEHOOK_API win32_proc_intercept_init();
void FRAMEHOOK_API win32_proc_intercept_release();
void FRAMEHOOK_API win32_proc_intercept_do_crash();
void FRAMEHOOK_API win32_proc_set_cursor(HCURSOR cursor);
HCURSOR FRAMEHOOK_API win32_proc_get_default_cursor();
void FRAMEHOOK_API win32_proc_set_fullscreen_callback(void* callback);
void FRAMEHOOK_API win32_proc_set_log_callback(void* callback);
}
