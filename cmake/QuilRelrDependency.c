/* Linked into every program and module whose relative relocations are packed as RELR: a reference
 * to glibc's version GLIBC_ABI_DT_RELR, which the loader requires of a file with such relocations
 * (the linker adds the version to the file's needs; the value is never read). */
extern const char quil_glibc_abi_dt_relr[];
__asm__(".symver quil_glibc_abi_dt_relr, GLIBC_ABI_DT_RELR@GLIBC_ABI_DT_RELR");
__attribute__((used)) static const void* const quil_relr_dependency = quil_glibc_abi_dt_relr;
