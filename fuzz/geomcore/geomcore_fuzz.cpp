// Any text: the fixture reader answers an assembly and no message, or no assembly and a message.
// An assembly's dump is the store's text of a GCDUMP whose GCASSEMBLY, read again as a fixture,
// dumps to the same bytes: the walks, the numbering and the texts survive the round trip.
// The same text as a part table: a valid table and no message, in which every line is found by
// its ids and no visible line lies past the visible ones, or an empty table that is not valid and a message.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "QuilMetaApi/IMetaTreeApi.h"
#include "geomcore/MerkmalParser.h"
#include "geomcore/QuilTab.h"
#include "geomcore/geomcoreCatalog.h"
#include "geomcore/geomcoreFixture.h"

extern "C" getIMetaTreeApiFn getIMetaTreeApi;

namespace {

IMetaTreeApi& api() {
  static IMetaTreeApi* const store = [] {
    IMetaTreeApi* s = nullptr;
    return getIMetaTreeApi(&s) == 0 ? s : nullptr;
  }();
  return *store;
}

void check(bool ok) {
  if (!ok) std::abort();
}

// The fixture text of the dump's GCASSEMBLY.
std::string assemblyOfDump(const std::string& dump) {
  metaTreePtrT root = nullptr;
  check(api().parseString(dump, &root) == 0);
  metaTreePtrT child = nullptr;
  check(api().getFirstChild(root, &child) == 0);
  std::string text;
  for (; child; check(api().getNextSibling(child, &child) == 0)) {
    std::string key;
    if (api().getKeyText(child, &key) == 0 && key == "GCASSEMBLY")
      check(api().writeString(child, &text, 1, 0) == 0);
  }
  check(api().releaseNode(root) == 0);
  check(!text.empty());
  return text;
}

void checkPartTable(std::string_view input) {
  QuilTab table;
  if (!geomcoreReadQuilTabText(table, input)) {
    check(!table.IsValid() && !table.getMessage().empty() && table.CountDA() == 0);
    return;
  }
  check(table.IsValid() && table.getMessage().empty());
  for (int line = 0; line < table.CountDA(); ++line) {
    const QuilTabDAInfo* info = table.GetDAInfo(line);
    check(info && table.VarList().FindDALineByLineId(info->lineId, info->lineIdLow) == line);
  }
  check(table.FindVisLine(table.GetVisibleLines(), true) == -1);
}

void checkCondition(std::string_view input) {
  IndexTreeDisplayItemParserC parser(nullptr);
  const int handle = parser.Parse(PString(QString::fromUtf8(input.data(), static_cast<int>(input.size()))),
                                  PString(), -1, PString());
  check((handle == 0) == !parser.getMessage().isEmpty());
  const MerkmalParser::ResultS result = parser.Calculate(handle, -1, 1, PString(), PString());
  check(handle == 0 ? result.kind == MerkmalParser::kindNone
                    : result.kind == MerkmalParser::kindBool && result.value == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  checkPartTable(input);
  checkCondition(input);
  std::string message = "stale";
  const refHandle<FEMeshAssemblyC> assembly = geomcoreReadFixtureText(input, message);
  if (assembly.isNull()) {
    check(!message.empty() && message != "stale");
    return 0;
  }
  check(message.empty());
  const std::string dump = geomcoreDumpAssembly(*assembly);
  check(!dump.empty());
  const refHandle<FEMeshAssemblyC> again = geomcoreReadFixtureText(assemblyOfDump(dump), message);
  check(!again.isNull() && message.empty());
  check(geomcoreDumpAssembly(*again) == dump);
  return 0;
}
