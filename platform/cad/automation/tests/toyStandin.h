// A toy CAD stand-in on the automation core, for its tests: a part with a stored property, a
// method of two required and one optional argument, a by-reference out array and a collection
// of planes found by index and by name; and the calls a client makes through IDispatch.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cad/automation/autoClass.h"
#include "cad/automation/autoControl.h"
#include "cad/automation/autoObject.h"
#include "cad/automation/autoValue.h"

namespace toy {

inline constexpr IID IID_ToyPart{
    0x1D6E0A11, 0x5E3C, 0x4B0A, {0x9A, 0x11, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01}};
inline constexpr IID IID_ToyPartOld{
    0x1D6E0A12, 0x5E3C, 0x4B0A, {0x9A, 0x11, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02}};
inline constexpr IID IID_Unrelated{
    0x1D6E0A13, 0x5E3C, 0x4B0A, {0x9A, 0x11, 0x00, 0x00, 0x00, 0x00, 0x01, 0x03}};

// Dispatch ids of the toy part.
enum : DISPID {
  idScale = 2,
  idName = 3,
  idMove = 5,
  idRange = 6,
  idPlanes = 7,
  idTemplate = 8,
  idType = 9,
};
// Of the planes collection and a plane.
enum : DISPID { idItem = 0, idCount = 1, idAdd = 2, idOffset = 2 };

inline const cadauto::autoClassS& planeClass() {
  static const cadauto::autoClassS cls = [] {
    cadauto::autoClassS c;
    c.name = "ToyPlane";
    c.add(cadauto::bagProperty(1, u"Name", "Name", VT_BSTR));
    c.add(cadauto::bagProperty(idOffset, u"Offset", "Offset", VT_R8));
    c.schema = {"TOYPLANE",
                {{cadauto::autoFieldS::property, "NAME", "Name"},
                 {cadauto::autoFieldS::property, "OFFSET", "Offset"}}};
    return c;
  }();
  return cls;
}

inline const cadauto::autoClassS& planesClass() {
  static const cadauto::autoClassS cls = [] {
    cadauto::autoClassS c;
    c.name = "ToyPlanes";
    c.collection = cadauto::autoCollectionS{idCount, idItem, true};
    // Add(name, optional offset): the new plane.
    c.add({idAdd, u"Add", cadauto::autoKindE::method, {VT_BSTR, VT_R8}, 1, [](cadauto::autoCallC& call) {
             cadauto::autoObjectC* plane = call.object().addItem(planeClass());
             plane->setProperty("Name", _variant_t(call.argument(0)));
             plane->setProperty("Offset", call.missing(1) ? _variant_t(0.0) : _variant_t(call.argument(1)));
             call.setResult(plane);
             return S_OK;
           }});
    return c;
  }();
  return cls;
}

inline const cadauto::autoClassS& partClass() {
  static const cadauto::autoClassS cls = [] {
    cadauto::autoClassS c;
    c.name = "ToyPart";
    c.interfaces = {IID_ToyPart, IID_ToyPartOld};
    c.type = cadauto::autoClassS::typeS{7, idType};
    c.add(cadauto::bagProperty(idScale, u"Scale", "Scale", VT_R8));
    c.add(cadauto::bagProperty(idName, u"Name", "Name", VT_BSTR));
    c.add(cadauto::bagProperty(idTemplate, u"Template", "Template", VT_BSTR));
    // Move(x, y, optional times): x + y, times over; the moves so far kept as "Moves".
    c.add(
        {idMove, u"Move", cadauto::autoKindE::method, {VT_R8, VT_R8, VT_I4}, 2, [](cadauto::autoCallC& call) {
           const long times = call.missing(2) ? 1 : call.argument(2).lVal;
           const _variant_t moves = call.object().property("Moves");
           call.object().setProperty(
               "Moves", _variant_t(static_cast<long>(moves.vt == VT_I4 ? moves.lVal : 0) + times));
           call.setResult(_variant_t((call.argument(0).dblVal + call.argument(1).dblVal) * times));
           return S_OK;
         }});
    // GetRange(out array): the scale and its double.
    c.add({idRange,
           u"GetRange",
           cadauto::autoKindE::method,
           {VT_BYREF | VT_ARRAY | VT_R8},
           1,
           [](cadauto::autoCallC& call) {
             const _variant_t scale = call.object().property("Scale");
             const double base = scale.vt == VT_R8 ? scale.dblVal : 0;
             SAFEARRAY* range = SafeArrayCreateVector(VT_R8, 0, 2);
             for (LONG k = 0; k < 2; ++k) {
               double value = base * (k + 1);
               (void)SafeArrayPutElement(range, &k, &value);
             }
             _variant_t out;
             out.vt = VT_ARRAY | VT_R8;
             out.parray = range;
             call.setOut(0, out);
             call.setResult(_variant_t(true));
             return S_OK;
           }});
    c.add({idPlanes, u"Planes", cadauto::autoKindE::get, {}, 0, [](cadauto::autoCallC& call) {
             call.setResult(call.object().child("planes"));
             return S_OK;
           }});
    c.onCreate = [](cadauto::autoObjectC& part) {
      part.addChild("planes", planesClass());
      part.addChild("spares", planesClass());
    };
    // The marks and the spare planes are written only when there are some.
    c.schema = {"TOYPART",
                {{cadauto::autoFieldS::property, "NAME", "Name"},
                 {cadauto::autoFieldS::property, "SCALE", "Scale"},
                 {cadauto::autoFieldS::path, "TEMPLATE", "Template"},
                 {cadauto::autoFieldS::collection, "PLANES", "planes", &planeClass()},
                 {cadauto::autoFieldS::property, "MARKS", "Marks", nullptr, true},
                 {cadauto::autoFieldS::collection, "SPARES", "spares", &planeClass(), true}}};
    return c;
  }();
  return cls;
}

inline std::shared_ptr<cadauto::autoControlC> newControl() {
  return cadauto::autoControlC::create({"toy", "", nullptr, nullptr});
}

inline std::string fixture(const std::string& name) {
  return std::string(QUIL_SOURCE_DIR) + "/platform/cad/automation/tests/data/" + name;
}

inline std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A by-reference argument that points at a VARIANT-sized place of the caller.
struct placeS {
  VARIANT value;  // what the place holds (its vt says the place's type)
  placeS() { VariantInit(&value); }
  ~placeS() { VariantClear(&value); }
  // The argument pointing at the place, typed VT_BYREF | the place's type.
  VARIANT reference() {
    VARIANT out;
    VariantInit(&out);
    out.vt = static_cast<VARTYPE>(VT_BYREF | value.vt);
    out.byref = value.vt == VT_VARIANT ? static_cast<void*>(&value) : static_cast<void*>(&value.llVal);
    return out;
  }
};

// One call through IDispatch: by dispatch id, or by name (GetIDsOfNames first). Arguments are in
// declared order; a put names its value DISPID_PROPERTYPUT unless namedPut is false.
struct callOutcomeS {
  HRESULT status = E_UNEXPECTED;
  UINT argumentError = static_cast<UINT>(-1);
  _variant_t result;
};

inline callOutcomeS call(IDispatch* target, const char16_t* name, DISPID id, WORD flags,
                         const std::vector<_variant_t>& arguments, bool byName, bool namedPut = true) {
  callOutcomeS out;
  if (byName) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    const HRESULT found = target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(found)) {
      out.status = found;
      return out;
    }
  }
  // Borrowed copies: the caller's values stay theirs.
  std::vector<VARIANT> reversed;
  for (auto it = arguments.rbegin(); it != arguments.rend(); ++it)
    reversed.push_back(static_cast<const VARIANT&>(*it));
  DISPID putId = DISPID_PROPERTYPUT;
  const bool put = (flags & DISPATCH_PROPERTYPUT) && namedPut;
  DISPPARAMS parameters{reversed.data(), put ? &putId : nullptr, static_cast<UINT>(reversed.size()),
                        put ? 1u : 0u};
  out.status = target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, &out.result, nullptr,
                              &out.argumentError);
  return out;
}

}  // namespace toy
