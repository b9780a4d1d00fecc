// The core library's message box and busy indicator. The stand-in has no user: a message never
// blocks; its text goes to standard error and to the engine's journal, and its answer is the next
// one queued through the control entries (quilcoreReportControl.h), else the default button.
#pragma once

#include "quilcore/PString.h"
#include "quilcore/quilcoreExport.h"

class QUILCORE_CLASS PMessage {
 public:
  // mode: the buttons (low four bits: 0 OK, 1 OK and Cancel, 2 Abort, Retry and Ignore, 3 Yes, No
  // and Cancel, 4 Yes and No, 5 Retry and Cancel), an icon (0x10 error, 0x20 question, 0x30
  // warning, 0x40 information) and the default button (0x000 the first, 0x100 the second, 0x200
  // the third). Answers the button's id: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No.
  // Journal: "PMessage mode=<hex> answer=<id> text=<text>".
  static int Show(const PString& text, int mode = 0);
};

// Shows that a longer operation runs; one open is matched by one close. Journal:
// "PWorking open mode=<mode> text=<text>" and "PWorking close".
class QUILCORE_CLASS PWorking {
 public:
  static void open(const PString& text, int mode);
  static void close();
};
