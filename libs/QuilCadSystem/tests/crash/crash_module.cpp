// A module that faults on request: a null write, an integer division by zero, a pure call.
// The faulting instructions carry labels so the test can compare the logged location.
#include <cstring>

#define QUIL_CRASH_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" char quil_crash_null_fault[];
extern "C" char quil_crash_divide_fault[];

namespace quilcrash {

struct PureBase;
void runObject(PureBase* object);
extern void (*volatile runFromConstructor)(PureBase*);
// The classes have external linkage, so that the compiler cannot know every class derived from
// PureBase and drop the call. The base's constructor hands its object out through a pointer the
// compiler cannot see through, while its vtable (whose slot is the pure-call entry) is in place.
void (*volatile runFromConstructor)(PureBase*) = &runObject;

struct PureBase {
  PureBase() { runFromConstructor(this); }
  virtual ~PureBase() = default;
  virtual void run() = 0;
};

__attribute__((noinline)) void runObject(PureBase* object) { object->run(); }

struct PureDerived : PureBase {
  void run() override {}
};

}  // namespace quilcrash

namespace {

using namespace quilcrash;

__attribute__((noinline)) void writeThroughNull() {
  __asm__ volatile(
      "xorl %%eax, %%eax\n"
      ".globl quil_crash_null_fault\n"
      ".hidden quil_crash_null_fault\n"
      "quil_crash_null_fault:\n"
      "movl $1, (%%rax)\n" ::
          : "rax", "memory");
}

__attribute__((noinline)) void divideByZero() {
  __asm__ volatile(
      "movl $7, %%eax\n"
      "xorl %%ecx, %%ecx\n"
      "cltd\n"
      ".globl quil_crash_divide_fault\n"
      ".hidden quil_crash_divide_fault\n"
      "quil_crash_divide_fault:\n"
      "idivl %%ecx\n" ::
          : "rax", "rcx", "rdx");
}

__attribute__((noinline)) void callPureVirtual() { PureDerived object; }

// Calls through volatile pointers keep the faulting functions out of line and uncloned.
void (*volatile nullFault)() = &writeThroughNull;
void (*volatile divideFault)() = &divideByZero;
void (*volatile pureFault)() = &callPureVirtual;

}  // namespace

QUIL_CRASH_EXPORT const void* quilCrashFaultAddress(const char* kind) {
  if (std::strcmp(kind, "null") == 0) return quil_crash_null_fault;
  if (std::strcmp(kind, "divide") == 0) return quil_crash_divide_fault;
  return nullptr;
}

QUIL_CRASH_EXPORT void quilCrashRun(const char* kind) {
  if (std::strcmp(kind, "null") == 0) nullFault();
  if (std::strcmp(kind, "divide") == 0) divideFault();
  if (std::strcmp(kind, "pure") == 0) pureFault();
}
