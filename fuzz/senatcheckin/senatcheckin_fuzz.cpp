// Any text as a saved document of the Solid Edge stand-in, opened in it and checked in through
// natcheckio as the Solid Edge link checks in the open document. No crash and no hang: the
// check-in answers 0 or 1, or a failing Solid Edge call passes out as _com_error (as the link
// sees it); a document it checks in gives a CHECKINOUT tree that writes to text that reads back
// and writes the same text again.
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "../fuzzTree.h"
#include "../sedocument/seFuzzStandin.h"
#include "natcheckio/natcheckio.h"
#include "win32/comutil.h"
#include "win32/objbase.h"

namespace {

using sefuzz::check;
using sefuzz::invoke;

std::string folder() { return sefuzz::runFolder("senatcheckin-fuzz"); }

// The stand-in's application and its documents, made once; the check-in's files go to the run's
// temporary folder.
struct standinS {
  IDispatch* application = nullptr;
  IDispatch* documents = nullptr;
};

const standinS& standin() {
  static const standinS made = [] {
    standinS s;
    (void)setenv("TEMP", folder().c_str(), 1);
    check(chdir(folder().c_str()) == 0);
    s.application = sefuzz::newApplication();
    _variant_t found;
    check(invoke(s.application, 21, DISPATCH_PROPERTYGET, {}, found) == S_OK && found.vt == VT_DISPATCH);
    found.pdispVal->AddRef();
    s.documents = found.pdispVal;
    return s;
  }();
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check(metaops::api() != nullptr);
  const standinS& s = standin();
  // The kind of document follows the file's extension: a part for an odd size, else an assembly.
  const std::string input = folder() + (size % 2 ? "/input.par" : "/input.asm");
  std::ofstream(input, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  _variant_t document;
  if (invoke(s.documents, 6, DISPATCH_METHOD, {_variant_t(input.c_str())}, document) != S_OK) return 0;
  check(document.vt == VT_DISPATCH && document.pdispVal);
  {
    natCheckIn checker(s.application, mzComStringC("SolidEdge"));
    pShellHeaderC header;
    try {
      const int answer = checker.checkInDocument(document.pdispVal, header);
      check(answer == 0 || answer == 1);
      if (answer == 1) {
        check(header.isValidObj());
        fuzztree::checkRoundTrip(header);
      }
    } catch (const _com_error&) {
      // A failing call of Solid Edge: the link reports it.
    }
  }
  _variant_t ignored;
  check(invoke(document.pdispVal, 6, DISPATCH_METHOD, {}, ignored) == S_OK);
  return 0;
}
