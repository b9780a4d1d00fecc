// Exports a report as a ZIP file the user names: the report's tree below one top folder named
// after the report. The mail exporter writes its attachment with writeZip.
#pragma once

#include "export/ReportExporterI.h"

class PZipWriter;

class ZipExporterC : public ReportExporterI {
 public:
  PString getName() const override;
  PString getDescription() const override;
  int exportReport(const PString& reportFolder) override;

  // Writes the report folder into a new archive at zipPath, whole or not at all: 0 when every file
  // was added and the archive written, 1 when the archive cannot be made, a file cannot be added
  // or the archive cannot be written (a file at zipPath then stays as it was).
  virtual int writeZip(const PString& reportFolder, const PString& zipPath);

  // Adds the folder's files under prefix ("prefix/name"; the bare name for an empty prefix), then
  // each sub-folder's under "prefix/sub-folder". Hidden and system files are left out, and
  // symbolic links are not followed: a link to a folder is left out, a link to a file is added as
  // that file only when it lies inside folder. False for a missing folder or a file that cannot
  // be added (at once).
  static bool addFolderToZip(PZipWriter& writer, const PString& prefix, const PString& folder);
};
