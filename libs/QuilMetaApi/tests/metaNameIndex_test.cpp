// metaNameIndexC: every lookup answers as a walk from entry 0 over the names the entries have at
// that moment, while entries are appended, settle late (in any order) or the list starts over.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "QuilMetaApi/metaNameIndex.h"

namespace {

struct entryS {
  std::string name;  // the name it reads now; an entry not settled reads ""
  bool settled = true;
};

int64_t walk(const std::vector<entryS>& entries, const std::string& name) {
  for (size_t k = 0; k < entries.size(); ++k)
    if (entries[k].name == name) return static_cast<int64_t>(k);
  return -1;
}

}  // namespace

TEST(metaNameIndexC, AnswersAsTheWalkWhileEntriesComeAndSettle) {
  // Each step changes the list, then every probe name is looked up (twice: the second answers
  // from what the first indexed).
  struct stepS {
    const char* what;
    char action;  // a append settled, u append unsettled, s settle entry at with name, r restart
    const char* name;
    size_t at;
  };
  const stepS steps[] = {
      {"first entries", 'a', "Top", 0},
      {"", 'a', "top", 0},
      {"a second Top is not the first", 'a', "Top", 0},
      {"an entry without its name yet", 'u', "", 0},
      {"another one", 'u', "", 0},
      {"", 'a', "Side", 0},
      {"the later one settles first", 's', "Front", 4},
      {"the earlier one settles with the same name", 's', "Front", 3},
      {"a settled empty name", 'a', "", 0},
      {"the list starts over", 'r', "", 0},
      {"", 'a', "Side", 0},
      {"", 'u', "", 0},
      {"", 'a', "Top", 0},
      {"settled after an empty-name lookup found it", 's', "Top", 1},
  };
  const char* const probes[] = {"Top", "top", "TOP", "Side", "Front", "", "Missing"};

  std::vector<entryS> entries;
  metaNameIndexC index;
  const auto nameAt = [&](uint32_t k) { return mzComStringC(entries[k].name.c_str()); };
  const auto settled = [&](uint32_t k) { return entries[k].settled; };
  for (const stepS& step : steps) {
    switch (step.action) {
      case 'a':
        entries.push_back({step.name, true});
        break;
      case 'u':
        entries.push_back({"", false});
        break;
      case 's':
        entries[step.at] = {step.name, true};
        break;
      default:
        entries.clear();
        break;
    }
    for (int round = 0; round < 2; ++round) {
      for (const char* probe : probes) {
        EXPECT_EQ(index.find(static_cast<uint32_t>(entries.size()), mzComStringC(probe), nameAt, settled),
                  walk(entries, probe))
            << step.what << " (" << step.action << " " << step.name << "), probe \"" << probe << "\"";
      }
    }
  }
}

TEST(metaNameIndexC, WithoutASettledTestEveryEntryIsReadOnce) {
  std::vector<std::string> names{"a", "b", "a", "c"};
  std::vector<int> reads(names.size() + 1, 0);
  metaNameIndexC index;
  const auto nameAt = [&](uint32_t k) {
    ++reads[k];
    return mzComStringC(names[k].c_str());
  };
  EXPECT_EQ(index.find(4, mzComStringC("a"), nameAt), 0);
  EXPECT_EQ(index.find(4, mzComStringC("c"), nameAt), 3);
  names.push_back("b");
  EXPECT_EQ(index.find(5, mzComStringC("b"), nameAt), 1);
  EXPECT_EQ(index.find(5, mzComStringC("d"), nameAt), -1);
  EXPECT_EQ(reads, (std::vector<int>{1, 1, 1, 1, 1}));
}
