// The core library's access to the user's mail system. The stand-in's mail system is a mail drop
// without network: SendMail writes each mail as a file "$TAVORIN_USER/MailDrop/<n>.eml" (MIME,
// UTF-8; n the first free number from 1). What its calls answer is set through the control
// entries (quilcoreReportControl.h); REPORTS.md gives the file and the answers. A messaging
// object is used by one thread at a time.
#pragma once

#include "quilcore/PString.h"
#include "quilcore/quilcoreExport.h"

class QUILCORE_CLASS PMapi {
 public:
  // Starts the use (the mode of the control entries is taken now).
  PMapi();
  ~PMapi();
  PMapi(const PMapi&) = delete;
  PMapi& operator=(const PMapi&) = delete;

  // True when the mail system cannot be used.
  bool Error() const;
  // A text for the last failure (empty when there was none).
  PString GetErrorText() const;

  // 0 on success, 1 when the log-on is refused.
  int Logon();
  void Logoff();
  // The address book: 0 when addresses were chosen (they replace the list's content), 1 when
  // none was.
  int Address(PStringList& addresses);
  // Sends one mail with the files at the paths attached, under their file names: 0 when it was
  // written, 1 when the user cancelled, 2 when it failed: not logged on, a recipient or subject
  // holding a carriage return or line feed, an empty recipient, an attachment that cannot be
  // read, or a mail drop that cannot be written.
  int SendMail(const PString& recipient, const PString& subject, const PString& text,
               const PStringList& attachments);
  int SendMail(const PString& recipient, const PString& subject, const PString& text,
               const PString& attachment);

 private:
  int fail(const QString& text, int result);

  int mode_;
  bool loggedOn_ = false;
  QString error_;
};
