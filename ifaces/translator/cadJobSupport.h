// What the links that drive a CAD system in a program of its own share in their conversion jobs:
// the load of the CAD environment with the link's application proxy, the text of a failed dispatch
// call, the job file handed to the CAD-side add-in in a folder of
// the job's own, the wait for an application told to quit, and the run of a job that lets no
// error cross the plug-in interface into the host.
#pragma once

#include <cstdint>
#include <utility>

#include "QuilCadComm/environment.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComException.h"
#include "QuilCore/loader/mzComLastError.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "QuilMetaApi/metaObject.h"
#include "win32/comutil.h"

// The CAD environment loaded for the CAD-interface name with a new application proxy of the
// link's class (Proxy, made with new; the environment keeps it once loaded, the local reference is
// dropped) and the version "9.0.3 Build " and the build number. Whether it loaded.
template <class Proxy>
bool loadEnvironmentWithProxy(const char* cadInterfaceName, int32_t build = 102381) {
  mzComPtrC proxy;
  {
    auto* made = new Proxy;
    proxy = mzComPtrC(made->getControllingObject());
  }
  return QuilCadComm::loadEnvironment(proxy, cadInterfaceName,
                                      QuilCadComm::formatVersionString(9, 0, 3, build));
}

// The text of the calling thread's last error: its descriptions from the outermost inwards, one
// blank between two; empty without one.
inline mzComStringC lastErrorDescriptions() {
  mzComStringC text;
  mzComPtrT<mzIException> error = mzComGetLastError();
  while (error.isValid()) {
    mzComStringC description;
    (void)error->getDescription(description);
    if (!description.isEmpty()) text += (text.isEmpty() ? mzComStringC() : mzComStringC(" ")) + description;
    mzComPtrC inner;
    if (error->getInner(inner) != 0) break;
    error = mzComPtrT<mzIException>(inner);
  }
  return text;
}

// The tree written as "meta.psx" into the folder, which must be new and the job's own (a file
// there is then this job's, not one of another job or user): the file's path, or empty when the
// folder is empty (it could not be made) or the file could not be written.
inline mzComStringC writeJobMetaFile(const mzComStringC& folder, metaTreePtrT tree) {
  if (folder.isEmpty()) return {};
  const mzComPathC meta = mzComPathC(folder).append(mzComStringC("meta.psx"));
  (void)metaObjectC(tree, false).saveToFile(meta.native(), 1, 1);
  return meta.isFile() ? meta.native() : mzComStringC();
}

// The wait of a batch restart for the application told to quit: at most 60 passes, each logging
// "wait close" (as logged from where); every pass but the last lets the engine process its events
// for up to 1000 ms and then asks stillRunning (true while the application is still found). True
// as soon as it is gone; false after the 60th pass.
template <class StillRunning>
bool waitForApplicationToQuit(StillRunning&& stillRunning,
                              mzSourceLocation where = mzSourceLocation::current()) {
  constexpr int passes = 60;
  for (int pass = 1; pass <= passes; ++pass) {
    mzLogMessage(mzComStringC("wait close"), where);
    if (pass == passes) break;
    (void)mzComProcessEvents(1000, 0, 0);
    if (!stillRunning()) return true;
  }
  return false;
}

// The job's body (answering its status) run so that no error crosses the plug-in interface into
// the host: the link's own error (LinkError, whose text() is the message) becomes the response
// text as it stands, a COM error its message, any other exception the text failureText() gives
// (translated in the link's domain); each of them answers 1.
template <class LinkError, class Body, class FailureText>
unsigned runJobCatchingErrors(const mDllIfaceExecuteIOC& options, Body&& body, FailureText&& failureText) {
  try {
    return body();
  } catch (const LinkError& error) {
    options.setResponseText(error.text());
  } catch (const _com_error& error) {
    options.setResponseText(mzComStringC(error.ErrorMessage()));
  } catch (...) {
    options.setResponseText(failureText());
  }
  return 1;
}
