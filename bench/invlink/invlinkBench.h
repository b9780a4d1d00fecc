// The Inventor stand-in's application in process for the Inventor link's benchmarks (its journal
// off through a control file of the benchmark's own; a registry file names the module), and the
// document calls the benchmarks make their inputs with.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>

#include "../checkinFolder.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "inventor/invcomtools.h"
#include "win32/objbase.h"
#include "win32/winreg.h"

namespace invbench {

namespace fs = std::filesystem;
namespace ids = invcomtools;
using ids::dispPtrT;

// The application, made at the first call with its files in folder (previews in its "previews").
inline IDispatch* application(const fs::path& folder) {
  static IDispatch* app = [&folder] {
    const fs::path control = folder / "inventor.control";
    std::ofstream(control) << "JOURNAL( OFF )\n";
    setenv("QUIL_INVENTOR_CONTROL", control.c_str(), 1);
    setenv("TMPDIR", (folder / "previews").c_str(), 1);
    bench::check(SUCCEEDED(CoInitialize(nullptr)));
    const char* const classText = "{7B3C1D2E-4F50-4A61-8B72-C3D4E5F60718}";
    const fs::path registry = folder / "machine.reg";
    std::ofstream(registry) << "[Software\\Classes\\Inventor.Application\\CLSID]\n@=\"" << classText
                            << "\"\n[Software\\Classes\\CLSID\\" << classText << "\\InprocServer32]\n@=\""
                            << QUIL_INST_DIR << "/cad/inventor/inventor.so\"\n";
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, registry.string());
    CLSID clsid{};
    bench::check(CLSIDFromProgID(ids::progId, &clsid) == S_OK);
    IDispatch* made = nullptr;
    bench::check(SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ids::IID_Application,
                                            reinterpret_cast<void**>(&made))));
    if (!getMetaTreeApi()) std::fprintf(stderr, "no tree store (TAVORIN names the installation)\n");
    bench::check(getMetaTreeApi() != nullptr);
    return made;
  }();
  return app;
}

inline dispPtrT method(IDispatch* object, DISPID id, std::initializer_list<_variant_t> arguments = {}) {
  return ids::dispatchOf(ids::callById(object, id, DISPATCH_METHOD, arguments));
}
inline dispPtrT newDocument(IDispatch* application, int32_t type) {
  return method(ids::getObject(application, ids::application::documents).get(), ids::documents::add,
                {ids::integer(type)});
}
inline void saveAs(IDispatch* document, const fs::path& file) {
  (void)ids::callById(document, ids::document::saveAs, DISPATCH_METHOD,
                      {_variant_t(file.c_str()), ids::vbool(false)});
}
inline void close(IDispatch* document) {
  (void)ids::callById(document, ids::document::close, DISPATCH_METHOD, {ids::vbool(true)});
}

}  // namespace invbench
