// The resolver service: the stand-in's resolution rules (resolverRules.h) over the core's own
// explicit values, the start.env found by climbing from the core library's own folder, the system,
// the installation keys and the OS variables.
#include <dlfcn.h>

#include <mutex>
#include <string>

#include "quilcore/mzIResolverService.h"
#include "quilcore/quilcoreExport.h"
#include "quilcore/quilcoreResolverControl.h"
#include "resolverRules.h"
#include "resolverService.h"
#include "staticService.h"
#include "stringText.h"
#include "textcodec/utf8.h"

namespace {

namespace resolver = quilcore::resolver;

// The sources run with the lock held by resolve; the control functions take it too.
struct resolverStateS {
  // Guards the three fields below. It isn't recursive, so the sources, which run while it is held,
  // must not lock it themselves.
  std::mutex mutex;
  resolver::variablesC explicitValues;
  resolver::variablesC startEnv;
  // Means that a search was made or a file was set, not that one was found.
  bool startEnvLoaded = false;
};

resolverStateS& state() {
  static resolverStateS s;
  return s;
}

// Asks the loader which binary holds this very function, which gives the library's path and not
// the program's. An empty result leaves loadStartEnv no folder to climb, so it finds nothing.
std::wstring ownFileName() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ownFileName), &info) || !info.dli_fname) return {};
  std::wstring name;
  textcodec::utf8::appendDecoded(name, info.dli_fname, std::char_traits<char>::length(info.dli_fname));
  return name;
}

bool explicitSource(const std::wstring& name, std::wstring& value) {
  return state().explicitValues.get(name, value);
}

bool startEnvSource(const std::wstring& name, std::wstring& value) {
  resolverStateS& s = state();
  if (!s.startEnvLoaded) {
    // Set before the search, so that a failed one isn't repeated at each lookup. The search runs
    // only when a name gets past explicitSource or that source's bit is off.
    s.startEnvLoaded = true;
    resolver::loadStartEnv(ownFileName(), s.startEnv);
  }
  return s.startEnv.get(name, value);
}

bool userKeySource(const std::wstring& name, std::wstring& value) {
  return resolver::installationKey(HKEY_CURRENT_USER, name, value);
}

bool machineKeySource(const std::wstring& name, std::wstring& value) {
  return resolver::installationKey(HKEY_LOCAL_MACHINE, name, value);
}

// In the order they are asked.
constexpr resolver::sourceS coreSources[] = {
    {resolver::explicitBit, &explicitSource},         {resolver::startEnvBit, &startEnvSource},
    {resolver::systemBit, &resolver::systemVariable}, {resolver::userKeysBit, &userKeySource},
    {resolver::machineKeysBit, &machineKeySource},    {resolver::osBit, &resolver::osVariable}};

std::wstring resolveLocked(const std::wstring& text, uint32_t sources) {
  // Held for the whole resolution, file and registry reads included, so the values can't change
  // between two references of one text.
  std::lock_guard<std::mutex> guard(state().mutex);
  return resolver::resolve(text, sources, coreSources);
}

}  // namespace

// Gives the stored value as it is, without resolving references inside it. Takes the lock itself,
// so it must not be called from a source.
bool quilcore::resolver::installationVariable(const std::wstring& name, std::wstring& value) {
  std::lock_guard<std::mutex> guard(state().mutex);
  for (const resolver::sourceS& source : coreSources) {
    std::wstring found;
    if (!source.lookUp(name, found)) continue;
    // The first source that knows the name decides, even with an empty value: an explicit "" hides
    // a registry value of the same name. The caller's value is left untouched on false.
    if (found.empty()) return false;
    value = std::move(found);
    return true;
  }
  return false;
}

namespace {

class resolverServiceC final : public quilcore::staticServiceT<mzIResolverService> {
 public:
  unsigned resolve(const mzComStringC& input, mzComStringC& output, uint32_t sources) override {
    mzComStringHandle in = quilcore::clientStringHandle(&input);
    mzComStringHandle out = quilcore::clientStringHandle(&output);
    if (!in || !out) return 1;
    // The input is copied out before the output is cleared, so both may be the same string.
    const std::string inBytes = quilcore::utf8Of(in);
    std::wstring text;
    textcodec::utf8::appendDecoded(text, inBytes.data(), inBytes.size());
    const std::wstring resolved = resolveLocked(text, sources);
    std::string outBytes;
    textcodec::utf8::appendEncoded(outBytes, resolved.data(), resolved.size());
    out->text.clear();
    quilcore::appendFromUtf8(out->text, outBytes.data(), outBytes.size());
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
      std::lock_guard<std::mutex> guard(s.mutex);
      s.startEnv.clear();
      // Stays true even when no file is found, so startEnvSource doesn't fall back to the
      // library's own folder.
      s.startEnvLoaded = true;
      resolver::loadStartEnv(moduleFileName ? moduleFileName : L"", s.startEnv);
    },
    [](const wchar_t* name, const wchar_t* value) {
      std::lock_guard<std::mutex> guard(state().mutex);
      // A null value is stored as empty and doesn't remove the name: references to it then resolve
      // to nothing, and later sources aren't asked.
      state().explicitValues.set(name ? name : L"", value ? value : L"");
    },
    [] {
      resolverStateS& s = state();
      std::lock_guard<std::mutex> guard(s.mutex);
      s.explicitValues.clear();
      s.startEnv.clear();
      // Makes the next lookup search again from the library's own folder.
      s.startEnvLoaded = false;
    },
};

}  // namespace

// 63 is 0x3F, all six source bits from osBit (0x01) to explicitBit (0x20).
std::wstring quilcoreResolveAll(const std::wstring& text) { return resolveLocked(text, 63); }

// Hands out the one static instance, the same address at each call; a null service answers 1.
QUILCORE_EXPORT unsigned getResolverService(mzIResolverService** service) {
  if (!service) return 1;
  *service = &resolverService();
  return 0;
}

QUILCORE_EXPORT const quilcoreResolverControlS* quilcoreResolverControl() { return &controlTable; }
