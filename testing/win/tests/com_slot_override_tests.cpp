#include "testing/win/com_slot_override.h"

#include <gtest/gtest.h>

namespace {

// An object's function table alone, in a page of its own with the given
// protection, as a real table sits in read-only data.
struct TableInPage {
  explicit TableInPage(DWORD protection) {
    page = static_cast<void**>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    page[0] = reinterpret_cast<void*>(0x1111);
    page[1] = reinterpret_cast<void*>(0x2222);
    DWORD previous = 0;
    VirtualProtect(page, 4096, protection, &previous);
  }
  ~TableInPage() { VirtualFree(page, 0, MEM_RELEASE); }
  DWORD protection() const {
    MEMORY_BASIC_INFORMATION info = {};
    VirtualQuery(page, &info, sizeof info);
    return info.Protect;
  }
  void** page = nullptr;
  void* object = &page;  // an object is a pointer to its table
};

TEST(ComSlotOverride, ReplacesTheSlotInAReadOnlyTableAndPutsItBack) {
  for (const DWORD protection : {DWORD{PAGE_READONLY}, DWORD{PAGE_EXECUTE_READ}}) {
    SCOPED_TRACE(protection);
    TableInPage table(protection);
    void* const replacement = reinterpret_cast<void*>(0x3333);
    {
      ComSlotOverride override(table.object, 1, replacement);
      EXPECT_EQ(ComSlotOverride::current(table.object, 1), replacement);
      EXPECT_EQ(override.original(), reinterpret_cast<void*>(0x2222));
      EXPECT_EQ(ComSlotOverride::current(table.object, 0), reinterpret_cast<void*>(0x1111));
      EXPECT_EQ(table.protection(), protection) << "writable only for the moment of the write";
    }
    EXPECT_EQ(ComSlotOverride::current(table.object, 1), reinterpret_cast<void*>(0x2222));
    EXPECT_EQ(table.protection(), protection);
  }
}

// A table whose page cannot be opened for writing (a read-only view of a
// section) stops the program with the reason, instead of a bare access
// violation or an override that silently did nothing.
TEST(ComSlotOverrideDeathTest, APageThatCannotBeOpenedStopsTheProgramSayingWhy) {
  HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 4096, nullptr);
  ASSERT_NE(section, nullptr);
  void** view = static_cast<void**>(MapViewOfFile(section, FILE_MAP_READ, 0, 0, 4096));
  ASSERT_NE(view, nullptr);
  void* object = &view;
  EXPECT_DEATH(ComSlotOverride(object, 0, reinterpret_cast<void*>(0x3333)),
               "VirtualProtect could not open the slot for writing");
  UnmapViewOfFile(view);
  CloseHandle(section);
}

}  // namespace
