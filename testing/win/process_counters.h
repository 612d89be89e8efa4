// The two figures a long run watches for growth: the process's private
// commit and the number of handles it holds. Under Wine 8 PrivateUsage and
// GetProcessHandleCount read 0, so the commit is PagefileUsage (what Wine
// reports as the process's private memory) and the handles are counted in
// the system handle table (NtQuerySystemInformation, class 16), which Wine
// fills correctly.
#pragma once
#include <windows.h>
#include <psapi.h>

#include <cstdint>
#include <vector>

namespace process_counters {

// The system handle table as class 16 returns it.
struct HandleEntry {
  USHORT processId;
  USHORT creatorBackTraceIndex;
  UCHAR objectTypeIndex;
  UCHAR attributes;
  USHORT handle;
  PVOID object;
  ULONG grantedAccess;
};
struct HandleTable {
  ULONG count;
  HandleEntry entries[1];
};

constexpr ULONG kSystemHandleInformation = 16;
constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);

// Bytes of private commit; 0 when it cannot be read.
inline std::uint64_t privateCommit() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) return 0;
  return counters.PagefileUsage;
}

// Handles this process holds; -1 when the table cannot be read.
inline long handleCount() {
  using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
  static const Query query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return -1;
  // The table of the whole system: grown until it fits (it may grow between two calls).
  static std::vector<unsigned char> buffer(1 << 16);
  for (int attempt = 0; attempt < 8; ++attempt) {
    ULONG needed = 0;
    const LONG status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status == kInfoLengthMismatch) {
      buffer.resize(needed > buffer.size() ? needed + 4096 : buffer.size() * 2);
      continue;
    }
    if (status < 0) return -1;
    const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
    const std::size_t room = (buffer.size() - offsetof(HandleTable, entries)) / sizeof(HandleEntry);
    const std::size_t count = table->count < room ? table->count : room;
    const USHORT self = static_cast<USHORT>(GetCurrentProcessId());
    long mine = 0;
    for (std::size_t i = 0; i < count; ++i) mine += table->entries[i].processId == self;
    return mine;
  }
  return -1;
}

}  // namespace process_counters
