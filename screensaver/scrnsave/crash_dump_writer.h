#pragma once

#include <windows.h>

namespace scrnsave {

// Told on the dump writer's thread once a crash was handled: the path of the
// dump written, or "" with the Windows error that kept it from being
// written; then the process ends.
using CrashReport = void (*)(const char* dumpPath, DWORD exceptionCode, const void* exceptionAddress, DWORD error);

// Makes a fatal fault anywhere in the process leave a minidump (thread
// stacks, the exception and the module list) in the crash folder and end
// the process with the exception's code. Faults in window procedures and
// timer dispatch are caught where they happen: 64-bit Windows and Wine
// swallow exceptions raised there, so an unhandled-exception filter alone
// would never run for them. Installed once, first thing in the process.
void installCrashDumps();

// The folder the dumps go to, with its trailing backslash; until it is set
// a crash still ends the process, without a dump.
void setCrashDumpFolder(const char* folder);

void setCrashReport(CrashReport report);

} // namespace scrnsave
