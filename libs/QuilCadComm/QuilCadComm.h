// The communication layer of a CAD link or generator program with the catalog host: the
// library-wide state (application pointer, application name, bound flag), the start and end of
// the layer in a program and its binding to the host's application framework.
//
// The state is written on the program's main thread (the application pointer by an atomic swap);
// the other operations run on that thread too.
#pragma once

#include <cstdint>

#include "QuilCadComm/mzComApiPtr.h"
#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComServerState.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "quilcore/mzIComAppFramework.h"

namespace QuilCadComm {

// Writes the trace pairs "QuilCadComm Server Init" and "QuilCadComm Server Done" when the engine
// starts and stops. One global object per library.
class QuilCadCommCleanupC final : public mzComServerStateEventC {
 public:
  QuilCadCommCleanupC() : mzComServerStateEventC(0) { init(); }
  int serverInit() override;
  int serverDone() override;
};

// The application pointer: the proxy bound or the application loaded; empty after the engine's
// server done. Valid until the library is unloaded.
mzComApiPtrT<mzIDispatchC>& applicationPointer();
// A copy of the application name (empty until an application registered).
mzComStringC applicationName();
void setApplicationName(const mzComStringC& name);
// Whether a complete bindToApplication ran; never reset.
bool isBound();

// The host's application framework through the engine; false (out empty) when the engine or the
// framework is missing.
[[nodiscard]] bool getApplicationFramework(mzComPtrT<mzIComAppFramework>& out);

// Starts the layer in a program: attaches to the engine with the mode (generators pass 1) and sets
// the marshal mode 1. False when the engine cannot be reached or refuses.
bool QuilCadCommInit(int32_t mode);
// Binds the program's application proxy (may be empty) to the host under appName and the version
// text: registers the proxy as application object, connects the host application's four
// lifecycle signals to it (a failed connection is reported to the user and tolerated), registers
// the application information and ends the application's initialisation. The proxy becomes the
// application pointer first, whatever follows; false at the first step that fails.
bool bindToApplication(const mzComPtrC& proxy, const mzComStringC& appName, const mzComStringC& versionText);
// Withdraws the application object (when engine and framework are there) and drops this attach of
// the process; true when it was the last one.
bool QuilCadCommTerm();

}  // namespace QuilCadComm
