// Call stacks: capture, walk from a fault's frame, and the text of a stack (one line per frame).
// The memory tracker records allocation stacks with mzDbgCaptureStack and prints them with
// mzDbgStackText; the crash handler walks the faulting thread with mzDbgWalkFrames.
//
// Symbol lookups go through the debug-help layer (win32/dbghelp.h), prepared once on first use
// (mzDbgLoadHelp) and serialised by one module-wide recursive lock; captures take that lock only
// when the kernel's capture cannot follow the stack. Frames whose source file
// carries "dynobjmgr", "memman" or "dynobjop" in its name are the memory tracker's own and are
// left out of every stack text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Up to 16 code addresses, innermost first. A shorter stack ends with a zero entry; a stack of 16
// has none. A plain value: copy it freely.
struct mzDbgStackC {
  static constexpr int32_t maxFrames = 16;
  uint64_t frames[maxFrames] = {};

  // The number of entries before the first zero (at most 16).
  int32_t depth() const {
    int32_t count = 0;
    while (count < maxFrames && frames[count] != 0) ++count;
    return count;
  }
};

// Prepares the debug-help layer once; true when it is ready. Any thread.
bool mzDbgLoadHelp();

// The call stack of the caller: the first entry is the return address into the caller of
// mzDbgCaptureStack. Empty when the debug-help layer is not ready. Does not allocate.
void mzDbgCaptureStack(mzDbgStackC& stack);

// The stack from a given code address and frame address (a fault's instruction pointer and frame
// pointer), following the saved frame chain. An unreadable frame, a chain that goes backwards or
// jumps by more than 64 KiB, or one whose frames mzDbgStackWalk answers otherwise (a chain passes
// over frames that keep no frame pointer) gives mzDbgStackWalk's frames. Usable in a signal
// handler.
void mzDbgWalkFrames(uint64_t codeAddress, uint64_t frameAddress, mzDbgStackC& stack);
// The same through StackWalk64 of the debug-help layer.
void mzDbgStackWalk(uint64_t codeAddress, uint64_t frameAddress, mzDbgStackC& stack);

// Appends one line per frame, "%s(%d) : %s (%0x Modul: %s) SEQ: %s\n" (source file or "no file",
// line or 0, symbol, low 32 bits of the address, module file, code bytes). Nothing when the
// debug-help layer is not ready. Not for signal handlers (the text grows on the heap).
void mzDbgStackText(const mzDbgStackC& stack, std::string& text);
// The same into a fixed buffer, for signal handlers: appends from buffer[length], cuts what does
// not fit, keeps the buffer NUL-terminated and answers the new length. Does not allocate.
size_t mzDbgStackText(const mzDbgStackC& stack, char* buffer, size_t capacity, size_t length);

// The name of the symbol (function or object) that holds the address, as its module's symbol
// table spells it; false when no symbol holds it or the debug-help layer is not ready. Not for
// signal handlers.
bool mzDbgSymbolName(uint64_t address, std::string& name);

// The 8 code bytes at an address as lowercase hex digits (16 in all, NUL-terminated); the text
// ends before the first byte that cannot be read. Usable in a signal handler.
void mzDbgCodeBytes(uint64_t address, char (&text)[17]);
