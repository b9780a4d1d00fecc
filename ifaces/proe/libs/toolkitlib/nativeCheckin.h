// Native check-in: a model open in the session, or a user-defined feature file, described as a
// project-shell document with previews and written to a file.
#pragma once

#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

class ProENativeCheckin {
 public:
  // 0 on success, else a toolkit status.
  static ProError WriteModelShellDocFile(ProMdl model, const mzComStringC& fileName);
  // The generator passes an empty instance name and no group; 0 on success.
  static ProError WriteUdfShellDocFile(const mzComStringC& udfPath, const mzComStringC& udfInstName,
                                       const mzComStringC& fileName, ProGroup* pGroupFor3);
};
