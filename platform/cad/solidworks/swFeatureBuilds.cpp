// The SolidWorks stand-in's members for the link's feature commands: reference planes at an offset
// from the selected plane, the plane of a selected planar face (where a sketch opens), and
// foreign-format files brought into the active document, their name and bytes kept in it. The
// members are listed in MEMBERS.md ("Planes, faces and foreign files").

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cad/automation/autoEarly.h"
#include "cad/automation/autoGeometry.h"
#include "cad/automation/autoValue.h"
#include "cad/solidworks/swModel.h"
#include "cad/solidworks/swViews.h"

namespace swstandin {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoMemberS;
using cadauto::autoObjectC;

namespace {

const autoClassS& foreignFileClass() {
  static const autoClassS cls{.name = "SwForeignFile"};
  return cls;
}

const autoClassS& foreignFilesClass() {
  static const autoClassS cls{.name = "SwForeignFiles"};
  return cls;
}

// The bytes as two lower-case hexadecimal digits each.
std::u16string hexOf(const std::string& bytes) {
  static const char16_t digits[] = u"0123456789abcdef";
  std::u16string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 0xF];
  }
  return out;
}

// The last component of a path (after its last "/" or "\\").
std::u16string lastComponent(const std::u16string& path) {
  const size_t at = path.find_last_of(u"/\\");
  return at == std::u16string::npos ? path : path.substr(at + 1);
}

}  // namespace

_variant_t textList(const std::vector<std::u16string>& texts) {
  std::vector<_variant_t> values;
  for (const std::u16string& t : texts) values.emplace_back(t.c_str());
  return cadauto::arrayOf(VT_VARIANT, values);
}

std::vector<double> facePlaneParameters(const autoObjectC& face) {
  if (!face.hasProperty("Surface")) return {};
  const cadauto::faceS geometry = cadauto::faceOf(cadauto::doublesOf(face.property("Surface")));
  if (geometry.surface.kind != cadauto::surfaceS::plane) return {};
  const cadauto::frameS& f = geometry.surface.frame;
  const double sense = geometry.outward ? 1 : -1;
  return {f.origin[0], f.origin[1],    f.origin[2],    f.x[0],        f.x[1],
          f.x[2],      sense * f.z[0], sense * f.z[1], sense * f.z[2]};
}

std::vector<autoMemberS> offsetPlaneMembers() {
  return cadauto::members(
      // A new "RefPlane" at the distance from the plane selected last along its normal (flip not
      // 0: against it), its first direction and normal that plane's; the null object when no plane
      // is selected. The last flag is not looked at.
      slotMember(ISwModelDoc::iid, u"CreateOffsetPlane", {VT_R8, VT_I4, VT_BOOL}, 3, [](autoCallC& call) {
        autoObjectC& document = call.object();
        autoObjectC* selected = nullptr;
        for (const std::u16string& entry : selectionEntries(*document.child("selection")))
          if (autoObjectC* object = selectionEntryObject(document, entry);
              object && text(object->property("TypeName")) == u"RefPlane")
            selected = object;
        const std::vector<double> p =
            selected ? cadauto::doublesOf(selected->property("Parameters")) : std::vector<double>();
        if (p.size() < 9) {
          call.setResult(static_cast<autoObjectC*>(nullptr));
          return S_OK;
        }
        const double along = (call.argument(1).lVal != 0 ? -1 : 1) * call.argument(0).dblVal;
        std::vector<double> parameters(p.begin(), p.begin() + 9);
        for (int k = 0; k < 3; ++k) parameters[k] += along * p[6 + k];
        const long number =
            document.property("PlanesMade").vt == VT_I4 ? document.property("PlanesMade").lVal + 1 : 1;
        document.setProperty("PlanesMade", _variant_t(number));
        autoObjectC* plane = document.child("features")->addItem(featureItemClass());
        plane->setProperty("Name", _variant_t(("Plane" + std::to_string(number)).c_str()));
        plane->setProperty("TypeName", _variant_t(u"RefPlane"));
        plane->setProperty("Parameters", doubleArray(parameters));
        attachFeatureInterfaces(*plane);
        call.setResult(plane);
        return S_OK;
      }));
}

std::vector<autoMemberS> foreignFileMembers() {
  const IID& app = ISwApplication::iid;
  return cadauto::members(
      // The file's name and bytes, read whole; the null object for a path that holds no regular,
      // readable file.
      slotMember(app, u"LoadForeignFile", {VT_BSTR}, 1,
                 [](autoCallC& call) {
                   const std::u16string path = text(call.argument(0));
                   std::ifstream in(cadauto::valueText(call.argument(0)), std::ios::binary);
                   if (!in) {
                     call.setResult(static_cast<autoObjectC*>(nullptr));
                     return S_OK;
                   }
                   const std::string bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
                   autoObjectC& application = call.object();
                   autoObjectC* files = application.child("foreignFiles");
                   if (!files) files = application.addChild("foreignFiles", foreignFilesClass());
                   autoObjectC* file = files->addItem(foreignFileClass());
                   file->setProperty("FileName", _variant_t(lastComponent(path).c_str()));
                   file->setProperty("Data", _variant_t(hexOf(bytes).c_str()));
                   call.setResult(file);
                   return S_OK;
                 }),
      // The file of the object 228 made joins the active document as an "Imported" feature whose
      // ARGUMENTS keep the file's name, the options text and its bytes; errors 0. Without such an
      // object or an open document: the null object, errors 1.
      slotMember(app, u"InsertForeignFile", {VT_BSTR, VT_BSTR, VT_DISPATCH, VT_BYREF | VT_I4}, 4,
                 [](autoCallC& call) {
                   autoObjectC* file = objectOf(call.argument(2));
                   autoObjectC* documents = call.object().child("documents");
                   autoObjectC* document = documents ? documents->item(1) : nullptr;
                   const std::u16string active = text(call.object().property("ActiveDocument"));
                   for (autoObjectC* open : itemsOf(documents))
                     if (!active.empty() && text(open->property("Path")) == active) document = open;
                   if (!file || &file->cls() != &foreignFileClass() || !document) {
                     call.setOut(3, _variant_t(1L));
                     call.setResult(static_cast<autoObjectC*>(nullptr));
                     return S_OK;
                   }
                   autoObjectC* feature = newDocumentFeature(*document, u"Imported");
                   feature->setProperty("Arguments",
                                        textList({text(file->property("FileName")), text(call.argument(1)),
                                                  text(file->property("Data"))}));
                   call.setOut(3, _variant_t(0L));
                   call.setResult(feature);
                   return S_OK;
                 }));
}

}  // namespace swstandin
