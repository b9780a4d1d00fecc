// The SolidWorks stand-in's drawing documents: the drawing interface with its sheet (its size from
// the document's SHEETSIZE) and the sheet's object, the finishing call, the sketch the drawing's
// entities are drawn into (its first sketch, open from the start), the ellipses and elliptical
// arcs of the active sketch, and the application's active document. The members are listed in
// MEMBERS.md ("Drawings").

#include <string>
#include <vector>

#include "cad/automation/autoEarly.h"
#include "cad/automation/autoValue.h"
#include "cad/solidworks/swModel.h"
#include "cad/solidworks/swViews.h"

namespace swstandin {

namespace {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoMemberS;
using cadauto::autoObjectC;

const autoClassS& sheetObjectClass() {
  static const autoClassS cls{
      .name = "SwSheetObject",
      .interfaces = {ISwSheetObject::iid},
      .members = cadauto::members(slotMember(ISwSheetObject::iid, u"SetSheetFlag", {VT_BOOL}, 1,
                                             [](autoCallC& call) {
                                               call.object().setProperty("Flag",
                                                                         _variant_t(call.argument(0)));
                                               return S_OK;
                                             })),
      .onCreate = [](autoObjectC& object) { cadauto::attachView<SwSheetObjectViewC>(object); },
  };
  return cls;
}

const autoClassS& sheetClass() {
  static const autoClassS cls{
      .name = "SwSheet",
      .interfaces = {ISwSheet::iid},
      .members = cadauto::members(
          slotMember(ISwSheet::iid, u"GetSheetObject", {}, 0,
                     [](autoCallC& call) {
                       autoObjectC* held = call.object().child("sheetObject");
                       call.setResult(held ? held
                                           : call.object().addChild("sheetObject", sheetObjectClass()));
                       return S_OK;
                     }),
          // The drawing's SHEETSIZE: width by reference, height as the result (0 when not given).
          slotMember(ISwSheet::iid, u"GetSize", {VT_BYREF | VT_R8}, 0,
                     [](autoCallC& call) {
                       autoObjectC* drawing = documentOf(&call.object());
                       std::vector<double> size =
                           cadauto::doublesOf(drawing ? drawing->property("SheetSize") : _variant_t());
                       size.resize(2, 0.0);
                       call.setOut(0, _variant_t(size[0]));
                       call.setResult(_variant_t(size[1]));
                       return S_OK;
                     })),
      .onCreate = [](autoObjectC& sheet) { cadauto::attachView<SwSheetViewC>(sheet); },
  };
  return cls;
}

// A member of the active sketch's segments of the kind through count numbers from the first.
autoMemberS segmentMember(std::u16string_view method, const char16_t* kind, size_t count) {
  return slotMember(ISwModelDoc::iid, method, std::vector<VARTYPE>(count, VT_R8), count,
                    [kind, count](autoCallC& call) {
                      std::vector<double> points;
                      for (size_t k = 0; k < count; ++k) points.push_back(call.argument(k).dblVal);
                      call.setResult(addSketchSegment(call.object(), kind, points));
                      return S_OK;
                    });
}

}  // namespace

std::vector<autoMemberS> drawingDocumentMembers() {
  return cadauto::members(slotMember(ISwDrawingDoc::iid, u"DrawingFinish", {}, 0,
                                     [](autoCallC& call) {
                                       call.object().setProperty("Finished", _variant_t(true));
                                       return S_OK;
                                     }),
                          slotMember(ISwDrawingDoc::iid, u"GetCurrentSheet", {}, 0, [](autoCallC& call) {
                            autoObjectC* held = call.object().child("sheet");
                            call.setResult(held ? held : call.object().addChild("sheet", sheetClass()));
                            return S_OK;
                          }));
}

std::vector<autoMemberS> ellipseMembers() {
  return cadauto::members(segmentMember(u"CreateEllipse", u"ELLIPSE", 9),
                          segmentMember(u"CreateEllipticalArc", u"ELLIPSEARC", 15));
}

autoMemberS activeDocumentMember() {
  // The open document whose path the application's last activation named, else the first.
  return slotMember(ISwApplication::iid, u"GetActiveDocument", {}, 0, [](autoCallC& call) {
    autoObjectC* documents = call.object().child("documents");
    const std::u16string active = text(call.object().property("ActiveDocument"));
    autoObjectC* found = nullptr;
    for (autoObjectC* document : itemsOf(documents))
      if (!found && !active.empty() && text(document->property("Path")) == active) found = document;
    call.setResult(found ? found : documents->item(1));
    return S_OK;
  });
}

void makeDrawingChildren(autoObjectC& drawing) { cadauto::attachView<SwDrawingDocViewC>(drawing); }

void openDrawingSheet(autoObjectC& drawing) {
  for (autoObjectC* feature : itemsOf(drawing.child("features")))
    if (text(feature->property("TypeName")) == u"ProfileFeature") {
      drawing.setProperty("ActiveSketch", feature->property("Name"));
      return;
    }
}

cadauto::autoFieldS sheetSizeField() {
  return {.kind = cadauto::autoFieldS::property, .key = "SHEETSIZE", .name = "SheetSize", .optional = true};
}

}  // namespace swstandin
