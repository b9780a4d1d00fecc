// The Solid Edge stand-in for the link's benchmarks: an application made through COM and the
// installation's registry (QUIL_INST_DIR), quit and forgotten again at the end. Any failure
// aborts the program.
#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "cad/solidedge/seControl.h"
#include "solidedge/seApplication.h"
#include "solidedge/seLink.h"
#include "win32/objbase.h"
#include "win32/winreg.h"

namespace selinkbench {

inline void check(bool ok) {
  if (!ok) std::abort();
}

// The stand-in's control table (the module is loaded by the first application).
inline const seControlS& control() {
  void* loaded =
      dlopen((std::string(QUIL_INST_DIR) + "/cad/solidedge/solidedge.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!loaded) std::abort();
  return *reinterpret_cast<quilSolidEdgeControlF*>(dlsym(loaded, "quilSolidEdgeControl"))();
}

// A running application with the journal off while it lives.
class standinApplicationC {
 public:
  standinApplicationC() {
    static constexpr IID IID_Application{
        0xDED89DB0, 0x45B6, 0x11CE, {0xB3, 0x07, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};
    check(SUCCEEDED(CoInitialize(nullptr)));
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, std::string(QUIL_INST_DIR) + "/cad/HKEY_LOCAL_MACHINE.reg");
    CLSID clsid{};
    check(CLSIDFromProgID(u"SolidEdge.Application", &clsid) == S_OK);
    IUnknown* made = nullptr;
    check(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&made)) ==
          S_OK);
    IDispatch* app = nullptr;
    check(made->QueryInterface(IID_Application, reinterpret_cast<void**>(&app)) == S_OK);
    made->Release();
    app_.reset(app);
    control().reset();
    control().setJournalOn(0);
    documents_ = secomtools::application::documents(app_.get());
  }
  ~standinApplicationC() {
    documents_.reset();
    secomtools::application::quit(app_.get());
    app_.reset();
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, "");
    CoUninitialize();
  }
  standinApplicationC(const standinApplicationC&) = delete;
  standinApplicationC& operator=(const standinApplicationC&) = delete;

  IDispatch* application() const { return app_.get(); }
  IDispatch* documents() const { return documents_.get(); }

 private:
  secomtools::dispPtrT app_;
  secomtools::dispPtrT documents_;
};

}  // namespace selinkbench
