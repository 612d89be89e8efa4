// Puts another function into one slot of a COM object's function table while
// the override lives, and puts the original back when it goes. The table is
// shared by every object of the class, so one override covers them all: a
// real Direct3D device can then report a state Wine never reaches, have its
// calls counted or timed, or have its frames read.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

class ComSlotOverride {
 public:
  ComSlotOverride(void* object, std::size_t slot, void* replacement)
      : slot_(*static_cast<void***>(object) + slot), original_(*slot_) {
    write(replacement);
  }
  ~ComSlotOverride() { write(original_); }
  ComSlotOverride(const ComSlotOverride&) = delete;
  ComSlotOverride& operator=(const ComSlotOverride&) = delete;

  // The function an object's slot holds now.
  static void* current(void* object, std::size_t slot) { return (*static_cast<void***>(object))[slot]; }

  // The function the slot held before.
  template <typename Function = void*>
  Function original() const {
    return reinterpret_cast<Function>(original_);
  }

 private:
  void write(void* function) {
    // Writable for a moment, and executable too: the table may share its page with code.
    DWORD previous = 0;
    if (!VirtualProtect(slot_, sizeof *slot_, PAGE_EXECUTE_READWRITE, &previous)) fail("open the slot for writing");
    *slot_ = function;
    DWORD opened = 0;
    if (!VirtualProtect(slot_, sizeof *slot_, previous, &opened)) fail("give the slot its protection back");
    FlushInstructionCache(GetCurrentProcess(), slot_, sizeof *slot_);
  }

  // A table left unchanged, or left writable, would make whatever runs next
  // measure or test something else: stop at once, saying why.
  [[noreturn]] void fail(const char* step) const {
    std::fprintf(stderr, "ComSlotOverride: VirtualProtect could not %s at %p (error %lu)\n", step,
                 static_cast<void*>(slot_), static_cast<unsigned long>(GetLastError()));
    std::fflush(stderr);
    std::abort();
  }

  void** slot_;
  void* original_;
};
