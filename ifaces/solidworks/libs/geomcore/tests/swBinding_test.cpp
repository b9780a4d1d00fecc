// The binding the link's calls rely on, held to the automation as the link uses it: the interface
// identifiers, one method per position of a function table in both slot tables (the link's and the
// stand-in's) with each method at its position in the interface header, and booleans answered as
// -1 and 0 and read as true and false.
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cad/solidworks/swSlotTable.h"
#include "solidworks/swLinkSlots.h"
#include "solidworks/swtools.h"
#include "swLinkTestSupport.h"

namespace {

using swtest::heldC;

// Gives the identifier in registry form: upper-case hex in braces, with the first two bytes of
// Data4 as the fourth group and the other six as the fifth. Returning a std::string makes the
// comparison with the expected literals one of characters, not of pointers.
std::string textOf(const IID& id) {
  // The text has 32 hex digits, 4 hyphens and 2 braces, 38 characters; with the terminator that is
  // 39, so it fits in 40.
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2],
                id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
  return text;
}

TEST(swBinding, TheInterfacesCarryTheIdentifiersOfTheAutomation) {
  const std::pair<IID, const char*> cases[] = {
      {ISwApplication::iid, "{83A33D22-27C5-11CE-BFD4-00400513BB57}"},
      {ISwModelDoc::iid, "{B90793FB-EF3D-4B80-A5C4-99959CDB6CEB}"},
      {ISwModelDocExtension::iid, "{99F4D4AF-F268-4EE1-8C55-041F7BECF879}"},
      {ISwConfiguration::iid, "{83A33D98-27C5-11CE-BFD4-00400513BB57}"},
      {ISwComponent::iid, "{655D6F2A-5441-45D1-8CBA-D35FB26988E4}"},
      {ISwComponent::alsoIid, "{83A33D9A-27C5-11CE-BFD4-00400513BB57}"},
  };
  for (const auto& [id, text] : cases) EXPECT_EQ(textOf(id), text);
}

// (interface, slot) -> method of the interface header's method lists; each list's rows are at
// their positions (the header's own compile-time check).
std::map<std::pair<std::string, int>, std::string> headerMethods() {
  std::map<std::pair<std::string, int>, std::string> methods;
// Takes `name` from the block that SW_HEADER_INTERFACE opens around the rows, so this macro works
// only when expanded inside it.
#define SW_HEADER_ROW(slot, method, parameters, names) methods[{name, slot}] = #method;
// Placeholders expand to nothing, so their positions stay out of the map and a table row pointing
// at one is not found.
#define SW_HEADER_SKIP(n)
#define SW_HEADER_INTERFACE(interface)                                                    \
  {                                                                                       \
    const std::string name = #interface;                                                  \
    SW_METHODS_##interface(SW_HEADER_ROW, SW_HEADER_SKIP, SW_HEADER_SKIP, SW_HEADER_SKIP) \
  }
  SW_INTERFACES(SW_HEADER_INTERFACE)
#undef SW_HEADER_INTERFACE
#undef SW_HEADER_SKIP
#undef SW_HEADER_ROW
  return methods;
}

// One form for the rows of both tables. The names are held as strings, so that they compare and
// sort by content as map keys.
struct slotRowS {
  std::string table;
  std::string interfaceName;
  int slot;
  std::string method;
};

std::vector<slotRowS> bothTables() {
  std::vector<slotRowS> rows;
  for (const swcom::linkSlotS& row : swcom::linkSlots)
    rows.push_back({"link", row.interfaceName, row.slot, row.method});
#define SW_ROW(interface, slot, method, roleOnly) rows.push_back({"stand-in", #interface, slot, #method});
  SW_SLOT_TABLE(SW_ROW)
#undef SW_ROW
  return rows;
}

TEST(swBinding, EveryRowOfBothTablesIsTheHeadersMethodAtItsPositionAndOnePositionHasOneMethod) {
  const auto header = headerMethods();
  std::map<std::pair<std::string, int>, std::set<std::string>> methodsAt;
  std::map<std::pair<std::string, std::string>, std::set<int>> positionsOf;
  const std::vector<slotRowS> rows = bothTables();
  ASSERT_GT(rows.size(), std::size(swcom::linkSlots));
  for (const slotRowS& row : rows) {
    SCOPED_TRACE(row.table + " " + row.interfaceName + " " + std::to_string(row.slot) + " " + row.method);
    // Slots count from 0: IUnknown takes 0 to 2 and IDispatch 3 to 6, which leaves 7 as the first
    // of the interface's own.
    EXPECT_GE(row.slot, 7) << "after the three entries of IUnknown and the four of IDispatch";
    const auto found = header.find({row.interfaceName, row.slot});
    // A failed ASSERT leaves the test here, so the end iterator is never dereferenced below.
    ASSERT_NE(found, header.end()) << "a placeholder of the header";
    EXPECT_EQ(found->second, row.method);
    // A set, because both tables may list the same method at the same slot: equal names collapse
    // to one entry, and two entries mean that the tables disagree.
    methodsAt[{row.interfaceName, row.slot}].insert(row.method);
    // The reverse direction. The header lookup would accept one name at two slots if the header
    // listed it twice; here that gives a set of two positions.
    positionsOf[{row.interfaceName, row.method}].insert(row.slot);
  }
  for (const auto& [at, methods] : methodsAt)
    EXPECT_EQ(methods.size(), 1u) << at.first << " " << at.second << " holds more than one method";
  for (const auto& [method, positions] : positionsOf)
    EXPECT_EQ(positions.size(), 1u) << method.first << "::" << method.second << " at more than one position";
  // The link's rows name the identifier of their interface.
  std::map<std::string, IID> ids;
#define SW_IID(interface) ids.emplace(#interface, interface::iid);
  SW_INTERFACES(SW_IID)
#undef SW_IID
  for (const swcom::linkSlotS& row : swcom::linkSlots) {
    // Must stop the test before `at` below, which throws for a name that is not in the map.
    ASSERT_TRUE(ids.count(row.interfaceName)) << row.interfaceName;
    // Compared with `iid` only, so a component row carrying `alsoIid` would fail.
    EXPECT_TRUE(IsEqualIID(row.interfaceId, ids.at(row.interfaceName))) << row.interfaceName;
  }
}

// A suite name of its own, since GoogleTest does not allow TEST and TEST_F in the same suite.
class swBindingTest : public swtest::solidWorksTest {};

TEST_F(swBindingTest, TheLiveObjectsAnswerTheirIdentifiers) {
  const int32_t position = newPart();
  ASSERT_GT(position, 0);
  heldC<ISwModelDoc> doc;
  documentAt(position, doc);
  heldC<ISwModelDocExtension> extension;
  ASSERT_EQ(doc->Extension(extension.out()), S_OK);
  heldC<ISwConfiguration> configuration;
  ASSERT_EQ(doc->GetActiveConfiguration(configuration.out()), S_OK);
  // The pointers are borrowed: app_ and the holders above keep the references while the loop runs.
  const std::pair<IUnknown*, IID> cases[] = {
      {app_.p, ISwApplication::iid},
      {doc.p, ISwModelDoc::iid},
      {extension.p, ISwModelDocExtension::iid},
      {configuration.p, ISwConfiguration::iid},
  };
  for (const auto& [object, id] : cases) {
    ASSERT_NE(object, nullptr);
    IUnknown* answered = nullptr;
    EXPECT_EQ(object->QueryInterface(id, reinterpret_cast<void**>(&answered)), S_OK) << textOf(id);
    // A successful QueryInterface hands out a reference that the caller must release; the pointer
    // starts as null, so an unanswered query releases nothing.
    if (answered) answered->Release();
  }
}

TEST_F(swBindingTest, BooleansAreAnsweredAsMinus1And0AndReadAsTrueAndFalse) {
  const int32_t position = newPart();
  ASSERT_GT(position, 0);
  heldC<ISwModelDoc> doc;
  documentAt(position, doc);
  // Plain pointers that the lambdas copy; app_ and doc keep the objects alive until the cases have
  // run.
  ISwApplication* application = app_.p;
  ISwModelDoc* document = doc.p;
  struct caseS {
    const char* what;
    std::function<VARIANT_BOOL()> answer;
    bool expected;
  };
  const auto toggleAfterSetting = [application](VARIANT_BOOL value) {
    (void)swcom::call(application, &ISwApplication::SetUserPreferenceToggle, 11, value);
    // 7 is neither -1 nor 0, so a getter that leaves its answer unwritten fails the case whichever
    // value is expected. This also covers the call results, which are discarded.
    VARIANT_BOOL answer = 7;
    (void)swcom::call(application, &ISwApplication::GetUserPreferenceToggle, 11, &answer);
    return answer;
  };
  const auto flagAfterSetting = [document](VARIANT_BOOL value) {
    (void)swcom::call(document, &ISwModelDoc::SetDocumentFlagA, value);
    VARIANT_BOOL answer = 7;
    (void)swcom::call(document, &ISwModelDoc::GetDocumentFlagA, &answer);
    return answer;
  };
  // The _bstr_t temporaries live until the end of the full call expression, so the raw strings
  // taken from them stay valid throughout the call.
  const auto selected = [document](const char16_t* name) {
    VARIANT_BOOL answer = 7;
    (void)swcom::call(document, &ISwModelDoc::SelectByName, _bstr_t(name).GetBSTR(),
                      _bstr_t(u"PLANE").GetBSTR(), 0.0, 0.0, 0.0, &answer);
    return answer;
  };
  // Each setting is written true, then false, and read back after each: a setter without effect
  // would give the same answer twice and fail one of the two cases.
  const caseS cases[] = {
      {"a toggle set true", [&] { return toggleAfterSetting(VARIANT_TRUE); }, true},
      {"a toggle set false", [&] { return toggleAfterSetting(VARIANT_FALSE); }, false},
      {"a document flag set true", [&] { return flagAfterSetting(VARIANT_TRUE); }, true},
      {"a document flag set false", [&] { return flagAfterSetting(VARIANT_FALSE); }, false},
      {"a preference written",
       [&] {
         // Here the setter itself answers, through its last argument, so nothing is read back.
         VARIANT_BOOL done = 7;
         (void)swcom::call(application, &ISwApplication::SetUserPreferenceIntegerValue, 3, 5, &done);
         return done;
       },
       true},
      {"a plane selected by name", [&] { return selected(u"Front Plane"); }, true},
      {"no plane of that name", [&] { return selected(u"No Plane"); }, false},
  };
  for (const caseS& c : cases) {
    // Called once and kept, because each call of `answer` runs the automation calls again.
    const VARIANT_BOOL answer = c.answer();
    // Checks the raw value, then its reading: an answer of 1 for true would fail here even if
    // isTrue accepted it.
    EXPECT_EQ(answer, c.expected ? -1 : 0) << c.what;
    EXPECT_EQ(swcom::isTrue(answer), c.expected) << c.what;
  }
}

}  // namespace
