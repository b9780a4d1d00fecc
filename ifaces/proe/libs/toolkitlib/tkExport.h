// Export of a session model into a file of another format by the toolkit's export type number
// (the format key). Source tkExport.
//
// The faceted keys 10, 11, 12, 26 and 29 (11 the ASCII stereolithography format) go through the
// toolkit's faceted export with a chord height and an angle control; every other key through the
// toolkit's general output writer. The target's folder is the session's working directory for the
// write (an empty folder leaves it as it is) and is set back afterwards, also after a failure; its
// file name names the file.
#pragma once

#include "QuilCore/loader/mzComPath.h"
#include "cad/proe/proetoolkit.h"
#include "cad/proe/proetoolkitExport.h"
#include "proe/tkproe.h"

// The faceted export with both defaults, or the output writer, by the key.
int32_t ExportToFileFormat(ProMdl model, int32_t formatKey, const mzComPathC& targetPath);
// The faceted export with param1 as chord height and param2 as angle control, or the output
// writer (the parameters unused), by the key.
int32_t ExportToFileFormatParams(ProMdl model, int32_t formatKey, const mzComPathC& targetPath, double param1,
                                 double param2);
// The output writer: 0, or -1 when the write failed.
int32_t ExportToOutputFileFormat(ProMdl model, int32_t formatKey, const mzComPathC& targetPath);
// The faceted export with the chord height of the model's bounding box diagonal / 1000 and the
// angle control 0.01: 0, or -1 (a failing bounding box before anything is written).
int32_t ExportToSliceFileFormat(ProMdl model, int32_t formatKey, const mzComPathC& targetPath);
// The faceted export at the identity position; a chord height of 0 or less becomes the bounding
// box diagonal / 1000, an angle control of 0 or less 0.01: 0, or -1.
int32_t ExportToSliceFileFormatParams(ProMdl model, int32_t formatKey, const mzComPathC& targetPath,
                                      double chordHeight, double angleControl);
