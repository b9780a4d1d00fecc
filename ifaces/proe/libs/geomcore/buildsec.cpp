// The section builder (buildsec.h): the section opened, or allocated and named, the description's
// entities added, the solve and regeneration, and the sketcher macro.
#include "proe/buildsec.h"

#include <string>

#include "QuilCadXchg/hostCallbacks.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "cad/proe/proetoolkitUser.h"
#include "proe/BuildShapes2d.h"
#include "proe/tkSketches.h"

namespace {

// Fills a sketcher section from a neutral 2D figure or drawing and then loads a macro that opens
// it in the sketcher. A section that is handed in gets filled, while otherwise one is opened by
// the document's file name or, failing that, allocated and named after it. Only a section that
// opened by name skips the fill, the solve and the regeneration. Drawings are taken apart
// recursively into their figures, and a figure's shapes become section lines, arcs and circles.
constexpr double kPi = 3.141592653589793;
// Ends in an open "#" that the section name and a closing ";" complete. These 42 characters, a
// name of 212 and the ";" make 255, which leaves one place for the terminator in the buffer of
// 256.
constexpr const char* sketcherMacro = "#MODE;#SKETCHER;#SEARCH/RETR;#IN SESSION;#";

// An error list allocated, the step run with it, the list freed when it was allocated.
ProError withErrorList(const char* callText, ProError (*step)(ProSection, ProWSecerror*),
                       ProSection section) {
  // The step runs even when no list could be allocated; the flag keeps the free call away from a
  // list that was never made.
  ProWSecerror sec_errors = nullptr;
  const bool allocated = ProSecerrorAlloc(&sec_errors) == PRO_TK_NO_ERROR;
  const ProError status = tkCheckedCall(callText, [&] { return step(section, &sec_errors); });
  if (allocated) (void)ProSecerrorFree(&sec_errors);
  return status;
}

// The macro opening the section in the sketcher; false (logged) for a name that would add
// commands to it or not fit its buffer.
bool runSketcherMacro(const mzComStringC& sectionName) {
  // The length is checked in UTF-16 units, the unit of the macro buffer, so a character stored as
  // a surrogate pair counts twice.
  const std::u16string name = sectionName.toUtf16();
  if (name.find_first_of(u";#") != std::u16string::npos ||
      name.size() > static_cast<size_t>(maxMacroSectionName)) {
    mzLogMessage(mzComStringC("section name refused for the sketcher macro:") + sectionName);
    return false;
  }
  // Zeroed because copy() writes no terminator.
  char16_t macro[256]{};
  const std::u16string text = mzComStringC(sketcherMacro).toUtf16() + name + u";";
  text.copy(macro, text.size());
  (void)ProMacroLoad(macro);
  return true;
}

}  // namespace

bool CreateSectionFromDocument(SectionRequest& create, const m2dDocumentC& document) {
  bool fill = true;
  if (create.handedIn == 0) {
    (void)QuilCadXchg::setupMetaCreationOptions(document.getThis());
    // Replaces any name the caller set. With a section handed in, the caller's own sectionName is
    // what reaches the macro.
    create.sectionName =
        mDocumentCreationOptionsC::findSettingValue(document.getThis(), mzComStringC("FILENAME"));
    if (OpenDocumentFromFile(create.sectionName, PRO_MDL_UNUSED, &create.output.section, nullptr) ==
        PRO_TK_NO_ERROR) {
      fill = false;
    } else {
      tkCheckedCall("ProSection2DAlloc(&create.output.section)",
                    [&] { return ProSection2DAlloc(&create.output.section); });
      ProName sectionName;
      StringToProName(create.sectionName, sectionName);
      tkCheckedCall("ProSectionNameSet(create.output.section,sectionName)",
                    [&] { return ProSectionNameSet(create.output.section, sectionName); });
    }
  } else {
    tkCheckedCall("ProSectionEpsilonSet(create.output.section, 1 )",
                  [&] { return ProSectionEpsilonSet(create.output.section, 1.0); });
  }
  if (fill) {
    FillSectionFromDocument(create.output.section, document);
    // Regeneration runs only on a solved section. Neither status reaches the caller, since the
    // function returns true in any case.
    if (withErrorList("ProSectionSolveRigid( create.output.section, &sec_errors )", ProSectionSolveRigid,
                      create.output.section) == PRO_TK_NO_ERROR)
      (void)withErrorList("ProSectionRegenerate( create.output.section, &sec_errors )", ProSectionRegenerate,
                          create.output.section);
  }
  (void)runSketcherMacro(create.sectionName);
  return true;
}

void FillSectionFromDocument(ProSection section, const m2dDocumentC& document) {
  if (metaIsElement(document.getThis(), m2dFigureC::classKey)) {
    const m2dFigureC figure(document.getThis(), false);
    FillSectionFromShapes(section, figure.getFigurItems());
  } else if (metaIsElement(document.getThis(), m2dDrawingC::classKey)) {
    const m2dDrawingItemsC items = m2dDrawingC(document.getThis(), false).getDrawItems();
    // Each item is treated as a document of its own, so a figure is filled directly and a nested
    // drawing is walked in turn.
    for (int32_t index = 0; index < items.countItems(); ++index)
      FillSectionFromDocument(section, items.getItem(index));
  }
}

void FillSectionFromShapes(ProSection section, const mBaseShapes2dC& shapes) {
  walkShapes2d(shapes, [&](metaTreePtrT node) {
    int32_t id = 0;
    if (metaIsElement(node, m2dLineC::classKey)) {
      const m2dLineC line(node, false);
      (void)sectionAddLine(section, line.getFirstPoint(), line.getSecondPoint(), id);
    } else if (metaIsElement(node, mBaseArc2dC::classKey)) {
      // The angles are read in degrees and the section takes radians: 90 becomes 90 / 180 * kPi,
      // about 1.5708.
      const m2dArcC arc(node, false);
      double start = 0, end = 0;
      // Counter-clockwise from start to end, the end above the start.
      arc.getOrderedAngles(start, end);
      (void)sectionAddArc(section, arc.getMiddlePoint(), arc.getRad(), start / 180 * kPi, end / 180 * kPi,
                          id);
    } else if (metaIsElement(node, mBaseCircle2dC::classKey)) {
      const m2dCircleC circle(node, false);
      (void)sectionAddCircle(section, circle.getMiddlePoint(), circle.getRadius(), id);
    }
  });
}
