// Sends a report as a ZIP attachment through the user's mail system: the send-mail dialog asks
// for recipient, subject, attachment name and text; the archive is written into a private
// temporary folder that goes when the export ends. The addresses used are kept in the report
// store's "reports.cfg".
#pragma once

#include "export/ReportExporterI.h"

class MailExporterC : public ReportExporterI {
 public:
  PString getName() const override;
  PString getDescription() const override;
  // 0 when the mail system took the mail, 1 when the report folder is missing, the archive
  // cannot be written or the mail system fails (its error text is shown), 2 when the user
  // cancels the dialog or the sending. The dialog's addresses are stored once it is accepted.
  // The attachment keeps only the last component of the name typed in the dialog, so that it
  // stays inside the temporary folder; a name that is empty, "." or ".." gives the proposed one.
  int exportReport(const PString& reportFolder) override;
};
