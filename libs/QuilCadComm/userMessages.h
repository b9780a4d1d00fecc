// The layer's small services toward the user and the host application object: the host's loops
// for a bound program, the count of external connections, texts and exceptions shown through the
// engine's application framework, the report of a failed host call, character-set conversion and
// the translation of texts in the context of the deliverable's module name.
//
// Every function runs on the caller's thread and never throws.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzIException.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"

namespace QuilCadComm {

// The host application object; empty when the library is not bound or the engine, the framework
// or the application cannot be reached.
mzIDispatchC getApplicationObject();
// Runs the host's service (event) loop; returns when the host's loop ends. 0 when the loop ran,
// 1 when there is no application object.
int32_t serviceLoop();
int32_t eventLoop();
// count gets the host's "externalConnectionCount" (0 when it cannot be read): 0; 1 with count
// untouched when there is no application object.
int32_t getExternalConnectionCount(int32_t& count);

// Shows the text in the host's message window; false when the engine, the framework or its
// message interface is missing (the text is then only in the log).
bool DisplayMessage(const mzComStringC& text);
// Shows the exception: through the framework's extended message interface when it has one,
// else as its chain text ("\n" before each source and description) in the message window.
bool displayException(const mzComPtrT<mzIException>& exception);
// Logs the calling thread's last error and shows it (displayException); false when the thread
// has none. The last error stays in place.
bool reportLastError();

// result gets the input converted from the source to the target character set through the
// engine's "mzICharsetFactory" (texts as bytes, one character each): 1 converted, 0 not, with
// result then equal to the input.
int32_t convertString(const char* source, const mzComStringC& input, const char* target,
                      mzComStringC& result);

// The text translated by the string service in the context of the module name (the file name of
// the deliverable without its extension, "selink103"); the text itself without a translation.
mzComStringC translateModuleText(const char* text);
void translateModuleText(const char* text, mzComStringC& result);
// The same with the result first, the form the launcher plug-ins call.
inline void translateModuleText(mzComStringC& result, const char* text) { translateModuleText(text, result); }
// The module name used as the translation context.
mzComStringC moduleName();

// traceReturnBool (the leave entry of a traced operation with a truth-value result) is the log
// client's (QuilCore/loader/mzComLog.h).

}  // namespace QuilCadComm
