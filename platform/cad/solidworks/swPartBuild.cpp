// The SolidWorks stand-in's members for building a part: new parts without a template, the
// application's text preferences and material databases, the document's units, appearance
// values, double-valued preferences, material user name and material, its mass properties with
// their override, the configuration calls by name and count, the forced rebuild, and the save of
// the document as its file. The members are listed in MEMBERS.md ("Part builds").

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cad/automation/autoDocumentFile.h"
#include "cad/automation/autoEarly.h"
#include "cad/automation/autoValue.h"
#include "cad/solidworks/swModel.h"
#include "cad/solidworks/swViews.h"

namespace swstandin {

namespace {

namespace fs = std::filesystem;

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoFieldS;
using cadauto::autoMemberS;
using cadauto::autoObjectC;

// The appearance values of a part that was never given any: colour (red, green, blue), ambient,
// diffuse, specular, shininess, transparency and emission.
const std::vector<double> defaultAppearance = {0.75, 0.75, 0.75, 1.0, 1.0, 0.5, 0.3125, 0.0, 0.0};

// The error code SaveAs4 reports for a file it could not write.
constexpr long saveFailed = 1;

std::string utf8Of(const VARIANT& value) { return cadauto::valueText(value); }

_variant_t texts(const std::vector<std::u16string>& items) {
  std::vector<_variant_t> values;
  for (const std::u16string& item : items) values.emplace_back(item.c_str());
  return cadauto::arrayOf(VT_BSTR, values);
}

// The material names of a database file: the texts of its SWMATERIALS' MATERIAL elements; none
// for a file that is no database.
std::vector<std::u16string> materialsOf(const std::string& path) {
  std::vector<std::u16string> names;
  IMetaTreeApi* store = control()->store();
  metaTreePtrT first = nullptr;
  std::string error;
  if (!store || path.empty() || !cadauto::readTreeFile(*store, path, first, error)) return names;
  const cadauto::autoTreeReaderS reader{*store, error};
  if (reader.key(first) == "SWMATERIALS")
    for (metaTreePtrT entry = reader.first(first); entry; entry = reader.next(entry)) {
      std::string name;
      if (reader.key(entry) == "MATERIAL" && reader.text(entry, "MATERIAL", name))
        names.push_back(text(_variant_t(name.c_str())));
    }
  cadauto::releaseChain(*store, first);
  return names;
}

// The template folder's material databases (".sldmat"), by file name.
std::vector<std::u16string> materialDatabases() {
  std::vector<std::string> found;
  std::error_code failed;
  for (const fs::directory_entry& entry : fs::directory_iterator(templateFolder(), failed))
    if (entry.is_regular_file(failed) && entry.path().extension() == ".sldmat")
      found.push_back(entry.path().string());
  std::sort(found.begin(), found.end());
  std::vector<std::u16string> paths;
  for (const std::string& path : found) paths.push_back(text(_variant_t(path.c_str())));
  return paths;
}

// The model document's member of that name among members, served as method (its arguments and
// handler).
autoMemberS sameAs(const std::vector<autoMemberS>& members, std::u16string_view existing,
                   std::u16string_view method) {
  for (const autoMemberS& member : members)
    if (member.name == existing)
      return slotMember(ISwModelDoc::iid, method, member.arguments, member.required, member.handler);
  std::fprintf(stderr, "solidworks: no member to serve another name\n");
  std::abort();
}

const autoClassS& massPropertyClass() {
  static const autoClassS cls{
      .name = "SwMassProperty",
      .interfaces = {ISwMassProperty::iid},
      .members = cadauto::members(
          slotMember(ISwMassProperty::iid, u"GetCenterOfMass", {}, 0,
                     [](autoCallC& call) {
                       autoObjectC* document = documentOf(&call.object());
                       const _variant_t centre = document ? document->property("CenterOfMass") : _variant_t();
                       call.setResult(centre.vt != VT_EMPTY ? centre : doubleArray({0, 0, 0}));
                       return S_OK;
                     }),
          slotMember(ISwMassProperty::iid, u"SetOverrideMassProperties",
                     {VT_R8, VT_R8, VT_R8, VT_R8, VT_I4, VT_VARIANT}, 6,
                     [](autoCallC& call) {
                       autoObjectC* document = documentOf(&call.object());
                       if (!document) return E_FAIL;
                       std::vector<double> values;
                       for (size_t k = 0; k < 4; ++k) values.push_back(call.argument(k).dblVal);
                       values.push_back(static_cast<double>(call.argument(4).lVal));
                       document->setProperty("MassOverride", doubleArray(values));
                       call.setResult(_variant_t(true));
                       return S_OK;
                     })),
      .onCreate = [](autoObjectC& object) { cadauto::attachView<SwMassPropertyViewC>(object); },
  };
  return cls;
}

}  // namespace

std::vector<autoMemberS> partBuildApplicationMembers() {
  const IID& app = ISwApplication::iid;
  return cadauto::members(
      // A part from the template folder's "part.prtdot", as the default part without a template.
      slotMember(app, u"NewPart", {}, 0,
                 [](autoCallC& call) {
                   call.setResult(documentFromTemplateFile(
                       call.object(), (fs::path(templateFolder()) / "part.prtdot").string()));
                   return S_OK;
                 }),
      slotMember(app, u"GetUserPreferenceStringValue", {VT_I4}, 1,
                 [](autoCallC& call) {
                   const long preference = call.argument(0).lVal;
                   const _variant_t value =
                       call.object().property("TextPreference" + std::to_string(preference));
                   if (value.vt == VT_BSTR)
                     call.setResult(value);
                   else if (preference == 8 || preference == 9)
                     call.setResult(_variant_t(
                         (fs::path(templateFolder()) / (preference == 8 ? "part.prtdot" : "assembly.asmdot"))
                             .string()
                             .c_str()));
                   else
                     call.setResult(_variant_t(u""));
                   return S_OK;
                 }),
      slotMember(app, u"SetUserPreferenceStringValue", {VT_I4, VT_BSTR}, 2,
                 [](autoCallC& call) {
                   call.object().setProperty("TextPreference" + std::to_string(call.argument(0).lVal),
                                             _variant_t(call.argument(1)));
                   call.setResult(_variant_t(true));
                   return S_OK;
                 }),
      slotMember(app, u"GetMaterialDataBases", {}, 0, [](autoCallC& call) {
        call.setResult(texts(materialDatabases()));
        return S_OK;
      }));
}

std::vector<autoMemberS> partBuildDocumentMembers() {
  const IID& doc = ISwModelDoc::iid;
  return cadauto::members(
      slotMember(doc, u"SetUnits", {VT_I4, VT_I4, VT_I4, VT_I4, VT_BOOL}, 5,
                 [](autoCallC& call) {
                   std::vector<double> values;
                   for (size_t k = 0; k < 4; ++k)
                     values.push_back(static_cast<double>(call.argument(k).lVal));
                   values.push_back(call.argument(4).boolVal != VARIANT_FALSE ? 1.0 : 0.0);
                   call.object().setProperty("Units", doubleArray(values));
                   return S_OK;
                 }),
      // The configuration calls by name and count, as the roles 807, 854 and 855 serve them.
      sameAs(configurationDocumentMembers(), u"ShowConfiguration", u"ShowConfiguration2"),
      sameAs(checkinDocumentMembers(), u"GetConfigurationCount", u"GetConfigurationCount2"),
      sameAs(checkinDocumentMembers(), u"GetConfigurationNames", u"GetConfigurationNames2"),
      // Writes the document file at path (whole or not at all) and takes path as the document's;
      // a file that cannot be written: false, errors 1, the document as it was.
      slotMember(doc, u"SaveAs4", {VT_BSTR, VT_I4, VT_I4, VT_BYREF | VT_I4, VT_BYREF | VT_I4}, 3,
                 [](autoCallC& call) {
                   autoObjectC& document = call.object();
                   const std::string path = utf8Of(call.argument(0));
                   std::string error;
                   const bool saved = !path.empty() && cadauto::saveDocument(document, path, error);
                   if (saved) document.setProperty("Path", _variant_t(call.argument(0)));
                   call.setOut(3, _variant_t(saved ? 0L : saveFailed));
                   call.setOut(4, _variant_t(0L));
                   call.setResult(_variant_t(saved));
                   return S_OK;
                 }),
      slotMember(doc, u"ForceRebuild3", {VT_BOOL}, 1,
                 [](autoCallC& call) {
                   call.setResult(_variant_t(true));
                   return S_OK;
                 }),
      slotMember(doc, u"GetMaterialPropertyValues", {}, 0,
                 [](autoCallC& call) {
                   const _variant_t values = call.object().property("Appearance");
                   call.setResult(values.vt != VT_EMPTY ? values : doubleArray(defaultAppearance));
                   return S_OK;
                 }),
      // An array of numbers becomes the appearance values; anything else DISP_E_TYPEMISMATCH.
      slotMember(doc, u"SetMaterialPropertyValues", {VT_VARIANT}, 1,
                 [](autoCallC& call) {
                   const std::vector<double> values = cadauto::doublesOf(call.argument(0));
                   if (values.empty()) {
                     if (call.argumentError()) *call.argumentError() = call.position(0);
                     return DISP_E_TYPEMISMATCH;
                   }
                   call.object().setProperty("Appearance", doubleArray(values));
                   return S_OK;
                 }),
      slotMember(doc, u"SetUserPreferenceDoubleValue", {VT_I4, VT_R8}, 2,
                 [](autoCallC& call) {
                   call.object().setProperty("DoublePreference" + std::to_string(call.argument(0).lVal),
                                             _variant_t(call.argument(1).dblVal));
                   call.setResult(_variant_t(true));
                   return S_OK;
                 }),
      slotMember(doc, u"SetMaterialUserName", {VT_BSTR}, 1, [](autoCallC& call) {
        call.object().setProperty("MaterialUserName", _variant_t(call.argument(0)));
        return S_OK;
      }));
}

autoMemberS massPropertyMember() {
  return slotMember(ISwModelDocExtension::iid, u"CreateMassProperty", {}, 0, [](autoCallC& call) {
    autoObjectC* made = call.object().child("massProperty");
    call.setResult(made ? made : call.object().addChild("massProperty", massPropertyClass()));
    return S_OK;
  });
}

std::vector<autoMemberS> partMaterialMembers() {
  const IID& part = ISwPartDoc::iid;
  return cadauto::members(
      // The material of that name when the database file lists it; else nothing changes.
      slotMember(part, u"SetMaterialPropertyName", {VT_BSTR, VT_BSTR}, 2,
                 [](autoCallC& call) {
                   const std::vector<std::u16string> known = materialsOf(utf8Of(call.argument(0)));
                   const std::u16string name = text(call.argument(1));
                   if (std::find(known.begin(), known.end(), name) != known.end())
                     call.object().setProperty("Material", _variant_t(name.c_str()));
                   return S_OK;
                 }),
      slotMember(part, u"GetMaterialPropertyName", {}, 0, [](autoCallC& call) {
        const _variant_t name = call.object().property("Material");
        call.setResult(name.vt == VT_BSTR ? name : _variant_t(u""));
        return S_OK;
      }));
}

std::vector<autoFieldS> partBuildFields() {
  const auto optional = [](const char* key, const char* name) {
    return autoFieldS{.kind = autoFieldS::property, .key = key, .name = name, .optional = true};
  };
  return {optional("UNITS", "Units"),
          optional("APPEARANCE", "Appearance"),
          optional("DENSITY", "DoublePreference7"),
          optional("MATERIALUSERNAME", "MaterialUserName"),
          optional("MATERIAL", "Material"),
          optional("MASSOVERRIDE", "MassOverride")};
}

}  // namespace swstandin
