// The views of the Solid Edge stand-in's documents (seViews.h): windows, their views with the
// preview image, and STL copies.

#include "cad/solidedge/seViews.h"

#include <filesystem>

#include "cad/automation/autoValue.h"
#include "cad/automation/autoViewFiles.h"
#include "cad/solidedge/seFeatures.h"
#include "cad/solidedge/seGeometry.h"
#include "cad/solidedge/seModel.h"

namespace sestandin {

namespace {

namespace fs = std::filesystem;
using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoKindE;
using cadauto::autoMemberS;
using cadauto::autoObjectC;

constexpr IID IID_Window{0xE68F7241, 0xC6A7, 0x11CE, {0xA4, 0x34, 0x08, 0x00, 0x36, 0x7E, 0x05, 0x02}};

// Dispatch ids of the members reached by name only.
enum : DISPID { idNewWindow = 90601 };

// The colour of a preview: the stand-in renders no model.
constexpr uint8_t previewGrey = 192;

// The description is built on the first call and shared from then on; windowClass's onCreate gives
// a new window its view from it.
const autoClassS& viewClass() {
  static const autoClassS cls{
      .name = "View",
      .members = cadauto::members(
          // Operation 1: fits the view; operation 6: counted.
          countedOperation(1, u"Fit", "Fits"), countedOperation(6, u"Operation6", "Operation6"),
          cadauto::bagProperty(41, u"Setting41", "Setting41", VT_I4),
          // SaveAsImage(file, width, height, three platform integers, an integer, a boolean): a
          // 24-bit bitmap of that size.
          autoMemberS{.id = 37,
                      .name = u"SaveAsImage",
                      .kind = autoKindE::method,
                      .arguments = {VT_BSTR, VT_I4, VT_I4, VT_INT, VT_INT, VT_INT, VT_I4, VT_BOOL},
                      .required = 8,
                      .handler =
                          [](autoCallC& call) {
                            std::string error;
                            // The picture is made before its size is checked, and the check reads
                            // the picture's own width and height. A size that comes out as zero or
                            // less therefore answers E_INVALIDARG before a file is written. The
                            // error text stays in this handler; the caller learns of a failed
                            // write by E_FAIL alone.
                            const cadauto::bitmapS picture =
                                cadauto::bitmapS::filled(call.argument(1).lVal, call.argument(2).lVal, 24,
                                                         previewGrey, previewGrey, previewGrey);
                            if (picture.width <= 0 || picture.height <= 0) return E_INVALIDARG;
                            return cadauto::writeBitmap(cadauto::valueText(call.argument(0)), picture, error)
                                       ? S_OK
                                       : E_FAIL;
                          },
                      .exact = true}),
  };
  return cls;
}

// Goes up two levels: a window's parent is the "windows" collection, whose parent is the document.
// A window that has no parent gives null, which Caption answers with E_UNEXPECTED.
autoObjectC* documentOfWindow(autoObjectC& window) {
  autoObjectC* windows = window.parent();
  return windows ? windows->parent() : nullptr;
}

}  // namespace

const autoClassS& windowClass() {
  static const autoClassS cls{
      .name = "Window",
      .interfaces = {IID_Window},
      .members = cadauto::members(
          childGetter(4, u"View", "view"),
          // Caption: the document's file name, the applied member of an assembly family after "!", and
          // the window's number after ":".
          autoMemberS{16389,
                      u"Caption",
                      autoKindE::get,
                      {},
                      0,
                      [](autoCallC& call) {
                        autoObjectC* document = documentOfWindow(call.object());
                        if (!document) return E_UNEXPECTED;
                        std::string caption = cadauto::valueText(document->property("Name"));
                        const _variant_t family = document->property("AssemblyFamily");
                        const _variant_t member = document->property("AppliedMember");
                        // The member is added when the family flag is a true boolean and the
                        // member is a text that is not empty. With the name "a.asm", the member
                        // "Long" and number 2 the caption is "a.asm!Long:2"; with the flag off it
                        // is "a.asm:2".
                        if (family.vt == VT_BOOL && family.boolVal != VARIANT_FALSE && member.vt == VT_BSTR &&
                            member.bstrVal && *member.bstrVal)
                          caption += "!" + cadauto::valueText(member);
                        const _variant_t number = call.object().property("Number");
                        // NewWindow writes numbers from 2 up, so a window without a stored number
                        // is captioned as the first.
                        caption += ":" + std::to_string(number.vt == VT_I4 ? number.lVal : 1L);
                        call.setResult(_variant_t(caption.c_str()));
                        return S_OK;
                      }},
          // Close(three optionals): the window leaves the document's windows.
          autoMemberS{16390,
                      u"Close",
                      autoKindE::method,
                      {VT_VARIANT, VT_VARIANT, VT_VARIANT},
                      0,
                      [](autoCallC& call) {
                        autoObjectC* windows = call.object().parent();
                        // The window is removed through its collection, so one without a parent,
                        // or one the collection does not remove, answers E_UNEXPECTED.
                        return windows && windows->removeItem(&call.object()) ? S_OK : E_UNEXPECTED;
                      }}),
      .onCreate = [](autoObjectC& window) { window.addChild("view", viewClass()); },
  };
  return cls;
}

const autoClassS& windowsClass() {
  static const autoClassS cls = plainClass("Windows", cadauto::autoCollectionS{3, 0, false});
  return cls;
}

void addViewMembers(std::vector<autoMemberS>& members) {
  // NewWindow: a window more, numbered on from the document's first.
  members.push_back({idNewWindow, u"NewWindow", autoKindE::method, {}, 0, [](autoCallC& call) {
                       autoObjectC& document = call.object();
                       // WindowsMade counts the windows made, not the open ones, and closing does
                       // not lower it. With nothing stored the first call gives 1 + 1 = 2; if that
                       // window is closed, the next is still 3, so no number comes back.
                       const _variant_t made = document.property("WindowsMade");
                       const long number = (made.vt == VT_I4 ? made.lVal : 1L) + 1;
                       document.setProperty("WindowsMade", _variant_t(number));
                       autoObjectC* window = document.child("windows")->addItem(windowClass());
                       window->setProperty("Number", _variant_t(number));
                       call.setResult(window);
                       return S_OK;
                     }});
}

// Collects the document's own faces, then calls itself for the document of each occurrence. A call
// returns faces in the coordinates of the document it was given, so a level applies just its own
// occurrence's placement, and nested placements add up as the calls return.
std::vector<cadauto::faceS> placedFaces(autoObjectC& document) {
  std::vector<cadauto::faceS> faces = bodyFaces(document);
  autoObjectC* occurrences = document.child("occurrences");
  // The test of the pointer is in the loop's condition, so a document without the child
  // "occurrences" yields its body faces alone. Items count from 1.
  for (size_t k = 1; occurrences && k <= occurrences->count(); ++k) {
    autoObjectC& occurrence = *occurrences->item(k);
    const _variant_t shown = occurrence.property("Document");
    autoObjectC* member = shown.vt == VT_DISPATCH && shown.pdispVal
                              ? autoObjectC::fromDispatch(standinControl(), shown.pdispVal)
                              : nullptr;
    // An occurrence without a usable document adds no faces. One that shows the document being
    // walked is passed over too, since the call below would otherwise repeat itself without end.
    if (!member || member == &document) continue;
    const cadauto::frameS place = cadauto::frameS::fromMatrix(doublesOf(occurrence.property("Matrix")));
    for (cadauto::faceS face : placedFaces(*member)) {
      cadauto::frameS& f = face.surface.frame;
      using cadauto::operator-;
      // A direction must turn with the placement but not move with it. Taking the origin away
      // cancels the shift: for a placement moved by (0, 0, 10), the axis (0, 0, 1) goes to (0, 0,
      // 11) and back to (0, 0, 1).
      const auto turned = [&place](const cadauto::vec3T& v) {
        return place.at(v[0], v[1], v[2]) - place.origin;
      };
      // The new frame is complete before it is assigned, so the old axes and origin are still
      // there to read. The origin is a point and keeps the shift that the axes lose.
      f = cadauto::frameS{turned(f.x), turned(f.y), turned(f.z),
                          place.at(f.origin[0], f.origin[1], f.origin[2])};
      faces.push_back(face);
    }
  }
  return faces;
}

HRESULT saveStlCopy(autoObjectC& document, const std::string& path) {
  std::string error;
  // The stem drops folder and extension, so "out/flange.stl" names its solid "flange". The text in
  // error goes no further than this function.
  return cadauto::writeStl(path, fs::path(path).stem().string(), placedFaces(document), error) ? S_OK
                                                                                               : E_FAIL;
}

}  // namespace sestandin
