// Any text as a saved document of the Solid Edge stand-in: opening it answers a document or a
// failing status, never a crash; a document it opens saves to a file that opens and saves again to
// the same bytes.
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "seFuzzStandin.h"
#include "win32/comutil.h"
#include "win32/objbase.h"

namespace {

using sefuzz::check;
using sefuzz::invoke;

std::string folder() { return sefuzz::runFolder("sedocument-fuzz"); }

IDispatch* objectOf(const _variant_t& value) {
  check(value.vt == VT_DISPATCH && value.pdispVal);
  return value.pdispVal;
}

// The member files the seeds name, in the working folder: the parts flange.par and bolt.par with
// one coordinate system, and sub.asm of the two.
void makeMembers(IDispatch* documents) {
  check(chdir(folder().c_str()) == 0);
  SAFEARRAY* placement = SafeArrayCreateVector(VT_R8, 0, 16);
  double* numbers = nullptr;
  check(SafeArrayAccessData(placement, reinterpret_cast<void**>(&numbers)) == S_OK);
  for (int k = 0; k < 16; ++k) numbers[k] = k % 5 == 0 ? 1.0 : 0.0;
  (void)SafeArrayUnaccessData(placement);
  VARIANT held;
  VariantInit(&held);
  held.vt = VT_BYREF | VT_ARRAY | VT_R8;
  held.byref = &placement;
  _variant_t part, systems, assembly, occurrences, ignored;
  check(invoke(documents, 90005, DISPATCH_METHOD, {_variant_t("SolidEdge.PartDocument")}, part) == S_OK);
  check(invoke(objectOf(part), 24688, DISPATCH_PROPERTYGET, {}, systems) == S_OK);
  check(invoke(objectOf(systems), 16, DISPATCH_METHOD, {_variant_t(held)}, ignored) == S_OK);
  check(invoke(documents, 90005, DISPATCH_METHOD, {_variant_t("SolidEdge.AssemblyDocument")}, assembly) ==
        S_OK);
  check(invoke(objectOf(assembly), 16390, DISPATCH_PROPERTYGET, {}, occurrences) == S_OK);
  for (const char* name : {"flange.par", "bolt.par"}) {
    check(invoke(objectOf(part), 35, DISPATCH_METHOD, {_variant_t(name)}, ignored) == S_OK);
    check(invoke(objectOf(occurrences), 6, DISPATCH_METHOD, {_variant_t(name), _variant_t(held)}, ignored) ==
          S_OK);
  }
  check(invoke(objectOf(assembly), 35, DISPATCH_METHOD, {_variant_t("sub.asm")}, ignored) == S_OK);
  (void)SafeArrayDestroy(placement);
}

// The running application's documents, made once through the installed module.
IDispatch* documents() {
  static IDispatch* held = [] {
    IDispatch* app = sefuzz::newApplication();
    _variant_t found;
    check(invoke(app, 21, DISPATCH_PROPERTYGET, {}, found) == S_OK && found.vt == VT_DISPATCH);
    found.pdispVal->AddRef();
    makeMembers(found.pdispVal);
    return found.pdispVal;
  }();
  return held;
}

std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opens the file and saves it as saved; false when it does not open. The document is closed.
bool openAndSave(const std::string& file, const std::string& saved) {
  _variant_t document;
  if (invoke(documents(), 6, DISPATCH_METHOD, {_variant_t(file.c_str())}, document) != S_OK) return false;
  check(document.vt == VT_DISPATCH && document.pdispVal);
  _variant_t ignored;
  check(invoke(document.pdispVal, 35, DISPATCH_METHOD, {_variant_t(saved.c_str())}, ignored) == S_OK);
  check(invoke(document.pdispVal, 6, DISPATCH_METHOD, {}, ignored) == S_OK);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = folder() + "/input.asm", first = folder() + "/first.asm",
                    second = folder() + "/second.asm";
  std::ofstream(input, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!openAndSave(input, first)) return 0;
  check(openAndSave(first, second));
  check(contentsOf(first) == contentsOf(second));
  return 0;
}
