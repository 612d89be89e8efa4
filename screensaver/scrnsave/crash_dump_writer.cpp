#include "screensaver/scrnsave/crash_dump_writer.h"

#include "screensaver/scrnsave/crash_dump_names.h"

#include <dbghelp.h>

#include <cstdio>
#include <string>
#include <vector>

namespace scrnsave {

namespace {

using WriteDumpFunction = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                        PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

// Faults that end a program wherever they come from. Other codes are left
// to whoever raised them: debugger output, C++ exceptions, breakpoints and
// guard pages are raised and handled on purpose.
constexpr DWORD kHeapCorruption = 0xC0000374;
constexpr DWORD kFatalCodes[] = {
    EXCEPTION_ACCESS_VIOLATION, EXCEPTION_ILLEGAL_INSTRUCTION, EXCEPTION_STACK_OVERFLOW,
    EXCEPTION_INT_DIVIDE_BY_ZERO, EXCEPTION_IN_PAGE_ERROR,       kHeapCorruption,
};

// Thread stacks, the exception record and the module list; no heap.
constexpr MINIDUMP_TYPE kDumpType = MiniDumpNormal;
// A writer blocked on a lock the faulting thread held must not keep the
// process alive.
constexpr DWORD kWriteTimeoutMs = 20000;
constexpr SIZE_T kWriterStack = 256 * 1024;

struct Crash {
    WriteDumpFunction writeDump = nullptr;
    // A stack overflow's dump is written on a thread made at start-up: it
    // has a whole stack, and needs no thread start while the faulting thread
    // may hold the loader's lock.
    HANDLE writer = nullptr;
    DWORD writerThreadId = 0;
    HANDLE crashed = nullptr;
    HANDLE handled = nullptr;
    char folder[MAX_PATH] = "";
    CrashReport report = nullptr;

    volatile LONG taken = 0;
    DWORD threadId = 0;
    EXCEPTION_POINTERS* pointers = nullptr;
    DWORD code = 0;
};

Crash crash;

bool isFatal(DWORD code)
{
    for (DWORD fatal : kFatalCodes)
        if (code == fatal)
            return true;
    return false;
}

void deleteDumpsBeyondTheLimit()
{
    std::vector<std::string> names;
    const std::string folder = crash.folder;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((folder + "crash-*.dmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    for (const std::string& name : crashDumpsBeyond(names, kCrashDumpsKept))
        DeleteFileA((folder + name).c_str());
}

// Returns the Windows error that kept the dump from being written, or 0.
DWORD writeDump(char* path, std::size_t size)
{
    path[0] = '\0';
    if (crash.folder[0] == '\0')
        return ERROR_PATH_NOT_FOUND;
    if (crash.writeDump == nullptr)
        return ERROR_PROC_NOT_FOUND;
    SYSTEMTIME now;
    GetSystemTime(&now);
    const CrashTime time = {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    char name[64];
    if (!formatCrashDumpName(time, GetCurrentProcessId(), name, sizeof(name)))
        return ERROR_INVALID_NAME;
    const int length = std::snprintf(path, size, "%s%s", crash.folder, name);
    if (length < 0 || static_cast<std::size_t>(length) >= size) {
        path[0] = '\0';
        return ERROR_FILENAME_EXCED_RANGE;
    }
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        path[0] = '\0';
        return GetLastError();
    }
    MINIDUMP_EXCEPTION_INFORMATION exception = {crash.threadId, crash.pointers, FALSE};
    DWORD error = 0;
    if (!crash.writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, kDumpType, &exception, nullptr, nullptr))
        error = GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT;
    CloseHandle(file);
    if (error != 0) {
        DeleteFileA(path);
        path[0] = '\0';
    }
    return error;
}

void writeDumpAndReport()
{
    char path[MAX_PATH + 64];
    const DWORD error = writeDump(path, sizeof(path));
    if (error == 0)
        deleteDumpsBeyondTheLimit();
    if (crash.report)
        crash.report(path, crash.code, crash.pointers->ExceptionRecord->ExceptionAddress, error);
}

DWORD WINAPI dumpWriter(void*)
{
    WaitForSingleObject(crash.crashed, INFINITE);
    writeDumpAndReport();
    SetEvent(crash.handled);
    return 0;
}

LONG handleCrash(EXCEPTION_POINTERS* pointers)
{
    if (InterlockedCompareExchange(&crash.taken, 1, 0) != 0) {
        // A fault while handling one (in the writer, or in the thread that
        // waits for it) ends the process at once rather than looping;
        // another thread that faults meanwhile waits for the first to end it.
        const DWORD self = GetCurrentThreadId();
        if (self == crash.writerThreadId || self == crash.threadId)
            TerminateProcess(GetCurrentProcess(), crash.code);
        for (;;)
            Sleep(INFINITE);
    }
    crash.threadId = GetCurrentThreadId();
    crash.pointers = pointers;
    crash.code = pointers->ExceptionRecord->ExceptionCode;
    // Written here, unless the stack is what ran out: the system's writer
    // puts the whole stack of the thread that calls it into the dump, which
    // for the faulting thread is what the dump is for.
    if (crash.code == EXCEPTION_STACK_OVERFLOW && crash.writer != nullptr && SetEvent(crash.crashed))
        WaitForSingleObject(crash.handled, kWriteTimeoutMs);
    else
        writeDumpAndReport();
    TerminateProcess(GetCurrentProcess(), crash.code);
    return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI onFirstChance(EXCEPTION_POINTERS* pointers)
{
    if (!isFatal(pointers->ExceptionRecord->ExceptionCode))
        return EXCEPTION_CONTINUE_SEARCH;
    return handleCrash(pointers);
}

LONG WINAPI onUnhandled(EXCEPTION_POINTERS* pointers)
{
    return handleCrash(pointers);
}

} // namespace

void installCrashDumps()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // From the system folder only: a dbghelp.dll beside the program is not
    // the system's. Loaded now, so that a crash needs no loader work.
    char path[MAX_PATH];
    const UINT length = GetSystemDirectoryA(path, MAX_PATH);
    if (length > 0 && length < MAX_PATH - sizeof("\\dbghelp.dll")) {
        lstrcatA(path, "\\dbghelp.dll");
        if (HMODULE dbghelp = LoadLibraryA(path))
            crash.writeDump = reinterpret_cast<WriteDumpFunction>(
                reinterpret_cast<void*>(GetProcAddress(dbghelp, "MiniDumpWriteDump")));
    }
    crash.crashed = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    crash.handled = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (crash.crashed != nullptr && crash.handled != nullptr)
        crash.writer = CreateThread(nullptr, kWriterStack, dumpWriter, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION,
                                    &crash.writerThreadId);
    // First in line: ahead of every frame-based handler, those of the
    // system's window-procedure and timer dispatch included.
    AddVectoredExceptionHandler(1, onFirstChance);
    SetUnhandledExceptionFilter(onUnhandled);
}

void setCrashDumpFolder(const char* folder)
{
    if (folder == nullptr || lstrlenA(folder) >= MAX_PATH)
        return;
    lstrcpynA(crash.folder, folder, MAX_PATH);
}

void setCrashReport(CrashReport report)
{
    crash.report = report;
}

} // namespace scrnsave
