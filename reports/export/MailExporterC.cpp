#include "export/MailExporterC.h"

#include <QDir>

#include "export/TemporaryFolderC.h"
#include "export/ZipExporterC.h"
#include "export/dlgSendMailC.h"
#include "export/exportSettings.h"
#include "manager/ReportDataC.h"
#include "manager/reportkitTexts.h"
#include "quilcore/PMapi.h"
#include "quilcore/PMessage.h"
#include "quilcore/PPathName.h"

namespace {

// The attachment the dialog proposes: the report folder's name with ".zip".
PString defaultAttachment(const PString& reportFolder) {
  return PString(QStringLiteral("%1.zip").arg(PPathName::GetFilenameFromPath(reportFolder).toQString()));
}

// The file name of the attachment for the name typed in the dialog: its last component ("/" and
// "\" both separate), or the proposed name for one that is empty, "." or "..".
PString attachmentName(const PString& typed, const PString& reportFolder) {
  const QString name = PPathName::GetFilenameFromPath(typed).toQString();
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
    return defaultAttachment(reportFolder);
  return PString(name);
}

}  // namespace

PString MailExporterC::getName() const { return PString("ZIP als Mail versenden"); }

PString MailExporterC::getDescription() const {
  return PString::translate("Verschickt den zusammengezippten Bericht im HTML Format per E-Mail",
                            "reportkit");
}

int MailExporterC::exportReport(const PString& reportFolder) {
  if (reportFolder.toQString().isEmpty() || !QDir(reportFolder.toQString()).exists()) return failed;
  ReportDataC data(PPathName::MergeDirAndFile(reportFolder, PString("Report.xml"), false));
  data.readReportXml();
  const QString name = data.getProperty("name").toString();
  const QString reportClass = data.getProperty("ReportClass").toString();

  // Destroyed in the reverse order: the messaging object, then the temporary folder with the
  // archive, the dialog last.
  dlgSendMailC dialog;
  dialog.setAttachment(defaultAttachment(reportFolder));
  // A line break in the report's name would break the mail's header: it becomes a blank.
  dialog.setSubject(PString(mailHeaderLine(reportClass + QStringLiteral(": ") + name)));
  dialog.setRecipients(storedMailAddresses());
  if (dialog.exec() != QDialog::Accepted) return cancelled;
  storeMailAddresses(dialog.getRecipients());

  TemporaryFolderC temporary;
  const PString folder = temporary.getPath();
  if (folder.toQString().isEmpty()) return failed;
  const PString zipPath = PPathName(PPathName::MergeDirAndFile(
                                        folder, attachmentName(dialog.getAttachment(), reportFolder), false))
                              .native();
  ZipExporterC zip;
  if (zip.ZipExporterC::writeZip(reportFolder, zipPath) != exported) return failed;

  PMapi mail;
  if (!logOnToMailSystem(mail)) return failed;
  const PString subject(mailHeaderLine(dialog.getSubject().toQString()));
  switch (mail.SendMail(dialog.getRecipient(), subject, dialog.getText(), zipPath)) {
    case 0:
      mail.Logoff();
      return exported;
    case 1:
      // The user cancelled in the mail system: nothing to tell, and no log-off.
      return cancelled;
    default:
      PMessage::Show(mail.GetErrorText());
      mail.Logoff();
      return failed;
  }
}
