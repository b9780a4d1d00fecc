// The toolkit's export of a model into files of other formats as the generator programs use it
// (TOOLKIT.md, "Export to other formats"): the general output writer and the faceted export. Both
// write into the session's working directory, whole or not at all.
#pragma once

#include "cad/proe/proetoolkit.h"

extern "C" {

// The export type number of the ASCII stereolithography format.
enum { PRO_SLA_ASCII_FILE = 11 };

// Writes the model (a part or an assembly) as the file of the name in the working directory: a
// record of the format key and the model, PROEOUTPUT( MODEL("name" type) FORMAT(key) ). The four
// arguments are the format's own and pass unused. No name -2; a file that cannot be written -1.
ProError ProOutputFileWrite(ProMdl model, const char16_t* file, int format, ProAppData arg1, ProAppData arg2,
                            ProAppData arg3, ProAppData arg4);

// The faceted export of the model's body as the file of the name in the working directory, with
// the quality (chord height, angle control; both finite and above 0) and the position (the body
// placed by the matrix). Key 11 writes an ASCII STL of the body's faces as a solid of the model's
// name; the keys 10, 12, 26 and 29 a record PROESLICE( MODEL("name" type) FORMAT(key)
// QUALITY(chord angle) POSITION(16 numbers) ). Another key, a quality out of range, no name or no
// position -2; a file that cannot be written -1. The options argument passes unused.
ProError ProIntfSliceFileExport(ProMdl model, const char16_t* file, int format, const double quality[2],
                                const ProMatrix position, ProAppData options);
}
