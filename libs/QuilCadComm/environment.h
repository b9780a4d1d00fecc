// The CAD application's registration with the host for a CAD link loaded by the host, the host's
// scripting context in which the layer's host requests run, and the host's global options.
//
// The functions run on the host's thread that converts or serves scripts. A missing host service
// is logged ("failed to retrieve ...") and gives an empty result; a failed call on a host object
// is shown to the user (reportLastError) and the operation goes on with what it has.
#pragma once

#include <cstdint>

#include "QuilCadComm/mzComApiPtr.h"
#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzComVariantArray.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"

namespace QuilCadComm {

// Stores the application (its dispatch interface) as the application pointer and name as the
// application name, whatever follows, then registers the application information with the host's
// framework: true when the framework accepts it. Registers no application object and leaves the
// bound flag alone.
bool loadEnvironment(const mzComPtrC& application, const char* name, const mzComStringC& versionText);
// "major.minor.patch Build build" ("9.0.3 Build 102381").
mzComStringC formatVersionString(int32_t major, int32_t minor, int32_t patch, int32_t build);
// The same into text, the form the launcher plug-ins call.
inline void formatVersionString(mzComStringC& text, int32_t major, int32_t minor, int32_t patch,
                                int32_t build) {
  text = formatVersionString(major, minor, patch, build);
}

// The host's scripting context, made by "iface.contextservice" on the first call after each engine
// start and kept (with the application pointer as its variable "UserApp"); empty when none could
// be made (the next call tries again).
mzComApiPtrT<mzIDispatchC> getLocalContext();

// Activates the local context for its lifetime ("activate" at construction, "Deactivate" at
// destruction). Without a context it does nothing.
class localContextScopeC {
 public:
  localContextScopeC();
  ~localContextScopeC();
  localContextScopeC(const localContextScopeC&) = delete;
  localContextScopeC& operator=(const localContextScopeC&) = delete;

  // The context activated (empty without one).
  const mzComApiPtrT<mzIDispatchC>& context() const { return context_; }

 private:
  mzComApiPtrT<mzIDispatchC> context_;
};

// A new option set of the host's configuration service, opened for the application name (the
// host's own options when it is empty); empty when the service is missing.
mzComApiPtrT<mzIDispatchC> getGlobalOptions(const mzComStringC& name);
// The option's value as the host gives it; the default when the option is not set or the read
// fails.
mzComVariantC getGlobalOption(const mzComApiPtrT<mzIDispatchC>& options, const mzComStringC& section,
                              const mzComStringC& key, const mzComVariantC& defaultValue);
// The option's values; empty when the option is no array or the read fails.
mzComVariantArrayC getGlobalOptionArray(const mzComApiPtrT<mzIDispatchC>& options,
                                        const mzComStringC& section, const mzComStringC& key);

}  // namespace QuilCadComm
