// The interface of the host's format manager ("zkttools.geoformatmgr"): translator plug-ins
// register their plug-in object under their class name when the engine starts and unregister it
// when it stops. The results are not looked at.
#pragma once

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzIUnknown.h"

class mzComStringC;

class mzITranslatorRegistry : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzITranslatorRegistry"};
    return id;
  }

  // Slot 3: plugin the plug-in object (its mzIUnknown; the manager keeps a reference), the class
  // name as a string and as 8-bit text.
  virtual unsigned registerPlugin(mzComPtrC& plugin, mzComStringC& className, const char* name) = 0;
  // Slot 4: forgets the plug-in registered with that object and releases it.
  virtual unsigned unregisterPlugin(mzComPtrC& plugin) = 0;

  // The names other plug-in families use for the same two operations.
  unsigned registerTranslator(mzComPtrC& plugin, mzComStringC& className, const char* name) {
    return registerPlugin(plugin, className, name);
  }
  unsigned unregisterTranslator(mzComPtrC& plugin) { return unregisterPlugin(plugin); }

 protected:
  ~mzITranslatorRegistry() = default;
};
