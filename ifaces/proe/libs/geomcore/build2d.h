// The 2D detail symbol build: detail symbol definitions of a drawing made from a neutral 2D
// description (one per figure, named after it, its lines, arcs and circles scaled to the sheet),
// and the placement of an instance at a point the user picks. Nothing of the generator's own job
// handling calls them; a host reaches them through these operations.
#pragma once

#include <cstdint>

#include "QuilMetaApi/metaObject.h"
#include "cad/proe/proetoolkit.h"
#include "cad/proe/proetoolkitDetail.h"
#include "proe/tkproe.h"

// The in-out record of one build: the drawing to build in (null: the current model) and the
// definition the build created or found.
struct symdefCreateS {
  struct {
    ProDrawing drawing = nullptr;
  } input;
  struct {
    ProDtlsymdef symDefintion{};
  } output;
};

// Builds the definition of the document ("FIGURE" or "DRAWING"; a drawing also builds one per
// figure, output.symDefintion ending as the last figure's): 1, or 0 when there is no drawing and
// no current model or the definition cannot be created. A definition of the name (in any letter
// case) that exists already is taken as it is.
int32_t createFromM2d(const metaObjectVirtualDataBaseC& doc, symdefCreateS& create);
// 1 divided by the first element of the current drawing's sheet transformation; 1 when there is
// no current drawing, no sheet, the transformation cannot be read or its first element is 0.
double getDrawingSheetScale();
// Shows the prompt, takes the user's pick and places an instance of the definition there: the
// status of the pick when it fails, else the status of showing the instance.
int32_t placeSymbolInstance(ProDrawing drawing, const ProDtlsymdef& symDefintion);
