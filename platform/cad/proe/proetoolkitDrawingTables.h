// Drawing tables retrieved from table files, and the session's mode (TOOLKIT.md, "Drawing tables
// and the session's mode"). Not included by proetoolkit.h.
#pragma once

#include "cad/proe/proetoolkit.h"
#include "cad/proe/proetoolkitDetail.h"

extern "C" {

// The session's mode: what the current window shows, as its model's type (0: no current window),
// unless the control set one.
typedef int ProMode;
// A drawing table: an item of type PRO_DRAW_TABLE of its drawing.
typedef ProModelitem ProDwgtable;
typedef void* ProSimprep;
enum { PRO_DRAW_TABLE = 103 };

ProError ProModeCurrentGet(ProMode* p_mode);
// The table file <folder>/<name>.tbl (version 0: its highest version or the bare file; else that
// version), the folder relative to the working directory, placed in the drawing at the position:
// name, folder, version and position are recorded in the drawing. The solid and the simplified
// representation are not used.
ProError ProDwgtableRetrieve(ProDrawing drawing, const char16_t* name, const char16_t* folder, int version,
                             const ProPoint3d position, ProSolid solid, ProSimprep simp_rep,
                             ProDwgtable* p_table);
}
