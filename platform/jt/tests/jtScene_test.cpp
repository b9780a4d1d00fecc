/*
 * Tests the scene classes through their public calls: build a tree under an open partition, save
 * it, read the file back as records and compare. Other tests break one contract at a time and look
 * at the reported error, or check the journal and the reference counts. Errors, journal and live
 * count are shared by the whole process, so the fixture clears or notes them before a test and
 * compares the live count after it. A modelS therefore has to end inside the test body, before
 * TearDown counts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "jt/JtModelContext.h"
#include "jt/JtVertexShape.h"
#include "jt/jtControl.h"

namespace {

namespace fs = std::filesystem;

// Empties the folder first, so a file left by an earlier run or loop pass cannot make a test pass.
// The slash at the end is needed because save joins folder and file name without one.
std::string scratchFolder(const std::string& name) {
  const fs::path folder = fs::path(QUIL_TEST_BIN_DIR) / "jt_scene" / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder.string() + "/";
}

// A model context with an open root partition, released with everything below it at the end.
struct modelS {
  JtModelContext* context = new JtModelContext;
  JtPartition* partition = new JtPartition;
  modelS() {
    // The test takes a count of its own on both objects, since a new object has none that could be
    // released.
    context->retain();
    partition->retain();
    context->setRootPartition(partition);
    context->openAllPartitions(partition, 1);
  }
  ~modelS() {
    // The partition is closed while both objects are still held. Its own count keeps the pointer
    // good after the context is released, and the last release lets it go.
    partition->close();
    context->release();
    partition->release();
  }
};

jtControl::fileRecordS saveAndRead(JtPartition& partition, const std::string& name) {
  const std::string folder = scratchFolder(name);
  EXPECT_TRUE(partition.save(folder.c_str(), "scene.jt"));
  std::string message;
  std::optional<jtControl::fileRecordS> file = jtControl::readFilePath(folder + "scene.jt", message);
  EXPECT_TRUE(file) << message;
  // A failed read gives an empty record, so the test goes on to fail in its comparisons instead of
  // reaching into an empty optional.
  return file.value_or(jtControl::fileRecordS{});
}

class jtScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops errors an earlier test may have left, which would spoil the counts of errors below.
    jtControl::takeErrors();
    // Compared as a difference, so objects that already exist before the test do not matter.
    live_ = jtControl::liveObjects();
  }
  void TearDown() override {
    EXPECT_EQ(jtControl::liveObjects(), live_) << "every object of the test is freed";
    // Done here and not in the test, so the journal is off again even when a test stops at a
    // failed assertion.
    jtControl::setJournal(false);
  }
  int64_t live_ = 0;
};

TEST_F(jtScene, SavedSceneReadsBackWithItsNodesPropertiesTransformsAndPrimitives) {
  modelS model;
  // The nodes get no retain from the test. Their parents hold them, and releasing the model frees
  // the tree, which the live count confirms.
  auto* root = new JtGroup;
  ASSERT_TRUE(model.partition->appendChild(root));
  auto* key = new JtStringPropAtom("UNITS");
  // A quote, a backslash and a tab, so the value needs each kind of escape on its way through the
  // file.
  ASSERT_TRUE(root->addProp(key, new JtStringPropAtom("MILLIMETERS \"mm\" \\ \t")));
  auto* part = new JtGroup;
  ASSERT_TRUE(root->appendChild(part));
  ASSERT_TRUE(part->addProp(JtPropNameKey(), new JtStringPropAtom("_bolt")));
  auto* xform = new JtXform;
  // The values 50.5, 10 and 20 differ from each other and from the rest, so floats out of order
  // would show.
  const float matrix[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 50.5f, 10, 20, 1};
  xform->setMatrix(matrix);
  ASSERT_TRUE(part->appendAttribute(xform));
  auto* shape = new JtTriStripSet(JtVertexShape::PerVertex, JtVertexShape::NoBind, JtVertexShape::PerPrim);
  ASSERT_TRUE(part->appendChild(shape));
  const float vertices[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, -1};
  const float colors[] = {0.25f, 0.5f, 1, 9, 9, 9};
  // The end iterator is one past the last element: vertices + 9 gives 3 vertices of 3 floats. The
  // colour range holds two colours, but PerPrim takes one.
  ASSERT_TRUE(shape->addPrimitive({vertices, 3}, {vertices + 9, 3}, {normals, 3}, {normals + 9, 3}, {}, {},
                                  {colors, 3}, {colors + 6, 3}));
  // All 12 floats this time, so 4 vertices follow the 3 before them in the same array. The file is
  // right only if the writer moves on by the counts of each primitive. The colour starts at the
  // second triple, so the two primitives differ.
  ASSERT_TRUE(shape->addPrimitive({vertices, 3}, {vertices + 12, 3}, {normals, 3}, {normals + 12, 3}, {}, {},
                                  {colors + 3, 3}, {colors + 6, 3}));
  // A second child of the partition after a deep first one, to check that the path returns from
  // {0, 0, 0} to {1}.
  model.partition->appendChild(new JtGroup);

  const jtControl::fileRecordS file = saveAndRead(*model.partition, "scene");
  using jtControl::nodeRecordS;
  nodeRecordS expectedShape{{0, 0, 0}, "tristripset", {}, {}, std::array<int, 3>{1, 0, 3}, {}};
  // The per-primitive colour is the first of the range; the rest is not used.
  expectedShape.primitives.push_back(
      {3, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 1}, {}, {0.25f, 0.5f, 1}});
  expectedShape.primitives.push_back(
      {4, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, -1}, {}, {9, 9, 9}});
  // Listed depth first, each parent before its children, as the nodes stand in the file.
  const std::vector<nodeRecordS> expected = {
      {{}, "partition", {}, {}, std::nullopt, {}},
      {{0}, "group", {{"UNITS", "MILLIMETERS \"mm\" \\ \t"}}, {}, std::nullopt, {}},
      {{0, 0},
       "group",
       {{"JT_PROP_NAME", "_bolt"}},
       {{"xform", std::vector<float>(matrix, matrix + 16)}},
       std::nullopt,
       {}},
      expectedShape,
      {{1}, "group", {}, {}, std::nullopt, {}}};
  EXPECT_EQ(file.nodes, expected);
  EXPECT_TRUE(jtControl::takeErrors().empty());
}

TEST_F(jtScene, BindingsTakeOneElementPerVertexPerFacetOrPerPrimitive) {
  // A strip of 5 vertices has 5 - 2 = 3 facets, which gives the 3 for PerFacet.
  const struct {
    int binding;
    size_t colors;  // colours stored for a strip of 5 vertices
  } cases[] = {{JtVertexShape::NoBind, 0},
               {JtVertexShape::PerVertex, 5},
               {JtVertexShape::PerFacet, 3},
               {JtVertexShape::PerPrim, 1}};
  for (const auto& c : cases) {
    modelS model;
    auto* shape = new JtTriStripSet(JtVertexShape::NoBind, JtVertexShape::NoBind, c.binding);
    model.partition->appendChild(shape);
    // The 15 floats serve as 5 vertices and as 5 colours. That is enough for each of the bindings,
    // so the binding alone decides how many colours are stored.
    std::vector<float> floats(15, 1.0f);
    EXPECT_TRUE(shape->addPrimitive({floats.data(), 3}, {floats.data() + 15, 3}, {}, {}, {}, {},
                                    {floats.data(), 3}, {floats.data() + 15, 3}));
    // Checked in the shape and again in the file, so a fault can be placed in addPrimitive or in
    // the save and read.
    EXPECT_EQ(shape->colors().size(), 3 * c.colors) << "binding " << c.binding;
    const jtControl::fileRecordS file = saveAndRead(*model.partition, "bindings");
    // These stop the test before the indexing below could go past the end.
    ASSERT_EQ(file.nodes.size(), 2u);
    ASSERT_EQ(file.nodes[1].primitives.size(), 1u);
    EXPECT_EQ(file.nodes[1].primitives[0].colors.size(), 3 * c.colors) << "binding " << c.binding;
  }
}

// Each case sets up its own model, breaks one rule in its last relevant call and returns that
// call's result, which has to be false with exactly one error. An error in the set-up calls would
// show as a second one.
TEST_F(jtScene, BrokenContractsReportAnErrorAndChangeNothing) {
  const struct {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; what they need comes
    // in through the model.
    bool (*call)(modelS&);
    JtStdError::codeE code;
  } cases[] = {
      {"a null child", [](modelS& m) { return m.partition->appendChild(nullptr); },
       JtStdError::InvalidArgument},
      {"a child twice",
       [](modelS& m) {
         auto* g = new JtGroup;
         m.partition->appendChild(g);
         return m.partition->appendChild(g);
       },
       JtStdError::AlreadyAttached},
      {"a group below itself",
       [](modelS& m) {
         // The partition is already above inner, so this append would close a loop in the tree.
         auto* g = new JtGroup;
         m.partition->appendChild(g);
         auto* inner = new JtGroup;
         g->appendChild(inner);
         return inner->appendChild(m.partition);
       },
       JtStdError::AlreadyAttached},
      {"building after the close",
       [](modelS& m) {
         auto* g = new JtGroup;
         m.partition->appendChild(g);
         m.partition->close();
         auto* again = new JtGroup;
         // The refused append takes no hold of the group, so the test needs its own count to free
         // it.
         again->retain();
         const bool ok = m.partition->appendChild(again);
         again->release();
         return ok;
       },
       JtStdError::NotOpen},
      {"a null property atom", [](modelS& m) { return m.partition->addProp(JtPropNameKey(), nullptr); },
       JtStdError::InvalidArgument},
      {"a null attribute", [](modelS& m) { return m.partition->appendAttribute(nullptr); },
       JtStdError::InvalidArgument},
      {"too few normals",
       [](modelS& m) {
         // PerVertex asks for 3 normals for 3 vertices, and f + 6 ends the range after 2.
         auto* s = new JtTriStripSet(1, 0, 0);
         m.partition->appendChild(s);
         const float f[9] = {};
         return s->addPrimitive({f, 3}, {f + 9, 3}, {f, 3}, {f + 6, 3});
       },
       JtStdError::InvalidArgument},
      {"vertices of 2 floats",
       [](modelS& m) {
         // 6 floats at a stride of 2 are 3 elements, so the count would pass; the stride is what
         // gets this refused.
         auto* s = new JtTriStripSet(0, 0, 0);
         m.partition->appendChild(s);
         const float f[6] = {};
         return s->addPrimitive({f, 2}, {f + 6, 2});
       },
       JtStdError::InvalidArgument},
      {"no vertex",
       [](modelS& m) {
         // Begin and end are the same, a range of 0 vertices.
         auto* s = new JtTriStripSet(0, 0, 0);
         m.partition->appendChild(s);
         const float f[3] = {};
         return s->addPrimitive({f, 3}, {f, 3});
       },
       JtStdError::InvalidArgument},
      {"open in mode 2", [](modelS& m) { return m.context->openAllPartitions(m.partition, 2); },
       JtStdError::InvalidArgument},
      {"open a partition that is not the root",
       [](modelS& m) {
         // Never attached to the context, so it is retained and released here to be freed.
         auto* other = new JtPartition;
         other->retain();
         const bool ok = m.context->openAllPartitions(other, 1);
         other->release();
         return ok;
       },
       JtStdError::InvalidArgument},
      {"save into a missing folder",
       [](modelS& m) {
         // scratchFolder makes the outer folder only, and opening a file makes no folders.
         return m.partition->save((scratchFolder("missing") + "no/such/folder/").c_str(), "scene.jt");
       },
       JtStdError::IoFailure},
      {"save after the close",
       [](modelS& m) {
         // The folder exists, so nothing but the closed partition can stop this save.
         m.partition->close();
         return m.partition->save(scratchFolder("closed").c_str(), "scene.jt");
       },
       JtStdError::NotOpen},
  };
  for (const auto& c : cases) {
    modelS model;
    EXPECT_FALSE(c.call(model)) << c.name;
    const std::vector<JtStdError> errors = jtControl::takeErrors();
    ASSERT_EQ(errors.size(), 1u) << c.name;
    EXPECT_EQ(errors[0].code(), c.code) << c.name << ": " << errors[0].message();
  }
  // The refused save must not even have created an empty file.
  EXPECT_FALSE(fs::exists(fs::path(QUIL_TEST_BIN_DIR) / "jt_scene/closed/scene.jt"));
}

// 4 and -1 lie just outside the two ends of 0 to 3, while 3 is the last valid value and has to be
// kept.
TEST_F(jtScene, ABindingOutsideTheRangeIsReportedAndTakenAsNoBind) {
  auto* shape = new JtTriStripSet(4, -1, 3);
  // The shape has no parent that would free it, so the test holds and releases it itself.
  shape->retain();
  EXPECT_EQ(shape->normalBinding(), JtVertexShape::NoBind);
  EXPECT_EQ(shape->textureBinding(), JtVertexShape::NoBind);
  EXPECT_EQ(shape->colorBinding(), JtVertexShape::PerPrim);
  // One error for each of the two bad bindings; the valid one adds none.
  EXPECT_EQ(jtControl::takeErrors().size(), 2u);
  shape->release();
}

TEST_F(jtScene, JournalRecordsEveryCallWithItsObjectsAndResult) {
  jtControl::setJournal(true);
  {
    // The inner block ends the model before the journal is taken, so the close in its destructor
    // is part of the record. The expected list also shows that retain and release leave no line.
    modelS model;
    auto* group = new JtGroup;
    model.partition->appendChild(group);
    group->addProp(JtPropNameKey(), new JtStringPropAtom("_a"));
    auto* shape = new JtTriStripSet(1, 0, 3);
    group->appendChild(shape);
    const float f[9] = {};
    // The colours are recorded as 3 although PerPrim stores 1, since the journal gives the length
    // of the range passed in.
    shape->addPrimitive({f, 3}, {f + 9, 3}, {f, 3}, {f + 9, 3}, {}, {}, {f, 3}, {f + 9, 3});
    // Fails on purpose: the error comes first in the journal, then the save with the result 0.
    model.partition->save("/no/such/folder/", "x.jt");
  }
  const std::vector<std::string> journal = jtControl::takeJournal();
  std::vector<std::string> operations;
  for (const std::string& line : journal) {
    // "Class#id::operation(...) = r" or "new Class#id": keep the class, the operation and the result.
    std::string text = line;
    // The ids depend on how many objects were made before, so they are cut out:
    // "JtPartition#12::close() = 1" becomes "JtPartition::close() = 1". Each pass removes one '#',
    // so the loop ends.
    while (true) {
      const size_t hash = text.find('#');
      if (hash == std::string::npos) break;
      size_t end = hash + 1;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
      text.erase(hash, end - hash);
    }
    operations.push_back(text);
  }
  const std::vector<std::string> expected = {
      "new JtModelContext",
      "new JtPartition",
      "JtModelContext::setRootPartition(JtPartition) = 1",
      "JtModelContext::openAllPartitions(JtPartition, 1) = 1",
      "new JtGroup",
      "JtPartition::appendChild(JtGroup) = 1",
      "new JtStringPropAtom",
      "JtGroup::addProp(\"JT_PROP_NAME\", \"_a\") = 1",
      "new JtTriStripSet(1, 0, 3)",
      "JtGroup::appendChild(JtTriStripSet) = 1",
      "JtTriStripSet::addPrimitive(3 vertices, 3 normals, 0 texture coordinates, 3 colours) = 1",
      "JtStdError(4, JtPartition::save: \"/no/such/folder/x.jt\" cannot be written: No such file or "
      "directory)",
      "JtPartition::save(\"/no/such/folder/\", \"x.jt\") = 0",
      "JtPartition::close() = 1",
  };
  // Compares order as well as content. The text for the missing folder comes from strerror, so it
  // has the wording of the platform's C library.
  EXPECT_EQ(operations, expected);
  // Takes away the error of the failed save, which this test expects.
  jtControl::takeErrors();
}

TEST_F(jtScene, AReleaseWithoutACountIsReported) {
  auto* atom = new JtStringPropAtom("x");
  atom->retain();
  atom->release();  // frees it
  // A balanced retain and release is enough to free a node that was never attached, without an
  // error.
  auto* group = new JtGroup;
  group->retain();
  group->release();
  EXPECT_TRUE(jtControl::takeErrors().empty());
  auto* loose = new JtGroup;
  // Nobody holds the group yet, so there is no count to give back. The call is reported and does
  // not free the object, which is used again below.
  loose->release();
  const std::vector<JtStdError> errors = jtControl::takeErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code(), JtStdError::NotCounted);
  // Now a proper pair frees the group; without it the live count in TearDown would be one too
  // high.
  loose->retain();
  loose->release();
}

}  // namespace
