// Inside the Windows stand-in: how the unwinder steps from a frame to the one it returns to, read
// from the frame's call frame information (.eh_frame, found with the unwinder's own
// _Unwind_Find_FDE) the way the unwinder reads it, for the common forms only: the frame address is
// the stack pointer or the frame pointer plus an offset, the return address and the caller's frame
// pointer are saved at offsets from it (or the frame pointer is left as it is, or the return
// address is undefined: the end of the stack). Anything else (expressions, registers saved in
// registers, signal frames, frames without call frame information) has no rule, and the unwinder
// walks such a stack itself. StackWalk64 follows these rules for walks given a stack pointer.
#pragma once

#include <cstdint>

namespace win32 {

struct FrameRuleS {
  enum : uint8_t { none = 0, fromStack = 1, fromFramePointer = 2 };
  // The frame address (the stack pointer of the frame returned to) is the stack pointer or the
  // frame pointer of this frame plus frameOffset.
  uint8_t frameFrom = none;
  int32_t frameOffset = 0;
  // The return address is saved at the frame address plus returnOffset; undefined: none.
  bool returnUndefined = false;
  int32_t returnOffset = 0;
  // The caller's frame pointer is saved at the frame address plus framePointerOffset; when not
  // saved, it is this frame's.
  bool framePointerSaved = false;
  int32_t framePointerOffset = 0;
};

// The rule of the frame that returns to address; false when it has none. Rules are kept by address
// with the stamp of the module build they were read from (stamp: nonzero, the same for the same
// build mapped at the same place), so that code loaded where other code was is read anew. Any
// thread; no heap and no lock.
bool frameRuleOf(uintptr_t address, uint64_t stamp, FrameRuleS& rule);

}  // namespace win32
