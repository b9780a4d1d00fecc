// Any text as a saved document of the Inventor stand-in: opening it answers a document or a failing
// status, never a crash; a document it opens saves to a file that opens and saves again to the same
// bytes.
#include <dlfcn.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "seFuzzStandin.h"

namespace {

using sefuzz::check;
using sefuzz::invoke;

std::string folder() { return sefuzz::runFolder("invdocument-fuzz"); }

// The documents of the stand-in's application, made once through the installed module's class
// object.
IDispatch* documents() {
  static IDispatch* held = [] {
    (void)setenv("TAVORIN", QUIL_INST_DIR, 0);
    check(SUCCEEDED(CoInitialize(nullptr)));
    void* module = dlopen(QUIL_INST_DIR "/cad/inventor/inventor.so", RTLD_NOW);
    using getT = HRESULT(REFCLSID, REFIID, void**);
    auto* get = module ? reinterpret_cast<getT*>(dlsym(module, "DllGetClassObject")) : nullptr;
    constexpr CLSID application{0x7B3C1D2E, 0x4F50, 0x4A61, {0x8B, 0x72, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18}};
    IClassFactory* factory = nullptr;
    check(get && get(application, IID_IClassFactory, reinterpret_cast<void**>(&factory)) == S_OK);
    IDispatch* app = nullptr;
    check(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&app)) == S_OK);
    factory->Release();
    _variant_t found;
    check(invoke(app, 0x3000103, DISPATCH_PROPERTYGET, {}, found) == S_OK && found.vt == VT_DISPATCH);
    found.pdispVal->AddRef();
    return found.pdispVal;
  }();
  return held;
}

std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opens the file and saves a copy as saved; false when it does not open. The document is closed.
bool openAndSave(const std::string& file, const std::string& saved) {
  _variant_t document;
  if (invoke(documents(), 0x3000302, DISPATCH_METHOD, {_variant_t(file.c_str())}, document) != S_OK)
    return false;
  check(document.vt == VT_DISPATCH && document.pdispVal);
  _variant_t ignored;
  check(invoke(document.pdispVal, 0x300020a, DISPATCH_METHOD, {_variant_t(saved.c_str()), _variant_t(true)},
               ignored) == S_OK);
  check(invoke(document.pdispVal, 90027, DISPATCH_METHOD, {_variant_t(true)}, ignored) == S_OK);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = folder() + "/input.ipt", first = folder() + "/first.ipt",
                    second = folder() + "/second.ipt";
  std::ofstream(input, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!openAndSave(input, first)) return 0;
  check(openAndSave(first, second));
  check(contentsOf(first) == contentsOf(second));
  return 0;
}
