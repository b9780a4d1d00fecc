// The Inventor 2D build: the build context and build data, the reader of a neutral 2D tree with
// its two commands ("DRAWING" and "FIGURE") and the entries that draw the tree as named
// definitions, with sketches of lines, arcs, circles, ellipses and text boxes, of the document
// that is active in a running Inventor. Nothing of the link routes to it; a caller invokes
// startCreation2D or build2d itself.
//
// Everything runs on the calling thread, which has COM initialised.
#pragma once

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/IMetaTreeApi.h"
#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "inventor/invcomtools.h"

// The context of one 2D build: the Inventor application (may be empty). A copy holds a reference
// of its own.
struct creation2dS {
  invcomtools::dispPtrT application;

  // A context attached to the running Inventor exactly as the 3D build's createForLocal attaches;
  // without application when none runs or it lacks the interface. Never starts Inventor. Another
  // failing query raises _com_error.
  static creation2dS createForLocal();
};

// The data of one build2d run that both commands take from the reader: the context, the document
// the definitions are made in (the application's active document), the current definition and
// its name, and whether a "DRAWING" has made the definition its figures draw into (once set it
// stays set for the run).
struct build2dDataS {
  creation2dS* context = nullptr;
  invcomtools::dispPtrT document;
  invcomtools::dispPtrT definition;
  mzComStringC definitionName;
  bool drawingOpen = false;
};

// The 2D reader: its user data is the run's build2dDataS.
class invReader2dC : public metaReaderC {};

// "DRAWING": a new definition named after the drawing (the current one from now on, drawing
// open set), then each figure of its "DRAWINGITEMS" through the reader.
class meta2dComDrawingC : public metaComC {
 public:
  meta2dComDrawingC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

// "FIGURE": the figure's shapes, turned and moved by its insert point, drawn into the sketch of
// the current definition (a new one named after the figure while no drawing is open); a figure
// without shapes makes nothing.
class meta2dComFigureC : public metaComC {
 public:
  meta2dComFigureC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

// The definition name of a "DRAWING" or "FIGURE" element: its "NAME" (its "SHORTNAME" when "NAME"
// is empty), " View: " and its "ANSICHTNO" in decimal.
mzComStringC drawingDefinitionName(metaTreePtrT element);

// Draws the tree at root (the root and its following siblings; elements other than "DRAWING" and
// "FIGURE" are skipped) into the active document of the context's application. True when the
// whole tree was drawn. False when there is no active document (logged), or when a call of
// Inventor or a builder failed (what was made until then stays); other exceptions pass.
bool build2d(metaTreePtrT root, creation2dS& context);

// Attaches to the running Inventor, reads the neutral 2D file and runs build2d over it, with the
// "C" locale on the calling thread meanwhile (the other threads keep theirs; the thread's own is
// back on every road). False also when the file gives no tree.
bool startCreation2D(const mzComStringC& path);
