// The catalog application itself, the engine object "Zentrova.application": bringing its main
// window to the front or pushing it back, opening a catalog project for a part identification and
// exporting the document active in the catalog.
//
// The free requests end in false (an empty object for getZentrova) when the application, its
// main window or its active document is missing or a call fails; the reason stays in the calling
// thread's last error and the log. The operations on a held application reference show a failed
// call to the user (reportLastError). The caller's thread; nothing here throws.
#pragma once

#include "QuilCadComm/mzComApiPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"

namespace QuilCadXchg {

// A new application object (empty when the engine cannot create one); with raise, its main
// window is brought to the front ("MainWindow" › "RaiseWindow"), which may fail quietly.
mzIDispatchC getZentrova(bool raise);
// The running application's main window pushed back ("MainWindow" › "Widget" › "lower") or brought
// to the front ("MainWindow" › "RaiseWindow"); false when no application is running, true after
// the window call.
bool lowerZentrova();
bool raiseZentrova();
// getZentrova(raise), then "OpenProjectFileByMident"(mident): true for a non-zero answer.
bool openZentrovaProjectByMIdent(const mzComStringC& mident, bool raise);
// The active document's "Export"(first, second, third) of a new application object: true for a
// non-zero answer; false without application or active document.
bool exportCurrentProject(const mzComStringC& first, const mzComStringC& second, const mzComStringC& third);

// On a held application: true when the call answers exactly 1; a failed call is shown.
// "ExportFile"(first, second, third).
bool exportProjectFile(const QuilCadComm::mzComApiPtrT<mzIDispatchC>& application, const mzComStringC& first,
                       const mzComStringC& second, const mzComStringC& third);
// "activateApplication"().
bool activateApplication(const QuilCadComm::mzComApiPtrT<mzIDispatchC>& application);
// "OpenProjectFileByMident"(mident); when that call succeeded and activate is set,
// activateApplication follows whatever the open answered. The answer is that of the open.
bool openProjectFile(const QuilCadComm::mzComApiPtrT<mzIDispatchC>& application, const mzComStringC& mident,
                     bool activate);

}  // namespace QuilCadXchg
