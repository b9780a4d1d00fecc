// Helpers of the tests that run check-in and check-out code against the Solid Edge stand-in.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cad/automation/automationObject.h"
#include "seStandinTestSupport.h"
#include "solidedge/seDocument.h"
#include "solidedge/seUnits.h"

namespace natcheckioTest {

constexpr IID IID_Variable{0x7647EDC3, 0x19D6, 0x11CF, {0xBC, 0xFB, 0x08, 0x00, 0x36, 0x8A, 0x11, 0x02}};

inline mzComStringC text(const std::string& local) { return mzComStringC::fromLocal8Bit(local.c_str()); }

// A variable object as Solid Edge answers it: name, formula, text, value and unit type.
inline secomtools::dispPtrT fakeVariable(const char16_t* name, double value, long unitsType) {
  win32::automationObjectC* made = win32::automationObjectC::create();
  made->setTypeGuid(IID_Variable);
  made->addInterface(IID_Variable);
  made->addProperty(u"Name", 12, _variant_t(_bstr_t(name)));
  made->addProperty(u"Formula", 5, _variant_t(_bstr_t(u"")));
  made->addProperty(u"Text", 16, _variant_t(_bstr_t(u"")));
  made->addProperty(u"Value", 3, _variant_t(value));
  made->addProperty(u"UnitsType", 2, _variant_t(unitsType));
  return secomtools::dispPtrT(made);
}

// The document's length unit: inch (0) or millimetres (17).
inline void putInch(IDispatch* document, bool inch) {
  secomtools::dispPtrT units;
  ASSERT_EQ(selink::dispatchCallC().getDispatchProperty(document, _bstr_t(u"UnitsOfMeasure"), units), 0);
  secomtools::units::putValue(secomtools::units::item(units.get(), 1).get(), inch ? 0 : 17);
}

inline secomtools::dispPtrT variablesOf(IDispatch* document) {
  secomtools::dispPtrT variables;
  EXPECT_EQ(selink::dispatchCallC().getDispatchProperty(document, _bstr_t(u"Variables"), variables), 0);
  return variables;
}

// The tree with the folder written "@" (or as).
inline metaObjectC inFolder(metaTreePtrT node, const std::filesystem::path& folder,
                            const std::string& as = "@") {
  std::string written = canon(node);
  const std::string at = folder.string();
  for (size_t found = written.find(at); found != std::string::npos;
       found = written.find(at, found + as.size()))
    written.replace(found, at.size(), as);
  return metaObjectC::createFromString(text(written), true, 0);
}

}  // namespace natcheckioTest
