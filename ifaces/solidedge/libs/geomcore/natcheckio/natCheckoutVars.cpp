/*
 * Converts catalog values to metres and radians and writes them into a document where they differ
 * from what it holds. setupPropsAndVars handles a whole document: it fetches the variables and
 * property sets, asks once for the unit system and passes the variable set to
 * setDocumentVariables, which checks and converts entry by entry. The flags handed back mean
 * "nothing changed", so false is the answer that reports a write. The converters and checkoutValue
 * also serve the family check-out.
 */
#include "natcheckio/natCheckoutVars.h"

#include <cmath>

#include "QuilCadWin/comWindows.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/pshell/pShellDoc.h"
#include "natcheckio/natCheckinVars.h"
#include "solidedge/sePropertyAttributes.h"
#include "solidedge/sePropertySets.h"
#include "solidedge/seVariables.h"

using secomtools::dispPtrT;

namespace {

constexpr IID IID_Dimension{0x3F12B760, 0x2211, 0x11CE, {0x9B, 0x15, 0x08, 0x00, 0x36, 0x01, 0xCE, 0xDF}};
constexpr IID IID_Variable{0x7647EDC3, 0x19D6, 0x11CF, {0xBC, 0xFB, 0x08, 0x00, 0x36, 0x8A, 0x11, 0x02}};

constexpr double kPi = 3.141592653589793;
// An absolute limit applied after conversion, so for a length it means 1e-8 metres.
constexpr double kTolerance = 1e-8;

bool differs(double current, double wanted) { return std::fabs(current - wanted) > kTolerance; }

}  // namespace

// For example, 25.4 with "mm" and 1 with "inch" both give 0.0254, and 180 with "deg" gives pi.
double convertToSi(double value, const mzComStringC& unit) {
  if (unit == mzComStringC("mm")) return value / 1000;
  if (unit == mzComStringC("inch")) return value * 0.0254;
  if (unit == mzComStringC("deg")) return value * kPi / 180;
  return value;
}

double lengthToSi(double value, bool isInch) {
  return convertToSi(value, mzComStringC(isInch ? "inch" : "mm"));
}

bool checkoutValue(const pShellVarValueC& entry, double& value) {
  bool ok = false;
  // value is overwritten even when the text is no number, so callers must test the answer before
  // using it.
  value = entry.getVarValueAsDouble(ok);
  if (!ok)
    mzLogMessage(mzComStringC("check-out: the value of variable \"") + entry.getVarName() +
                 mzComStringC("\" is no number; the variable keeps its value"));
  return ok;
}

bool setDocumentVariables(const pShellVarValueSetBaseC& varSet, IDispatch* docVars, bool isInch) {
  return selink::traced("setDocumentVariables(varSet,docVars,isInch)", [&] {
    namespace dimension = secomtools::dimension;
    namespace variable = secomtools::variableObject;
    bool unchanged = true;
    for (int32_t i = 0; i < varSet.countVars(); ++i) {
      const pShellVarValueC entry = varSet.getItem(i);
      const dispPtrT list = secomtools::variables::query(docVars, entry.getVarName().toBSTR());
      // Asked before checkoutValue, so an entry the document does not know is passed over without
      // a log message and counts as unchanged.
      if (secomtools::variables::listCount(list.get()) == 0) continue;
      double value = 0;
      if (!checkoutValue(entry, value)) continue;
      const dispPtrT item = secomtools::variables::listItem(list.get(), 1);
      if (QuilCadWin::TestObjectGUIDCOM(item.get(), IID_Dimension)) {
        const int32_t type = dimension::type(item.get());
        value = type == 3 || type == 7 ? convertToSi(value, mzComStringC("deg")) : lengthToSi(value, isInch);
        // Compared after conversion, because the document's value is in metres or radians too.
        if (differs(dimension::value(item.get()), value)) {
          dimension::putValue(item.get(), value);
          unchanged = false;
        }
        continue;
      }
      const dispPtrT viewed = secomtools::asInterface(item.get(), IID_Variable);
      if (variable::unitsType(viewed.get()) == 1) value = lengthToSi(value, isInch);
      if (variable::formula(viewed.get()).length() == 0 && differs(variable::value(viewed.get()), value)) {
        variable::putValue(viewed.get(), value);
        unchanged = false;
      }
    }
    return unchanged;
  });
}

bool setupPropsAndVars(const pShellDocBaseC& checkoutDoc, IDispatch* newDoc) {
  return selink::traced("setupPropsAndVars(checkoutDoc,newDoc)", [&] {
    const mDocumentCreationOptionsC options = checkoutDoc.getCreationOptions();
    dispPtrT variables;
    dispPtrT properties;
    (void)selink::dispatchCallC().getDispatchProperty(newDoc, _bstr_t(u"Variables"), variables);
    (void)selink::dispatchCallC().getDispatchProperty(newDoc, _bstr_t(u"Properties"), properties);
    const bool inch = isDocumentInInch(newDoc);
    const bool variablesSame = setDocumentVariables(checkoutDoc.getCurVarSet(), variables.get(), inch);
    // Computed on its own line and not inside the && below, which would skip the properties
    // whenever a variable had changed.
    const bool propertiesSame =
        selink::applyAttrMapToPropertySets(options.getAttrMap(), properties.get()) != 0;
    if (variablesSame && propertiesSame) return true;
    // Reached also when only a variable changed; the document itself is not saved here.
    secomtools::propertySets::save(properties.get());
    return false;
  });
}
