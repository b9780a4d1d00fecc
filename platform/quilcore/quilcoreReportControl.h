// Control entries of the core library stand-in's report services, for tests: the answers that
// PMessage::Show gives, the mode of the mail drop behind PMapi and its address book
// (REPORTS.md). The functions may be called on any thread.
#pragma once

#include <QStringList>

#include "quilcore/quilcoreExport.h"

// What the mail drop does: every call succeeds (ok), the mail system cannot be used (error:
// PMapi::Error), Logon fails (logonFailure), SendMail answers the user's cancel (cancel) or a
// failure (sendFailure).
enum class quilcoreMailModeE { ok, error, logonFailure, cancel, sendFailure };

class QUILCORE_CLASS quilcoreReportControl {
 public:
  // Appends an answer (a button id, 1 OK, 2 Cancel, 6 Yes, 7 No, ...) that a later
  // PMessage::Show gives; the answers are taken in order, one per message.
  static void queueAnswer(int answer);
  // The number of answers not taken yet.
  static int queuedAnswers();
  static void setMailMode(quilcoreMailModeE mode);
  // The addresses PMapi::Address chooses (none: it answers that nothing was chosen).
  static void setAddressBook(const QStringList& addresses);
  // Back to the start: no answers, mode ok, an empty address book, no refused recipient.
  static void reset();
  // SendMail to one of these addresses fails (2), whatever the mode; none at the start.
  static void setRefusedRecipients(const QStringList& addresses);
};
