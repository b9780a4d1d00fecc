// The SolidWorks stand-in through COM and its early-bound interfaces: the slot table, the
// application's preferences and documents, the feature walk of a template part, planes through
// three points, the written document file, failure injection, open and activation, and the
// reference ledger.
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include "cad/automation/autoEarly.h"
#include "cad/solidworks/swSlotTable.h"
#include "solidWorksTest.h"

namespace swtest {
namespace {

// Answers the IID text as the journal writes it.
std::string iidText(const IID& iid) {
  LPOLESTR text = nullptr;
  EXPECT_EQ(StringFromCLSID(iid, &text), S_OK);
  const std::string out = _bstr_t(text).toUtf8();
  CoTaskMemFree(text);
  return out;
}

struct rowS {
  std::string interfaceName;
  IID iid;
  int slot;
  std::string method;
  bool roleOnly;
  HRESULT (*probe)(IUnknown* object, int32_t slot);
};

const std::vector<rowS>& rows() {
#define SW_PROBE(interface, slot, method, roleOnly)                                                     \
  rowS{#interface, interface::iid, slot, #method, roleOnly, [](IUnknown* object, int32_t at) {          \
         return cadauto::probeSlot(object, at, &interface::method);                                    \
       }},
  static const std::vector<rowS> table{SW_SLOT_TABLE(SW_PROBE)};
#undef SW_PROBE
  return table;
}

TEST_F(solidWorksTest, EachRowsRawTableEntryJournalsThatRowsMethodWithItsInterfaceAndSlot) {
  const int32_t position = newPart();
  ASSERT_GT(position, 0);
  heldC<ISwModelDoc> doc;
  document(position, doc);
  heldC<ISwFeature> plane, next;
  ASSERT_EQ(doc->FirstFeature(plane.out()), S_OK);
  // The first plane of the template, which answers the feature and the plane interface.
  for (BSTR type = nullptr; plane; plane.p->Release(), plane.p = next.p, next.p = nullptr) {
    ASSERT_EQ(plane->GetTypeName(&type), S_OK);
    const bool found = text(type) == u"RefPlane";
    SysFreeString(type);
    if (found) break;
    ASSERT_EQ(plane->GetNextFeature(next.out()), S_OK);
  }
  ASSERT_TRUE(plane);
  heldC<ISwSelectionManager> selection;
  heldC<ISwModelView> view;
  heldC<ISwFeatureManager> creation;
  heldC<ISwModelDocExtension> extension;
  heldC<ISwConfiguration> configuration;
  ASSERT_EQ(doc->SelectionManager(selection.out()), S_OK);
  ASSERT_EQ(doc->ActiveView(view.out()), S_OK);
  ASSERT_EQ(doc->FeatureManager(creation.out()), S_OK);
  ASSERT_EQ(doc->Extension(extension.out()), S_OK);
  ASSERT_EQ(doc->GetActiveConfiguration(configuration.out()), S_OK);
  const std::vector<std::pair<IID, IUnknown*>> objects{
      {ISwApplication::iid, app_.p},      {ISwModelDoc::iid, doc.p},
      {ISwSelectionManager::iid, selection.p}, {ISwModelView::iid, view.p},
      {ISwFeatureManager::iid, creation.p},   {ISwModelDocExtension::iid, extension.p},
      {ISwConfiguration::iid, configuration.p}, {ISwFeature::iid, plane.p},
      {ISwRefPlane::iid, plane.p}};
  for (const rowS& row : rows()) {
    SCOPED_TRACE(row.interfaceName + " " + std::to_string(row.slot) + " " + row.method);
    IUnknown* target = nullptr;
    for (const auto& [iid, object] : objects)
      if (IsEqualIID(iid, row.iid)) target = object;
    ASSERT_NE(target, nullptr);
    swControl().reset();
    (void)row.probe(target, row.slot);
    const std::vector<journalCallS> calls = journal();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].member, row.method);
    EXPECT_EQ(calls[0].interfaceId, iidText(row.iid));
    EXPECT_EQ(calls[0].slot, row.slot);
  }
}

TEST_F(solidWorksTest, TheTableCheckRefusesATwiceUsedSlotAndARowWithoutMethod) {
  std::vector<cadauto::slotRowS> table;
  for (const rowS& row : rows()) table.push_back({row.iid, row.interfaceName.c_str(), row.slot, u"m", row.roleOnly});
  EXPECT_EQ(cadauto::checkSlotTable(table), "");
  auto twice = table;
  twice.push_back(table[3]);
  EXPECT_NE(cadauto::checkSlotTable(twice).find("twice"), std::string::npos);
  auto unnamed = table;
  unnamed[2].method = u"";
  EXPECT_NE(cadauto::checkSlotTable(unnamed).find("no method"), std::string::npos);
  auto none = table;
  none[0].method = nullptr;
  EXPECT_NE(cadauto::checkSlotTable(none), "");
}

// Role-only rows come after their interface's highest named slot.
TEST_F(solidWorksTest, RoleOnlyRowsFollowTheirInterfacesNamedSlotsAndMembersListsExactlyTheRows) {
  for (const rowS& row : rows())
    if (row.roleOnly)
      for (const rowS& other : rows())
        if (IsEqualIID(other.iid, row.iid) && !other.roleOnly) {
          EXPECT_GT(row.slot, other.slot) << row.method;
        }
  std::ifstream members(std::string(QUIL_SOURCE_DIR) + "/platform/cad/solidworks/MEMBERS.md");
  ASSERT_TRUE(members.good());
  std::set<std::tuple<std::string, int, std::string>> listed, table;
  const std::regex line(R"(^\| `(ISw\w+)` \| (\d+) \| `(\w+)` \|)");
  for (std::string text; std::getline(members, text);) {
    std::smatch m;
    if (std::regex_search(text, m, line)) {
      EXPECT_TRUE(listed.emplace(m[1], std::stoi(m[2]), m[3]).second) << text;
    }
  }
  for (const rowS& row : rows()) table.emplace(row.interfaceName, row.slot, row.method);
  EXPECT_EQ(listed, table);
}

}  // namespace
}  // namespace swtest
