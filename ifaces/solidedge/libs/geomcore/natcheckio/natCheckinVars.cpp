/*
 * Turns a document's variables, dimensions and properties into descriptions and values that share
 * a name. buildDocumentVar sends each listed object through getVarData, which tells the kinds
 * apart by interface and converts the number, and then passes the same two sets to
 * checkInReverseVars. That order matters: checkInReverseVars starts from the descriptions already
 * present, so a property named like a variable gets a value but no second description.
 * processNBandIDNR adds the IDNR description, which the property pass refuses to create itself.
 */
#include "natcheckio/natCheckinVars.h"

#include "QuilCadSystem/mzCLocaleScope.h"
#include "QuilCadWin/comWindows.h"
#include "QuilMetaApi/docattr/mExtAttr.h"
#include "natcheckio/natCheckinDoc.h"
#include "solidedge/seLink.h"
#include "solidedge/sePropertySets.h"
#include "solidedge/seUnits.h"
#include "solidedge/seVariables.h"

using secomtools::dispPtrT;

namespace {

constexpr IID IID_Dimension{0x3F12B760, 0x2211, 0x11CE, {0x9B, 0x15, 0x08, 0x00, 0x36, 0x01, 0xCE, 0xDF}};
constexpr IID IID_Variable{0x7647EDC3, 0x19D6, 0x11CF, {0xBC, 0xFB, 0x08, 0x00, 0x36, 0x8A, 0x11, 0x02}};
constexpr IID IID_UnitsOfMeasure{
    0x431DF110, 0x2D0D, 0x11CF, {0x94, 0x42, 0x08, 0x00, 0x36, 0x01, 0xE0, 0x47}};

constexpr double kPi = 3.141592653589793;
// 1 / 0.0254, as an inch is 0.0254 m.
constexpr double kInchPerMetre = 39.37007874015748;

// Variable unit types.
constexpr int32_t kLength = 1;
constexpr int32_t kArea = 13;
constexpr int32_t kDensity = 16;

// A length in the document's unit system.
void setLength(double& value, mzComStringC& unit, IDispatch* document) {
  // The unit has to be set first, since convertFromSi picks its factor by that text.
  unit = mzComStringC(isDocumentInInch(document) ? "inch" : "mm");
  value = convertFromSi(value, unit);
}

}  // namespace

bool isDocumentInInch(IDispatch* doc) {
  return selink::traced("isDocumentInInch( doc )", [&] {
    dispPtrT units;
    // The false answer makes setLength write such a document's lengths in mm.
    if (selink::dispatchCallC().getDispatchProperty(doc, _bstr_t(u"UnitsOfMeasure"), units)) return false;
    const dispPtrT viewed = secomtools::asInterface(units.get(), IID_UnitsOfMeasure);
    const dispPtrT first = secomtools::units::item(viewed.get(), 1);
    return secomtools::units::value(first.get()) == 0;
  });
}

double convertFromSi(double value, const mzComStringC& unit) {
  if (unit == mzComStringC("mm")) return value * 1000;
  if (unit == mzComStringC("inch")) return value * kInchPerMetre;
  if (unit == mzComStringC("deg")) return value * 180 / kPi;
  return value;
}

bool getVarData(IDispatch* varDsp, mzComStringC& varName, double& varValue, mzComStringC& unit,
                IDispatch* currentDocument) {
  return selink::traced("getVarData(varDsp,varName,varValue,unit, currentDocument)", [&] {
    namespace dimension = secomtools::dimension;
    namespace variable = secomtools::variableObject;
    // Tested before the variable interface, so an object offering both is read as a dimension.
    if (QuilCadWin::TestObjectGUIDCOM(varDsp, IID_Dimension)) {
      varName = QuilCadWin::text(dimension::name(varDsp));
      varValue = dimension::value(varDsp);
      const int32_t type = dimension::type(varDsp);
      // These two types hold radians. Any other dimension type is taken as a length in metres, so
      // 0.05 becomes 50 in a metric document.
      if (type == 3 || type == 7) {
        unit = mzComStringC("deg");
        varValue = convertFromSi(varValue, unit);
      } else {
        setLength(varValue, unit, currentDocument);
      }
      return true;
    }
    if (!QuilCadWin::TestObjectGUIDCOM(varDsp, IID_Variable)) return false;
    const _bstr_t formula = variable::formula(varDsp);
    (void)variable::text(varDsp);
    varName = QuilCadWin::text(variable::name(varDsp));
    // Leaves before the value is read, so value and unit keep what the caller put in them.
    if (formula.length() != 0) return true;
    varValue = variable::value(varDsp);
    switch (variable::unitsType(varDsp)) {
      case kLength:
        setLength(varValue, unit, currentDocument);
        break;
      case kDensity:
        unit = mzComStringC("kg/m^3");
        break;
      case kArea:
        unit = mzComStringC("m^2");
        break;
      default:
        break;
    }
    return true;
  });
}

int32_t buildDocumentVar(IDispatch* docVars, const pShellDocBaseC& checkinDoc, IDispatch* activeDocDsp) {
  return selink::traced("buildDocumentVar( docVars, checkinDoc, activeDocDsp )", [&] {
    // Has to outlive the loop: the numbers are turned into text there, and a user locale with a
    // decimal comma could otherwise give "2,5" instead of "2.5".
    const mzCLocaleScopeC numbers;
    const pShellVariableSetC descriptions = checkinDoc.getVariables();
    const pShellCurVarSetC values = checkinDoc.getCurVarSet();
    const dispPtrT list = secomtools::variables::queryAll(docVars);
    const int32_t count = secomtools::variables::listCount(list.get());
    for (int32_t index = 1; index <= count; ++index) {
      const dispPtrT item = secomtools::variables::listItem(list.get(), index);
      mzComStringC name;
      // Name, value and unit start fresh for each item because getVarData may leave the last two
      // untouched; declared outside the loop, they would carry over from the item before.
      double value = 0;
      mzComStringC unit;
      // Skipped before anything is appended, so an object of another kind leaves neither a
      // description nor a value.
      if (!getVarData(item.get(), name, value, unit, activeDocDsp)) continue;
      appendVarDescription(descriptions, {checkinVarSourceE::documentVariable, name, unit});
      appendVarValue(values, name, checkinNumberText(value), true);
    }
    dispPtrT properties;
    (void)selink::dispatchCallC().getDispatchProperty(activeDocDsp, _bstr_t(u"Properties"), properties);
    (void)checkInReverseVars(properties.get(), descriptions, values);
    return 1;
  });
}

// Each count is read once before its loop, so the callback must not add or remove sets or
// properties. An error it raises ends the walk.
void forEachProperty(IDispatch* propSets,
                     const std::function<void(const mzComStringC& name, const mzComStringC& value)>& each) {
  namespace sets = secomtools::propertySets;
  const int32_t setCount = sets::count(propSets);
  for (int32_t i = 1; i <= setCount; ++i) {
    const dispPtrT set = sets::item(propSets, i);
    const int32_t count = sets::count(set.get());
    for (int32_t j = 1; j <= count; ++j) {
      const dispPtrT property = sets::item(set.get(), j);
      each(QuilCadWin::text(sets::propertyName(property.get())),
           QuilCadWin::variantToString(sets::value(property.get())));
    }
  }
}

int32_t checkInReverseVars(IDispatch* propSets, const pShellVarDescSetBaseC& varSet,
                           const pShellVarValueSetBaseC& curVarSet) {
  return selink::traced("checkInReverseVars(propSets,varSet,curVarSet)", [&] {
    const mzComStringC documentNumber("IDNR");
    // A separate index of the names in varSet, taken once, so every description appended below
    // must also be added to it. Otherwise a "Title" found in two property sets would be described
    // twice.
    varDescIndexC described(varSet);
    forEachProperty(propSets, [&](const mzComStringC& name, const mzComStringC& value) {
      if (!described.contains(name) && name != documentNumber) {
        appendVarDescription(varSet, {checkinVarSourceE::documentProperty, name, {}});
        described.add(name);
      }
      // Fails only for an IDNR property that varSet does not describe, which is then dropped. If
      // processNBandIDNR ran on the same set before, the property is valued like the others.
      if (described.contains(name)) appendVarValue(curVarSet, name, value, true);
    });
    return 1;
  });
}

void processNBandIDNR(const pShellDocBaseC& checkinDoc, const mzComStringC& baseFileName) {
  selink::traced("processNBandIDNR(checkinDoc,baseFileName)", [&] {
    const mzComStringC documentNumber("IDNR");
    appendVarDescription(checkinDoc.getVariables(), {checkinVarSourceE::documentNumber, documentNumber, {}});
    appendVarValue(checkinDoc.getCurVarSet(), documentNumber, baseFileName, true);
    // The default number refers to the IDNR variable by name, so it relies on the description and
    // value appended above.
    checkinDoc.setDefaultNb(mzComStringC("$IDNR."));
  });
}
