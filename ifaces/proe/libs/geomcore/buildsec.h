// The section builder: a named sketcher section made from a neutral 2D description (a figure or
// a drawing of figures) and opened in the sketcher. It is called directly by its caller with a
// section request; the generator's reader does not dispatch to it.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/mbase/mBaseShapes2d.h"
#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

// A request for a section: the caller hands in a section to fill (handedIn not 0, output.section
// set) or none, in which case the section is opened by the document's "FILENAME" or allocated
// and named after it.
struct SectionRequest {
  intptr_t handedIn = 0;
  struct {
    ProSection section = nullptr;
  } output;
  mzComStringC sectionName;
};

// The longest section name the sketcher macro takes: the macro with its terminator fills the
// buffer of 256 wide characters.
inline constexpr int32_t maxMacroSectionName = 212;

// Fills the request's section from the document, solves and regenerates it, and opens it in the
// sketcher by a macro; true. A section that opens by the name is opened unchanged. A name holding
// ";" or "#", or longer than maxMacroSectionName, is refused for the macro (logged): the section is
// built and no macro runs.
bool CreateSectionFromDocument(SectionRequest& create, const m2dDocumentC& document);
// Adds the entities of a figure, or of every figure of a drawing; any other document adds nothing.
void FillSectionFromDocument(ProSection section, const m2dDocumentC& document);
// Adds the lines, arcs and circles of the list, other shapes by their approximation.
void FillSectionFromShapes(ProSection section, const mBaseShapes2dC& shapes);
