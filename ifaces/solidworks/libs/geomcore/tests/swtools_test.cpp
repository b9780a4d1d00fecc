// The link's early-bound call helper against the SolidWorks stand-in: a failed status raises its
// status with the interface's identifier, a null object raises E_POINTER without a call, a query
// the object does not answer raises E_NOINTERFACE; COM strings by code unit; and the slots the
// link calls are the stand-in's.
#include <set>
#include <string>
#include <tuple>

#include "cad/solidworks/swSlotTable.h"
#include "solidworks/swLinkSlots.h"
#include "solidworks/swtools.h"
#include "swLinkTestSupport.h"

namespace {

using swtest::heldC;

class swToolsTest : public swtest::solidWorksTest {
 protected:
  // The template part's first feature of the type.
  void featureOfType(const std::u16string& type, swcom::swPtrC<ISwFeature>& out) {
    const int32_t position = newPart();
    ASSERT_GT(position, 0);
    heldC<ISwModelDoc> doc;
    documentAt(position, doc);
    out = swlinktest::featureWhere(
        doc.p, [&](const std::u16string&, const std::u16string& kind) { return kind == type; });
    ASSERT_TRUE(out) << "no feature of the type";
  }
};

TEST_F(swToolsTest, AFailedCallRaisesItsStatusWithTheInterfacesIdentifier) {
  swcom::swPtrC<ISwFeature> feature;
  featureOfType(u"RefPlane", feature);
  constexpr HRESULT injected = static_cast<HRESULT>(0x80040205);
  swtest::swControl().addRule("SwFeature", "GetName", 0, injected);
  BSTR name = nullptr;
  try {
    (void)swcom::call(feature, &ISwFeature::GetName, &name);
    FAIL() << "no error raised";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), injected);
    EXPECT_TRUE(IsEqualIID(error.GUID(), ISwFeature::iid));
  }
  EXPECT_EQ(name, nullptr);
  swtest::swControl().reset();
  EXPECT_EQ(swcom::call(feature, &ISwFeature::GetName, &name), S_OK);
  EXPECT_EQ(swtest::text(name), u"Front Plane");
  SysFreeString(name);
}

TEST_F(swToolsTest, ANullObjectRaisesEPointerWithoutACall) {
  swcom::swPtrC<ISwFeature> none;
  BSTR name = nullptr;
  try {
    (void)swcom::call(none, &ISwFeature::GetName, &name);
    FAIL() << "no error raised";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_POINTER);
  }
  EXPECT_TRUE(journal().empty());
}

TEST_F(swToolsTest, AQueryTheObjectDoesNotAnswerRaisesENoInterface) {
  swcom::swPtrC<ISwFeature> plane, origin;
  featureOfType(u"RefPlane", plane);
  featureOfType(u"OriginProfileFeature", origin);
  EXPECT_TRUE(swcom::queryAs<ISwRefPlane>(plane.get()));
  try {
    (void)swcom::queryAs<ISwRefPlane>(origin.get());
    FAIL() << "no error raised";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_NOINTERFACE);
    EXPECT_TRUE(IsEqualIID(error.GUID(), ISwRefPlane::iid));
  }
  EXPECT_THROW((void)swcom::queryAs<ISwRefPlane>(nullptr), _com_error);
  EXPECT_TRUE(IsEqualIID(QuilCadWin::interfaceIdOf<ISwRefPlane>::value, ISwRefPlane::iid));
}

TEST(swTools, ComStringsCompareByCodeUnitAndAMissingOneIsEmpty) {
  struct caseS {
    const char16_t* a;
    const char16_t* b;
    bool same;
  };
  const caseS cases[] = {
      {nullptr, u"", true},
      {nullptr, nullptr, true},
      {u"Plane1", u"Plane1", true},
      {u"Plane1", u"plane1", false},
      {u"Plane1", u"Plane", false},
      {nullptr, u"Plane1", false},
      {u"Ebene\u00e41", u"Ebene\u00e41", true},
  };
  for (const caseS& c : cases) {
    const _bstr_t a(c.a), b(c.b);
    EXPECT_EQ(swcom::sameComString(a, b), c.same)
        << (c.a ? _bstr_t(c.a).toUtf8() : "null") << " / " << (c.b ? _bstr_t(c.b).toUtf8() : "null");
    EXPECT_EQ(swcom::sameComString(b.GetBSTR(), a.GetBSTR()), c.same);
  }
}

// Every slot the link calls is a row of the stand-in's table: the same interface, slot and method.
TEST(swTools, TheLinksSlotsAreRowsOfTheStandInsTable) {
  std::set<std::tuple<std::string, int, std::string>> standin;
#define SW_ROW(interface, slot, method, roleOnly) standin.emplace(#interface, slot, #method);
  SW_SLOT_TABLE(SW_ROW)
#undef SW_ROW
  for (const swcom::linkSlotS& row : swcom::linkSlots)
    EXPECT_TRUE(standin.count({row.interfaceName, row.slot, row.method}))
        << row.interfaceName << " " << row.slot << " " << row.method;
}

}  // namespace
