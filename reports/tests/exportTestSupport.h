// What the export tests share: files written and read back, the visible files of a folder, a
// program's output, the entries of a ZIP file, the answer of a file dialog, and the report "Pumps"
// stored in the folder 12_Pumps of the store.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "manager/ReportManagerC.h"
#include "reportTestSupport.h"

// Writes the bytes into a new file, its folders made (a test failure when it cannot).
void writeFile(const QString& path, const QByteArray& bytes);
// The file's bytes; "<unreadable>" when it cannot be read.
QByteArray bytesOf(const QString& path);
// The visible files below folder (hidden ones left out, as the exports leave them out), relative,
// sorted.
QStringList visibleFiles(const QString& folder);
// A program's standard output, its exit code into status.
QByteArray run(const QString& program, const QStringList& arguments, int& status);
// The entry names of the ZIP file in the archive's order, as `unzip -Z1` lists them (a test
// failure when it cannot).
QStringList entriesOf(const QString& zip);
// Records the report "Pumps" of the class MakeOrBuy in the store of the user folder, whose running
// number is set to 11 first, so that the report gets the folder "12_Pumps"; its path into folder.
void storePumpsReport(ReportManagerC& manager, const QString& user, QString& folder);
// A file dialog's answer for the modal driver: the start folder is noted, then the dialog is given
// the path and accepted (done: its own checks of the path are skipped) or rejected for an empty
// path. A folder dialog is shown the folder itself; vanishing: a folder made for it and removed
// again before the dialog answers. A file dialog gets the path typed into its name field.
ModalDriver::answerF fileDialogAnswer(const QString& path, QString* startFolder = nullptr,
                                      bool vanishing = false);

// A test on the report "Pumps" stored in the folder 12_Pumps (report_, empty) of the temporary
// store, with a temporary output folder.
class storedPumpsTest : public reportHostTest {
 protected:
  void SetUp() override;

  // The value of the key in the block "ExportSettings" of "reports.cfg".
  QString setting(const char* key);
  QByteArray configBytes() { return bytesOf(manager_.getConfigPath().toQString()); }
  // The path of name in the output folder.
  QString out(const QString& name = {}) const { return out_.path() + '/' + name; }

  ReportManagerC manager_;
  QTemporaryDir out_;
  QString report_;
};
