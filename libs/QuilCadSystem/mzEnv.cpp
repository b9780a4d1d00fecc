/*
 * Keeps the installation variables in one store and answers lookups from it, leaving the parsing
 * and resolving to mzEnvRules. A resolve call turns its source bits into a list of functions from
 * localSources, and those functions come back here to read the store or the registry. The
 * start.env and OS lists are filled by the first lookup that needs them, under mzEnvLock, which
 * guards the setters too.
 */
#include "QuilCadSystem/mzEnv.h"

#include <string>
#include <vector>

#include "QuilCadSystem/mzModule.h"
#include "QuilCadSystem/mzModuleWide.h"

mzCriticalSectionC mzEnvLock;

namespace {

using mzEnvStoreInstanceT = mzModuleWideT<mzEnvStoreC, mzEnvStoreC::cleanupPriority>;

// The entries are matched to the table's members by position. All six functions have the same
// signature, so two swapped entries would still compile and read the wrong source.
constexpr mzEnvRules::sourceTableS localSources = {&mzEnvExplicitVariable, &mzEnvStartEnvVariable,
                                                   &mzEnvSystem,           &mzEnvRegistryUser,
                                                   &mzEnvRegistryMachine,  &mzEnvOsVariable};

}  // namespace

mzEnvStoreC* mzEnvStoreC::instance() { return mzEnvStoreInstanceT::instance(); }

// Drops the placement that findReferences reports and moves out only the references; the list it
// returned lives until the loop ends.
std::vector<mzEnvReferenceC> mzEnvParseReferences(const std::wstring& text) {
  std::vector<mzEnvReferenceC> out;
  for (mzEnvRules::placedReferenceS& placed : mzEnvRules::findReferences(text)) {
    out.push_back(std::move(placed.reference));
  }
  return out;
}

std::wstring mzEnvResolve(const std::wstring& text, uint32_t sources) {
  // Held over the whole text, so a setter on another thread cannot change a list between two
  // references. The source functions lock again, which works because the lock is recursive.
  mzCriticalSectionLockC guard(mzEnvLock);
  return mzEnvResolveText(text, sources);
}

// Each store source still locks for its own lookup, but another thread's setter may come in
// between two lookups.
std::wstring mzEnvResolveText(const std::wstring& text, uint32_t sources) {
  // Text without references returns before a source list is built.
  if (mzEnvRules::findReferences(text).empty()) return text;
  return mzEnvRules::resolveText(text, mzEnvRules::sourcesOf(sources, localSources));
}

bool mzEnvResolveVariable(uint32_t sources, const std::wstring& name, std::wstring& value) {
  return mzEnvRules::resolveVariable(mzEnvRules::sourcesOf(sources, localSources), name, value);
}

bool mzEnvExplicitVariable(const std::wstring& name, std::wstring& value) {
  mzCriticalSectionLockC guard(mzEnvLock);
  return mzEnvStoreC::instance()->explicitVariables.get(name, value);
}

bool mzEnvStartEnvVariable(const std::wstring& name, std::wstring& value) {
  mzCriticalSectionLockC guard(mzEnvLock);
  mzEnvStoreC* store = mzEnvStoreC::instance();
  // Takes the lock a second time on this thread. The first lookup pays for the climb, later ones
  // return at the mark.
  mzEnvLoadStartEnv(store);
  return store->startEnv.get(name, value);
}

bool mzEnvOsVariable(const std::wstring& name, std::wstring& value) {
  mzCriticalSectionLockC guard(mzEnvLock);
  mzEnvStoreC* store = mzEnvStoreC::instance();
  if (!store->osVariablesFilled) {
    // Set before the fill, so a lookup coming back here on the same thread would not start a
    // second one.
    store->osVariablesFilled = true;
    mzEnvRules::setOsVariables(store->osVariables);
  }
  return store->osVariables.get(name, value);
}

// Uses nothing of the store, so no lock is taken here; the same holds for the two registry
// sources.
bool mzEnvSystem(const std::wstring& name, std::wstring& value) {
  return mzEnvRules::systemVariable(name, value);
}

bool mzEnvRegistryUser(const std::wstring& name, std::wstring& value) {
  return mzEnvRules::readInstallationKey(HKEY_CURRENT_USER, name, value);
}

bool mzEnvRegistryMachine(const std::wstring& name, std::wstring& value) {
  return mzEnvRules::readInstallationKey(HKEY_LOCAL_MACHINE, name, value);
}

bool mzEnvReadRegistryValue(HKEY root, const wchar_t* subKey, const wchar_t* valueName, std::wstring& value) {
  return mzEnvRules::readRegistryValue(root, subKey, valueName, value);
}

void mzEnvSetExplicit(const std::wstring& name, const std::wstring& value) {
  mzCriticalSectionLockC guard(mzEnvLock);
  mzEnvStoreC::instance()->explicitVariables.set(name, value);
}

void mzEnvSetExplicitA(const char* name, const char* value) {
  mzEnvSetExplicit(mzEnvRules::wideFromLocal(name), mzEnvRules::wideFromLocal(value));
}

void mzEnvSetOsVariable(const std::wstring& name, const std::wstring& value) {
  mzCriticalSectionLockC guard(mzEnvLock);
  mzEnvStoreC::instance()->osVariables.set(name, value);
}

void mzEnvSetOsVariableA(const char* name, const char* value) {
  mzEnvSetOsVariable(mzEnvRules::wideFromLocal(name), mzEnvRules::wideFromLocal(value));
}

bool mzReadTextLine(mzEnvTextFileC& file, char* buffer, size_t size) {
  return mzEnvRules::readTextLine(file, buffer, size);
}

bool mzEnvReadSection(mzEnvTextFileC& file, mzEnvVariableListC& list, const std::wstring& header) {
  return mzEnvRules::readSection(file, list, header);
}

bool mzEnvStartEnvIsTrusted(const mzEnvTextFileC& file) { return mzEnvRules::isTrusted(file); }

bool mzEnvLoadStartEnvFrom(const std::wstring& moduleFileName, mzEnvVariableListC& list) {
  return mzEnvRules::loadStartEnvFrom(moduleFileName, list);
}

void mzEnvLoadStartEnv(mzEnvStoreC* store) {
  mzCriticalSectionLockC guard(mzEnvLock);
  // Tested under the lock, so two threads cannot both load the list.
  if (!store || store->startEnvLoaded) return;
  // Marks the attempt, not its success: when no file is found, the climb is not repeated at each
  // lookup.
  store->startEnvLoaded = true;
  const wchar_t* self = mzThisModuleFileName();
  // A std::wstring must not be built from a null pointer, so a missing name becomes empty text.
  mzEnvRules::loadStartEnvFrom(self ? self : L"", store->startEnv);
}

void mzEnvReloadStartEnvFrom(const std::wstring& moduleFileName) {
  mzCriticalSectionLockC guard(mzEnvLock);
  mzEnvStoreC* store = mzEnvStoreC::instance();
  // Without this, names that the new file lacks would keep their old values.
  store->startEnv.clear();
  // Stops the next lookup from climbing again from the module's own folder.
  store->startEnvLoaded = true;
  mzEnvRules::loadStartEnvFrom(moduleFileName, store->startEnv);
}
