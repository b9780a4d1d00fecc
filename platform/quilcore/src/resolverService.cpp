// The resolver service: the base library's resolution rules (the quilenvrules library) over the core's own
// explicit values, the start.env found by climbing from the core library's own folder, the system, the
// installation keys and the OS variables.
#include <dlfcn.h>

#include <mutex>
#include <string>

#include "QuilCadSystem/envrules/mzEnvRules.h"
#include "quilcore/mzIResolverService.h"
#include "quilcore/quilcoreExport.h"
#include "quilcore/quilcoreResolverControl.h"
#include "staticService.h"
#include "stringText.h"

namespace {

struct resolverStateS {
  std::recursive_mutex mutex;
  mzEnvVariableListC explicitValues;
  mzEnvVariableListC startEnv;
  mzEnvVariableListC osValues;
  bool startEnvLoaded = false;
};

resolverStateS& state() {
  static resolverStateS s;
  return s;
}

std::wstring ownFileName() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ownFileName), &info) || !info.dli_fname) return {};
  return mzEnvRules::wideFromLocal(info.dli_fname);
}

bool explicitSource(const std::wstring& name, std::wstring& value) {
  std::lock_guard<std::recursive_mutex> guard(state().mutex);
  return state().explicitValues.get(name, value);
}

bool startEnvSource(const std::wstring& name, std::wstring& value) {
  resolverStateS& s = state();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  if (!s.startEnvLoaded) {
    s.startEnvLoaded = true;
    mzEnvRules::loadStartEnvFrom(ownFileName(), s.startEnv);
  }
  return s.startEnv.get(name, value);
}

bool userKeySource(const std::wstring& name, std::wstring& value) {
  return mzEnvRules::readInstallationKey(HKEY_CURRENT_USER, name, value);
}

bool machineKeySource(const std::wstring& name, std::wstring& value) {
  return mzEnvRules::readInstallationKey(HKEY_LOCAL_MACHINE, name, value);
}

bool osSource(const std::wstring& name, std::wstring& value) {
  std::lock_guard<std::recursive_mutex> guard(state().mutex);
  return state().osValues.get(name, value);
}

constexpr mzEnvRules::sourceTableS coreSources = {
    &explicitSource, &startEnvSource,   &mzEnvRules::systemVariable,
    &userKeySource,  &machineKeySource, &osSource};

class resolverServiceC final : public quilcore::staticServiceT<mzIResolverService> {
 public:
  resolverServiceC() { mzEnvRules::setOsVariables(state().osValues); }

  unsigned resolve(const mzComStringC& input, mzComStringC& output, uint32_t sources) override {
    mzComStringHandle in = quilcore::clientStringHandle(&input);
    mzComStringHandle out = quilcore::clientStringHandle(&output);
    if (!in || !out) return 1;
    const std::wstring text = mzEnvRules::wideFromLocal(quilcore::utf8Of(in).c_str());
    std::wstring resolved;
    {
      std::lock_guard<std::recursive_mutex> guard(state().mutex);
      resolved = mzEnvRules::resolveText(text, mzEnvRules::sourcesOf(sources, coreSources));
    }
    out->text.clear();
    const std::string bytes = mzEnvRules::localFromWide(resolved);
    quilcore::appendFromUtf8(out->text, bytes.data(), bytes.size());
    return 0;
  }
  unsigned reserved1(uintptr_t, uintptr_t) override { return 1; }
  unsigned reserved2(uintptr_t, uintptr_t) override { return 1; }
};

resolverServiceC& resolverService() {
  static resolverServiceC service;
  return service;
}

const quilcoreResolverControlS controlTable = {
    [](const wchar_t* moduleFileName) {
      resolverStateS& s = state();
      std::lock_guard<std::recursive_mutex> guard(s.mutex);
      s.startEnv.clear();
      s.startEnvLoaded = true;
      mzEnvRules::loadStartEnvFrom(moduleFileName ? moduleFileName : L"", s.startEnv);
    },
    [](const wchar_t* name, const wchar_t* value) {
      std::lock_guard<std::recursive_mutex> guard(state().mutex);
      state().explicitValues.set(name ? name : L"", value ? value : L"");
    },
    [] {
      resolverStateS& s = state();
      std::lock_guard<std::recursive_mutex> guard(s.mutex);
      s.explicitValues.clear();
      s.startEnv.clear();
      s.startEnvLoaded = false;
    },
};

}  // namespace

QUILCORE_EXPORT unsigned getResolverService(mzIResolverService** service) {
  if (!service) return 1;
  *service = &resolverService();
  return 0;
}

QUILCORE_EXPORT const quilcoreResolverControlS* quilcoreResolverControl() { return &controlTable; }
