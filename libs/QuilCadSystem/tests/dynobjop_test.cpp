/*
 * Compares the tracker's text reports with exact expected output: summary, detail, snapshot
 * comparison, inspection of one address and integrity check. The tests place small objects with
 * virtual tables and zeroed raw blocks in the tracker's memory, link them by pointers, and read
 * back how the reports name, count and relate them. Block ids and the order of lines follow from
 * slot positions, so the order of allocations in a test matters. Addresses and process ids are
 * masked before comparing, and the report at program exit is tested through a child process.
 */
#include "QuilCadSystem/dynobjop.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <new>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "memtrackChild.h"
#include "memtrackFixture.h"

namespace memtracktest {

// The virtual destructor gives the object a table pointer in its first word, from which the
// reports derive the type name. The members have initial values because allocated memory may hold
// old contents, and a stale word that happens to be a block's address would show up as a link.
struct Leaf {
  virtual ~Leaf() = default;
  void* link = nullptr;
  uint64_t value = 1;
};
// The expected report texts contain these sizes as numbers. At 24 and 32 bytes Leaf and Node also
// share the 32-byte block class and thus a page, on which the expected ids depend.
static_assert(sizeof(Leaf) == 24);

// Refers to two leaves without owning them: the destructor frees nothing, so tests must destroy
// the leaves themselves.
struct Node {
  virtual ~Node() = default;
  Leaf* first = nullptr;
  Leaf* second = nullptr;
  uint64_t value = 2;
};
static_assert(sizeof(Node) == 32);

// Supplies an address that lies in executable code, for the hand-made virtual table further down.
[[gnu::noinline]] void code() {}

}  // namespace memtracktest

namespace {

// Addresses and the process id vary from run to run.
std::string masked(const std::string& text) {
  // Matches exactly 16 upper-case hex digits, as the reports print addresses. Offsets such as
  // 0x0008 have four digits and stay readable in the expected texts.
  std::string out = std::regex_replace(text, std::regex("[0-9A-F]{16}"), "ADDR");
  return std::regex_replace(out, std::regex("Pid=[0-9]+"), "Pid=P");
}

// Prints a pointer as the reports do, with 16 upper-case digits and leading zeros, so that a test
// can search for the address of one particular block.
std::string hex(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%016" PRIXPTR, reinterpret_cast<uintptr_t>(p));
  return text;
}

class ReportTest : public TrackerTest {
 protected:
  template <class T>
  T* make() {
    // Constructs the object inside a block of exactly sizeof(T) bytes, so the size in a report
    // line is the size of the type.
    return new (tracker_->allocate(sizeof(T))) T();
  }
  template <class T>
  void destroy(T* object) {
    // The destructor has to run first, since after the release the memory belongs to the tracker
    // again.
    object->~T();
    tracker_->release(object);
  }
  void* raw(size_t size) {
    void* block = tracker_->allocate(size);
    // The reports read the words of a block as possible pointers. Zeroing keeps leftovers of a
    // former block from producing false parents, children or type names.
    std::memset(block, 0, size);
    return block;
  }
};

}  // namespace

TEST_F(ReportTest, SummaryAndDetailWithoutLiveBlocks) {
  // A large block is counted under OS bytes but gets no line of its own in the summary or the
  // detail report, which list the blocks on pages.
  void* large = tracker_->allocate(4000);
  tracker_->release(tracker_->allocate(16));  // a kept empty page: slots, but no live block
  std::string text;
  tracker_->summaryReport(text);
  EXPECT_EQ(masked(text),
            "MZMEMTRACK Summary Report (Pid=P,QuilCadSystem_tests)\nMgr Bytes : 0\nOS  Bytes : 4000\n");
  text.clear();
  tracker_->detailReport(text);
  EXPECT_EQ(masked(text), "MZMEMTRACK Detail Memory Report (Pid=P,QuilCadSystem_tests)\n");
  tracker_->release(large);
}

TEST_F(ReportTest, SummaryGroupsBySizeAndTypeAndNamesOnlyWithBit1) {
  tracker_->setFlags(mzMemTrackTypeInfo);
  auto* a = make<memtracktest::Leaf>();
  auto* b = make<memtracktest::Leaf>();
  auto* n = make<memtracktest::Node>();
  // As large as a Leaf but without a virtual table, so with type information on it must form a
  // group of its own.
  void* array = raw(24);
  std::string text;
  tracker_->summaryReport(text);
  // Mem is the total of a group, and the groups come in ascending order of it: 24, 32, then 2 * 24
  // = 48 for the leaves. Together they make the 104 manager bytes.
  EXPECT_EQ(masked(text),
            "MZMEMTRACK Summary Report (Pid=P,QuilCadSystem_tests)\n"
            "Mem     24, Cnt      1, Name array (24) (0xADDR + 0x0000)\n"
            "Mem     32, Cnt      1, Name memtracktest::Node (32) (0xADDR + 0x0000)\n"
            "Mem     48, Cnt      2, Name memtracktest::Leaf (24) (0xADDR + 0x0000)\n"
            "Mgr Bytes : 104\n"
            "OS  Bytes : 0\n");
  // Walk order runs from a page's start, so the representative of the leaves is the later one.
  EXPECT_NE(text.find("Leaf (24) (0x" + hex(b)), std::string::npos) << text;

  tracker_->setFlags(0);
  text.clear();
  tracker_->summaryReport(text);
  EXPECT_EQ(countOf(text, "Name unk"), 2u) << text;
  // Without type names the size alone separates the groups, so the two leaves and the array merge
  // into one line of three.
  EXPECT_EQ(countOf(text, "Cnt      3, Name unk (24)"), 1u) << text;
  destroy(a);
  destroy(b);
  destroy(n);
  tracker_->release(array);
}

// A block whose first word points into something shaped like a virtual table: the name of its
// type-information record when that is short printable text, else the name of the symbol that
// holds the block, and "class" when none does (a heap block); "array" without code behind it.
TEST_F(ReportTest, BlocksThatOnlyLookLikeObjectsAreNamedByWhatCanBeRead) {
  tracker_->setFlags(mzMemTrackTypeInfo);
  // The record: a word, then the address of the name; the table: the record, then one entry.
  static uintptr_t typeInfo[2];
  static uintptr_t table[2];
  // Has room for the longest case, 129 characters and the terminator.
  static char name[200];
  const std::string longName(129, 'a');
  struct caseS {
    const char* name;
    bool code;  // whether the table's entry is code
    const char* kind;
  };
  // The first name is in the mangled form of the Itanium C++ ABI, where 12 and 5 are the lengths
  // of the parts that follow. An unprintable first byte and a length of 129 are both refused as
  // names. The last case has a good name, but its table entry points to data, and that alone makes
  // the block an array.
  const caseS cases[] = {
      {"N12memtracktest5ShelfE", true, "memtracktest::Shelf"},
      {"\x01Shelf", true, "class"},
      {longName.c_str(), true, "class"},
      {"N12memtracktest5ShelfE", false, "array"},
  };
  for (const caseS& c : cases) {
    std::strcpy(name, c.name);
    // Mimics the Itanium layout: an object's first word points to the first function entry, the
    // word before that entry leads to the type-information record, and the second word of the
    // record is the address of the name.
    typeInfo[1] = reinterpret_cast<uintptr_t>(name);
    table[0] = reinterpret_cast<uintptr_t>(typeInfo);
    table[1] = c.code ? reinterpret_cast<uintptr_t>(&memtracktest::code) : reinterpret_cast<uintptr_t>(name);
    void* block = raw(16);
    *static_cast<uintptr_t*>(block) = reinterpret_cast<uintptr_t>(&table[1]);
    std::string text;
    tracker_->summaryReport(text);
    EXPECT_EQ(countOf(text, std::string("Cnt      1, Name ") + c.kind + " (16)"), 1u) << c.name << "\n"
                                                                                      << text;
    tracker_->release(block);
  }
}

TEST_F(ReportTest, DetailReportGivesWalkIdsAndTheParentThatPointsJustPastTheEnd) {
  tracker_->setFlags(mzMemTrackTypeInfo | mzMemTrackLeak);
  auto* node = make<memtracktest::Node>();  // slot 207 of the class-2 page: id 208
  auto* leaf = make<memtracktest::Leaf>();  // slot 206: id 207
  // The node points just behind the leaf's payload: that still makes it the leaf's parent.
  node->first = reinterpret_cast<memtracktest::Leaf*>(reinterpret_cast<char*>(leaf) + sizeof(*leaf));
  std::string text;
  tracker_->reportText(text);
  // The report text begins with the summary, so the detail part is cut out from its heading
  // onwards.
  const std::string detail = masked(text.substr(text.find("MZMEMTRACK Detail")));
  // The lines follow the walk from the start of the page, so the leaf, allocated second, comes
  // first. An id is the slot index plus one as long as this is the first page with blocks in the
  // walk. The node has no parent column because nothing points to it.
  EXPECT_EQ(detail,
            "MZMEMTRACK Detail Memory Report (Pid=P,QuilCadSystem_tests)\n"
            "Id    207,Parent    208,Mem     24, Cnt      1, Name memtracktest::Leaf (24) (0xADDR + 0x0000)\n"
            "Id    208,Mem     32, Cnt      1, Name memtracktest::Node (32) (0xADDR + 0x0000)\n");
  // Without bit 2 the report text is the summary alone.
  tracker_->setFlags(mzMemTrackTypeInfo);
  tracker_->reportText(text);
  EXPECT_EQ(text.find("Detail"), std::string::npos);
  EXPECT_EQ(text.find("MZMEMTRACK Summary"), 0u);
  destroy(leaf);
  destroy(node);
}

TEST_F(ReportTest, SnapshotComparisonListsChangedNewAndGoneKinds) {
  tracker_->setFlags(mzMemTrackTypeInfo);
  auto* kept = make<memtracktest::Leaf>();
  auto* gone = make<memtracktest::Node>();
  tracker_->takeSnapshot();
  std::string text;
  tracker_->compareSnapshot(text);
  // Nothing changed since the snapshot, and unchanged kinds are left out, so the heading stands
  // alone.
  EXPECT_EQ(text, "MZMEMTRACK Compare Snap (QuilCadSystem_tests)\n");

  auto* more = make<memtracktest::Leaf>();
  void* fresh = raw(100);
  destroy(gone);
  // The string still holds the first comparison, and the expected text has one heading, so
  // compareSnapshot replaces the content instead of appending to it.
  tracker_->compareSnapshot(text);
  // Here Mem is the size of one block and not the total of the kind: the leaves show 24 although
  // two are live. A kind that disappeared is listed with an After of 0.
  EXPECT_EQ(text,
            "MZMEMTRACK Compare Snap (QuilCadSystem_tests)\n"
            "Mem     24, Befor=  1, After=  2,Diff=  1, Name memtracktest::Leaf (24)\n"
            "Mem     32, Befor=  1, After=  0,Diff= -1, Name memtracktest::Node (32)\n"
            "Mem    100, Befor=  0, After=  1,Diff=  1, Name array (100)\n");
  // A second comparison against the same snapshot gives the same answer.
  std::string again;
  // Comparing must leave the stored snapshot alone. If it took a new one, this call would find no
  // differences.
  tracker_->compareSnapshot(again);
  EXPECT_EQ(again, text);
  destroy(kept);
  destroy(more);
  tracker_->release(fresh);
}

// The plain functions of the module's tracker: the snapshot's new text is empty, and a comparison
// right after it gives the head alone.
TEST(mzMemTrackPlainFunctions, SnapshotAnswersAnEmptyTextAndTheComparisonAfterItTheHeadAlone) {
  EXPECT_EQ(mzMemTrackTakeSnapshot(), "");
  const std::string comparison = mzMemTrackCompareSnapshot();
  EXPECT_EQ(comparison.find("MZMEMTRACK Compare Snap ("), 0u);
  // The heading ends with the one line break, so a count of 1 means that no changed kind was
  // listed.
  EXPECT_EQ(std::count(comparison.begin(), comparison.end(), '\n'), 1) << comparison;
}

// Builds holder -> root -> two leaves, with a further block behind the first leaf, and inspects
// the root. This tells apart the blocks that point to it, those it points to directly and those
// reached through other blocks.
TEST_F(ReportTest, InspectionShowsParentsDirectAndAllChildrenAndTheAllocationStack) {
  tracker_->setFlags(mzMemTrackTypeInfo | mzMemTrackLocation);
  auto** holder = static_cast<void**>(raw(16));  // class 1, last slot: id 312
  auto* root = make<memtracktest::Node>();       // class 2
  root->first = make<memtracktest::Leaf>();
  root->second = make<memtracktest::Leaf>();
  void* grandchild = raw(20);
  root->first->link = grandchild;
  holder[1] = reinterpret_cast<char*>(root) + 8;  // points inside the root
  std::string text;
  // The address lies 4 bytes inside the root: an inspection finds the block that contains an
  // address and does not need its start.
  EXPECT_EQ(tracker_->inspectAddress(reinterpret_cast<char*>(root) + 4, text), 1);
  // The direct children are listed one by one, 2 * 24 = 48 bytes. The full set adds the 20-byte
  // block reached through the first leaf, which gives 68, and merges blocks of one kind into a
  // line. The root itself is not counted among them.
  const std::string expected =
      "MZMEMTRACK Inspect Addr ADDR (Pid=P,QuilCadSystem_tests)\n"
      "Id      0,Mem     32, Cnt      1, Name memtracktest::Node (32) (0xADDR + 0x0000)\n"
      "Parents:\n"
      "Id    312,Mem     16, Cnt      1, Name array (16) (0xADDR + 0x0008)\n"
      "direct Childs:\n"
      "Id      0,Mem     24, Cnt      1, Name memtracktest::Leaf (24) (0xADDR + 0x0000)\n"
      "Id      0,Mem     24, Cnt      1, Name memtracktest::Leaf (24) (0xADDR + 0x0000)\n"
      "Bytes : 48\n"
      "all Childs:\n"
      "Id      0,Mem     20, Cnt      1, Name array (20) (0xADDR + 0xffff)\n"
      "Id      0,Mem     48, Cnt      2, Name memtracktest::Leaf (24) (0xADDR + 0xffff)\n"
      "Bytes : 68\n"
      "Allocation Stack:\n";
  // The frames behind the last heading depend on the build, so the comparison stops there. The
  // report file, in contrast, must hold the complete text unmasked.
  EXPECT_EQ(masked(text).substr(0, expected.size()), expected);
  EXPECT_EQ(readFile(reportFile_), text);
  tracker_->release(grandchild);
  // The leaves are reached through the root's members, so they have to be destroyed while the root
  // still exists.
  destroy(root->first);
  destroy(root->second);
  destroy(root);
  tracker_->release(holder);
}

// Threads that record allocation stacks take their blocks from caches of their own: each block's
// inspection still shows the stack that made it, and a block made again in the freed slot without
// the setting shows none.
TEST_F(ReportTest, BlocksOfEveryThreadKeepTheirOwnAllocationStacks) {
  tracker_->setFlags(mzMemTrackLocation);
  constexpr int threadCount = 4, perThread = 8;
  // Sized in advance so that the threads write to separate elements without a lock and the vector
  // does not reallocate under them.
  std::vector<void*> blocks(threadCount * perThread);
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t)
    threads.emplace_back([this, &blocks, t] {
      // Sizes cycle through 16, 32, 48 and 64, so every thread draws from four block classes.
      for (int i = 0; i < perThread; ++i)
        blocks[static_cast<size_t>(t * perThread + i)] = allocatedOnThread(*tracker_, 16 + 16 * (i % 4));
    });
  for (std::thread& thread : threads) thread.join();
  for (void* block : blocks) {
    std::string text;
    tracker_->inspectAddress(block, text);
    const size_t stack = text.find("Allocation Stack:\n");
    ASSERT_NE(stack, std::string::npos) << text;
    // Searching from the heading onwards makes sure that the function name is found in the stack
    // and not in the lines above it.
    EXPECT_NE(text.find("allocatedOnThread", stack), std::string::npos) << text;
  }
  tracker_->setFlags(0);
  // blocks[0] was made with 16 bytes, so the same request afterwards can reuse its slot. The
  // address check ensures that the test really looks at a reused slot, where an old stack could
  // still be attached.
  tracker_->release(blocks[0]);
  void* again = tracker_->allocate(16);
  EXPECT_EQ(again, blocks[0]);
  std::string text;
  tracker_->inspectAddress(again, text);
  EXPECT_EQ(text.find("Allocation Stack:"), std::string::npos) << text;
  blocks[0] = again;
  for (void* block : blocks) tracker_->release(block);
  EXPECT_EQ(tracker_->liveCount(), 0u);
}

TEST_F(ReportTest, InspectionOutsideThePages) {
  tracker_->setFlags(mzMemTrackTypeInfo);
  // At 3000 bytes this block is on no page. The inspection therefore falls back to reading the
  // header right in front of the given address.
  void* large = raw(3000);
  std::string text;
  tracker_->inspectAddress(large, text);
  EXPECT_EQ(masked(text),
            "MZMEMTRACK Inspect Addr ADDR (Pid=P,QuilCadSystem_tests)\n"
            "Not in Mgr found try OS Pages!\n"
            "Id      0,Mem   3000, Cnt      1, Name array (3000) (0xADDR + 0x0000)\n"
            "Parents:\ndirect Childs:\nBytes : 0\nall Childs:\nBytes : 0\n");

  // Memory of nobody's block: a zeroed buffer reads as an unused slot's header (which the check
  // accepts); an unmapped address cannot be evaluated.
  alignas(16) unsigned char local[64] = {};
  tracker_->inspectAddress(local + 16, text);
  EXPECT_NE(text.find("Not in Mgr found try OS Pages!\nId      0,Mem      0, Cnt      1, Name array (0)"),
            std::string::npos)
      << text;
  // The header of a block at 0x10 would lie 16 bytes lower, at address 0. The report has to say so
  // in words and go on instead of crashing on the read.
  tracker_->inspectAddress(reinterpret_cast<void*>(uintptr_t{0x10}), text);
  EXPECT_NE(text.find("Not in Mgr found try OS Pages!\ncan not eval!\nParents:\n"), std::string::npos)
      << text;
  tracker_->release(large);
}

TEST_F(ReportTest, CheckFindsDamagedGuardsOwnersAndPages) {
  // Both blocks use the 32-byte class and the same page. The first leaves 12 guard bytes behind
  // its payload, from index 20 on; the second fills its block completely.
  auto* block = static_cast<unsigned char*>(raw(20));
  auto* exact = static_cast<unsigned char*>(raw(32));
  std::string text;
  tracker_->checkReport(text);
  EXPECT_EQ(masked(text), "MZMEMTRACK Memory Check (Pid=P,QuilCadSystem_tests)\n");
  EXPECT_EQ(tracker_->checkAddress(block), 1);
  // An address that belongs to no block gives 1, the same answer as for an intact block.
  int onStack = 0;
  EXPECT_EQ(tracker_->checkAddress(&onStack), 1);

  block[20] = 0;  // the guard behind the payload
  text.clear();
  tracker_->checkReport(text);
  EXPECT_EQ(masked(text), "MZMEMTRACK Memory Check (Pid=P,QuilCadSystem_tests)\nInvalid Block ADDR\n");
  EXPECT_EQ(tracker_->checkAddress(block), 0);
  block[20] = 0xDF;

  // For a block on a page the header's owner field holds the address of that page, which gives
  // access to its magic value.
  auto* page = reinterpret_cast<mzMemTrackPageC*>(mzMemTrackBlockHeaderC::of(exact)->owner);
  page->magic = 0;
  text.clear();
  tracker_->checkReport(text);
  // A damaged page yields one line for the page and none for its two blocks, so the check does not
  // go on into the slots of a page it cannot recognize.
  EXPECT_EQ(masked(text), "MZMEMTRACK Memory Check (Pid=P,QuilCadSystem_tests)\ninvalid page block\n");
  page->magic = mzMemTrackPageC::magicValue;
  EXPECT_EQ(tracker_->checkAddress(block), 1);
  tracker_->release(block);
  tracker_->release(exact);
}

TEST_F(ReportTest, AFullKindTableStopsMergingAndSaysSo) {
  std::vector<void*> blocks;
  // Without type information each size is a kind of its own, so 1030 sizes exceed the table's 1024
  // entries by six.
  for (size_t size = 1; size <= 1030; ++size) blocks.push_back(raw(size));
  std::string text;
  tracker_->summaryReport(text);
  EXPECT_EQ(countOf(text, "Mem "), 1024u);
  // Six kinds found no place, yet the notice appears once. The byte total still covers them: 1030
  // * 1031 / 2 = 530965 is the sum of all the sizes.
  EXPECT_EQ(countOf(text, "MZMEMTRACK kind table full (1024 kinds): further kinds not listed\n"), 1u);
  EXPECT_NE(text.find(std::string("Mgr Bytes : ") + std::to_string(1030 * 1031 / 2) + "\n"),
            std::string::npos);
  for (void* block : blocks) tracker_->release(block);
}

// Following the links with one nested call per block would need about 200000 stack frames, so the
// search for children has to keep its pending blocks elsewhere.
TEST_F(ReportTest, AllChildrenOfALongChainNeedNoDeepStack) {
  constexpr int length = 200000;
  std::vector<void**> chain;
  for (int i = 0; i < length; ++i) chain.push_back(static_cast<void**>(raw(8)));
  // The last block keeps its zeroed first word, and that ends the chain.
  for (int i = 0; i + 1 < length; ++i) chain[i][0] = chain[i + 1];
  std::string text;
  tracker_->inspectAddress(chain[0], text);
  // The start of the chain is not its own child, which leaves 199999 blocks of 8 bytes, 1599992 in
  // total. Both numbers fill their columns, so the expected text needs no padding.
  EXPECT_NE(text.find("all Childs:\nId      0,Mem " + std::to_string(8 * (length - 1)) + ", Cnt " +
                      std::to_string(length - 1)),
            std::string::npos);
  for (void** block : chain) tracker_->release(block);
}

TEST(mzMemTrackLeakReport, TheExitStepListsWhatIsLeftAfterEveryStaticDestructor) {
  const std::string file = std::string(QUIL_TEST_BIN_DIR) + "/memtrack_leak_report.txt";
  // Reports are appended to the file, so one from an earlier run would come first and be compared
  // instead.
  std::remove(file.c_str());
  // The report is written while a process ends, so it takes a separate program to observe it.
  // QT_MALLOC is unset for the child, which selects the tracked allocator.
  const memtrackChildResult result = runMemtrackChild("memtrack_leak", {{"MZMEMTRACK_LEAK", "1"},
                                                                        {"MZMEMTRACK_TYPEINFO", "1"},
                                                                        {"MZMEMTRACK_OUTPUT", file.c_str()},
                                                                        {"QT_MALLOC", nullptr}});
  EXPECT_EQ(result.exitCode, 0);
  const std::string report = masked(readFile(file));
  // Other module-wide objects of the base library may be live too: look for the program's own.
  EXPECT_EQ(report.find("MZMEMTRACK Summary Report (Pid=P,memtrack_leak)\n"), 0u) << report;
  EXPECT_NE(report.find("Mem     48, Cnt      2, Name leaktest::Leaf (24) (0xADDR + 0x0000)\n"),
            std::string::npos);
  EXPECT_NE(report.find("Mem     32, Cnt      1, Name leaktest::Root (32) (0xADDR + 0x0000)\n"),
            std::string::npos);
  EXPECT_NE(report.find("OS  Bytes : 5000\nMZMEMTRACK Detail Memory Report (Pid=P,memtrack_leak)\n"),
            std::string::npos);
  EXPECT_EQ(report.find("(777)"), std::string::npos) << "freed by a static destructor before the report";
  std::smatch root;
  // The root's id is read from the report instead of being fixed, because other live blocks can
  // shift the numbering.
  ASSERT_TRUE(std::regex_search(report, root,
                                std::regex("\nId +([0-9]+),Mem     32, Cnt      1, Name leaktest::Root")));
  const std::regex leafLine(
      "Id +[0-9]+,Parent +([0-9]+),Mem     24, Cnt      1, Name leaktest::Leaf \\(24\\)");
  size_t leaves = 0;
  // Both leaves must name the root's id as their parent.
  for (std::sregex_iterator it(report.begin(), report.end(), leafLine), end; it != end; ++it, ++leaves)
    EXPECT_EQ((*it)[1].str(), root[1].str());
  // The count keeps the loop above from passing unnoticed when the pattern matches nothing.
  EXPECT_EQ(leaves, 2u) << report;
  // The summary also appears in what the child printed, so the exit step does not write to the
  // file alone.
  EXPECT_NE(result.output.find("MZMEMTRACK Summary Report"), std::string::npos);
}
