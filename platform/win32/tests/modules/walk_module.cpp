// A module that calls back through a frame of its own, built twice (QUIL_WALK_FRAME 1 and 2) with
// the call at the same place and frames of different shape: the stack walk tests unload one and
// load the other where it was, and a walk through the second must not step by the first's rules.
// Both are 17 bytes of code, and the return address lies 12 bytes in.
//   1: the frame address is the stack pointer plus 32;
//   2: the frame pointer is saved, and the frame address is the frame pointer plus 16.
#if QUIL_WALK_FRAME == 1
#define QUIL_WALK_BODY         \
  "  sub $24, %rsp\n"          \
  "  .cfi_def_cfa_offset 32\n" \
  "  mov %rdi, %rax\n"         \
  "  mov %rsi, %rdi\n"         \
  "  call *%rax\n"             \
  "  add $24, %rsp\n"          \
  "  .cfi_def_cfa_offset 8\n"  \
  "  ret\n"
#else
#define QUIL_WALK_BODY             \
  "  push %rbp\n"                  \
  "  .cfi_def_cfa_offset 16\n"     \
  "  .cfi_offset %rbp, -16\n"      \
  "  mov %rsp, %rbp\n"             \
  "  .cfi_def_cfa_register %rbp\n" \
  "  mov %rdi, %rax\n"             \
  "  mov %rsi, %rdi\n"             \
  "  call *%rax\n"                 \
  "  pop %rbp\n"                   \
  "  .cfi_def_cfa %rsp, 8\n"       \
  "  ret\n"                        \
  "  nop\n  nop\n  nop\n"
#endif

// void quilWalkThrough(void (*callback)(void*), void* data): calls callback(data).
__asm__(
    "  .text\n"
    "  .globl quilWalkThrough\n"
    "  .type quilWalkThrough, @function\n"
    "  .p2align 8\n"  // at the same place in both builds, whose call frame information differs in size
    "quilWalkThrough:\n"
    "  .cfi_startproc\n" QUIL_WALK_BODY
    "  .cfi_endproc\n"
    "  .size quilWalkThrough, .-quilWalkThrough\n");
