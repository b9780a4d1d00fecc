// The part builder of the Inventor 3D build: the command of "PART" elements, which turns one
// neutral part into one saved Inventor part file in the part pool folder (or reuses the file when
// Inventor holds it or the pool has it), and the three operations on the part as a whole that it
// runs: the split of the feature patterns, the derived part and the part colour.
//
// Everything runs on the build's thread inside the reader's walk; failing Inventor calls travel as
// _com_error, refused host events as invlink::errorC.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComPath.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "inventor/invcolour.h"
#include "win32/comutil.h"
#include "win32/oleauto.h"

struct invReaderDataC;
class invPartC;

class meta3dComPartC : public metaComC {
 public:
  meta3dComPartC();
  // Builds the PART node the reader hands (its first child) with the build data of the reader
  // (invReader3dC): the full file name is appended to the build context's list when the part is
  // reused or saved; a host event answering false raises errorC with the event's stop text. A built
  // part is closed without saving again; a stopped one stays open.
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;

  // Set by each execute: the pool folder (the "poolPath" option resolved, absolute and normalised),
  // the full file name (the folder joined with "FileName") and the reader's build data.
  mzComPathC poolFolder;
  mzComStringC fullFileName;
  invReaderDataC* buildData = nullptr;
};

// The factory of the driver's table.
metaComC* makePartCommand();

// Walks the part's ITEMS from the last to the first and expands every feature pattern that is not
// to be built as an Inventor pattern: one that neither the circular recogniser (base included,
// tolerance 0.5; tried first) nor the linear one accepts, one without grid positions, or one whose
// present positions are fewer than 5 % of its grid's.
void splitFeaturePatterns(invPartC& part);

// Replaces the part's document by a new visible part from the template that derives it: the
// document saved as target (result not checked), the new part's derived-part component made from
// target with its link broken, the first document closed without saving, target deleted, the new
// document updated. Afterwards part holds the new document and its component definition. The
// application is the build's (its documents and its sketch environment).
void createDerivedPart(invPartC& part, const _bstr_t& templateFile, const mzComStringC& target,
                       IDispatch* application);

// Gives the document the render style named makeRgbText(colour): found by that name (a failing
// lookup counts as not found) and used unchanged, or added with the colour's bytes; then made
// the document's active render style. colour holds red, green and blue from 0 to 255.
void setPartColor(const double colour[3], IDispatch* document);

// The byte of one colour component (invcolour.h), shared with the face colours.
using invcolour::colourByte;
