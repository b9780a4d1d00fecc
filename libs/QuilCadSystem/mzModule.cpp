#include "QuilCadSystem/mzModule.h"

#include <cstring>
#include <cwchar>
#include <vector>

mzModuleMapC* mzModuleMapC::instance() { return mzModuleWideT<mzModuleMapC, cleanupPriority>::instance(); }

bool mzModuleMapC::lookup(uintptr_t address, std::wstring& name) {
  auto it = modulesByBase_.upper_bound(address);
  if (it == modulesByBase_.begin()) return false;
  --it;
  const HMODULE handle = it->second;
  const auto info = infoByHandle_.find(handle);
  if (info == infoByHandle_.end()) return false;
  if (address < info->second.base || address >= info->second.base + info->second.size) return false;
  auto named = namesByHandle_.find(handle);
  if (named == namesByHandle_.end()) {
    std::vector<wchar_t> buffer(2048);
    const DWORD n = GetModuleFileNameW(handle, buffer.data(), 2048);
    named = namesByHandle_.emplace(handle, std::wstring(buffer.data(), n)).first;
  }
  name = named->second;
  return true;
}

void mzModuleMapC::refresh() {
  std::vector<HMODULE> handles(1024);
  DWORD needed = 0;
  if (!EnumProcessModules(GetCurrentProcess(), handles.data(), 1024 * sizeof(HMODULE), &needed)) return;
  const size_t count = std::min<size_t>(needed / sizeof(HMODULE), 1024);
  for (size_t i = 0; i < count; ++i) {
    const HMODULE handle = handles[i];
    if (infoByHandle_.count(handle)) continue;
    MODULEINFO info{};
    if (!GetModuleInformation(GetCurrentProcess(), handle, &info, sizeof(info))) continue;
    const auto base = reinterpret_cast<uintptr_t>(info.lpBaseOfDll);
    modulesByBase_[base] = handle;
    infoByHandle_[handle] = {base, info.SizeOfImage, info.EntryPoint};
  }
}

std::wstring mzModuleMapC::moduleFileName(const void* address, bool mayRefresh) {
  const auto where = reinterpret_cast<uintptr_t>(address);
  mzCriticalSectionLockC guard(lock_);
  std::wstring name;
  if (lookup(where, name)) return name;
  if (!mayRefresh) return {};
  refresh();
  return lookup(where, name) ? name : std::wstring();
}

std::wstring mzComModuleFileName(const void* address, bool mayRefresh) {
  return mzModuleMapC::instance()->moduleFileName(address, mayRefresh);
}

void QuilCoreGetModuleFileName(const void* address, wchar_t* buffer, uint32_t size) {
  if (!buffer || size == 0) return;
  const std::wstring name = mzComModuleFileName(address, true);
  const size_t n = std::min<size_t>(name.size(), size - 1);
  std::wmemcpy(buffer, name.data(), n);
  buffer[n] = 0;
}

// Set to a non-zero value only in the copy of the base library that test programs share as a
// shared library (see cmake/QuilBuild.cmake). Hidden, so it binds within its own module's link and
// never to another module's: every other copy (programs, plug-ins, modules) sees it undefined.
extern "C" __attribute__((weak, visibility("hidden"))) const int32_t mzBaseSharedByPrograms;

namespace {

// Whether this copy is the programs' shared one. That copy stands for the program that loaded it:
// "this module" is then the program, as it is for a copy linked into the program.
bool sharedByPrograms() { return &mzBaseSharedByPrograms != nullptr && mzBaseSharedByPrograms != 0; }

// The first module of the process, the program: its base address and extent.
bool programExtent(uintptr_t& base, uintptr_t& size) {
  HMODULE first = nullptr;
  DWORD needed = 0;
  MODULEINFO info{};
  if (!EnumProcessModules(GetCurrentProcess(), &first, sizeof first, &needed) || !first ||
      !GetModuleInformation(GetCurrentProcess(), first, &info, sizeof info))
    return false;
  base = reinterpret_cast<uintptr_t>(info.lpBaseOfDll);
  size = info.SizeOfImage;
  return true;
}

wchar_t thisModuleName[2048];
int32_t thisModuleNameFilled = 0;
mzCriticalSectionC thisModuleLock;

}  // namespace

const wchar_t* mzThisModuleFileName() {
  if (__atomic_load_n(&thisModuleNameFilled, __ATOMIC_ACQUIRE)) return thisModuleName;
  mzCriticalSectionLockC guard(thisModuleLock);
  if (!thisModuleNameFilled) {
    const void* self = reinterpret_cast<const void*>(&mzThisModuleFileName);
    uintptr_t base = 0;
    uintptr_t size = 0;
    if (sharedByPrograms() && programExtent(base, size)) self = reinterpret_cast<const void*>(base);
    QuilCoreGetModuleFileName(self, thisModuleName, 2048);
    __atomic_store_n(&thisModuleNameFilled, 1, __ATOMIC_RELEASE);
  }
  return thisModuleName;
}

const wchar_t* mzThisModuleBaseName() {
  const wchar_t* name = mzThisModuleFileName();
  const wchar_t* base = name;
  for (const wchar_t* p = name; *p; ++p)
    if (*p == L'/' || *p == L'\\') base = p + 1;
  return base;
}

bool mzThisModuleIsProgram() {
  if (sharedByPrograms()) return true;
  uintptr_t base = 0;
  uintptr_t size = 0;
  if (!programExtent(base, size)) return false;
  const auto self = reinterpret_cast<uintptr_t>(&mzThisModuleIsProgram);
  return self >= base && self - base < size;
}
