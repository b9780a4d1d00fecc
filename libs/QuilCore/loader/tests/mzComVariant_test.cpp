// Variants and argument lists against the core library stand-in's variant services (in a child
// process that loads the stand-in), and their behaviour without those services.

#include "QuilCore/loader/mzComVariant.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "QuilCore/loader/mzComBase.h"
#include "QuilCore/loader/mzComBinary.h"
#include "QuilCore/loader/mzComDataStream.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariantArray.h"
#include "coreTestSupport.h"
#include "quilcore/quilcoreVariantControl.h"

namespace {

// A counted object whose live instances are counted.
class probeObjectC final : public mzComBaseC {
 public:
  // The counter rises and falls with construction and destruction, so a reference that is not
  // released shows as a value above 0 at the end of a test.
  probeObjectC() { ++live; }
  ~probeObjectC() override { --live; }
  static inline int live = 0;
};

// Compares the number of live handles before and after each test. In a process that is not the
// "standin" child, the skip in SetUp keeps the test body from running.
class mzComVariantTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!inChild("standin")) GTEST_SKIP() << "runs in the child of VariantClient.RunsAgainstTheStandIn";
    auto control = coreExport<quilcoreVariantControlF>("quilcoreVariantControl");
    ASSERT_NE(control, nullptr) << "the core library stand-in is not loaded";
    control_ = control();
    // Taken as a starting point instead of expecting 0, since handles made earlier in the process
    // may still be alive.
    variantsBefore_ = control_->liveVariants();
    arraysBefore_ = control_->liveArrays();
  }
  // Every test gives back every handle it made.
  void TearDown() override {
    // TearDown also runs after a skipped or failed SetUp, when there is no control table to ask.
    if (!control_) return;
    EXPECT_EQ(control_->liveVariants(), variantsBefore_);
    EXPECT_EQ(control_->liveArrays(), arraysBefore_);
    EXPECT_EQ(probeObjectC::live, 0);
  }

  const quilcoreVariantControlS* control_ = nullptr;
  int32_t variantsBefore_ = 0;
  int32_t arraysBefore_ = 0;
};

// Four rows of four, with the position in the last row from index 12. The fourth column must stay
// 0, 0, 0, 1: the stream form drops it and reading puts exactly these values back, so other
// numbers there would break the round trip. 1e300 would not survive a detour through float.
constexpr double matrix[16] = {1, 0, 0, 0, 0, 0.5, -0.25, 0, 0, 1e-9, 1, 0, 10.5, -20, 1e300, 1};

TEST_F(mzComVariantTest, ArgumentListOfEveryKindReadsBackWithTheConvertingGetters) {
  mzComPtrC object(new probeObjectC());
  {
    // The inner block ends the lives of the list, its copies and the object read back before the
    // test gives up its own reference.
    mzComVariantArrayC list;
    list.append(mzComVariantC(int32_t{42}));
    list.append(mzComVariantC(2.5));
    list.append(mzComVariantC("bolt M8"));
    list.append(mzComVariantC(object.iface()));
    list.append(mzComVariantC::fromMatrix(matrix));
    ASSERT_EQ(list.count(), 5);

    int32_t i = 0;
    EXPECT_EQ(list.at(0).getExtConverted(i), 0u);
    EXPECT_EQ(i, 42);
    double d = 0;
    EXPECT_EQ(list.at(1).getExtConverted(d), 0u);
    EXPECT_EQ(d, 2.5);
    mzComStringC text;
    EXPECT_EQ(list.at(2).getExt(text), 0u);
    EXPECT_EQ(text.toStdString(), "bolt M8");
    mzComPtrC held;
    EXPECT_EQ(list.at(3).getExt(held), 0u);
    EXPECT_EQ(held.iface(), object.iface());
    double read[16] = {};
    EXPECT_EQ(list.at(4).getMatrix(read), 0u);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(read[k], matrix[k]) << k;

    // In the order in which the elements were appended; the loop below pairs them by index, so a
    // new element needs its name at the same place.
    const char* const kinds[] = {"int", "double", "string", "object", "native"};
    for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(list.at(k).kindName().toStdString(), kinds[k]);
    EXPECT_EQ(list.at(1).valueText().toStdString(), "2.5");

    mzComVariantArrayC copy;
    mzComVariantC asList;
    ASSERT_NE(asList.handle(), nullptr);
    // Reading a list from a variant that holds none must report an error; the same call succeeds
    // after the assignment.
    EXPECT_NE(asList.getExt(copy), 0u);  // not a list yet
    asList = list;
    EXPECT_TRUE(asList.isArray());
    EXPECT_EQ(asList.getExt(copy), 0u);
    ASSERT_EQ(copy.count(), 5);
    EXPECT_EQ(copy.at(2).toString().toStdString(), "bolt M8");
    // Only the first 13 characters are compared, which ends inside the third element. How the
    // object and the matrix appear in the text is left open here.
    EXPECT_EQ(asList.valueText().toStdString().substr(0, 13), "(42, 2.5, bol");
  }
  object.detach();
}

TEST_F(mzComVariantTest, MatrixValueIsOneUserTypeCopiedWholeAndStreamedAsTwelveDoubles) {
  // One registration, named after the matrix class, whatever the number of uses.
  const mzNativeValueH type = mzComVariantC::nativeValueHandle();
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(mzComVariantC::nativeValueHandle(), type);
  const mzComVariantC held = mzComVariantC::fromMatrix(matrix);
  // The text of a matrix value is the name of its type, not its numbers, so it says nothing about
  // the content.
  EXPECT_EQ(held.valueText().toStdString(), "matrixC4x4<double>");

  // A copied variant holds its own copy: changing the original leaves it alone.
  mzComVariantC original = held;
  const mzComVariantC copy = original;
  double other[16];
  std::memcpy(other, matrix, sizeof other);
  // Index 12 is the first value of the position, 10.5 in the constant. Changing this one is enough
  // to tell the original from its copy.
  other[12] = 99;
  EXPECT_EQ(original.setMatrix(other), 0u);
  double read[16] = {};
  EXPECT_EQ(copy.getMatrix(read), 0u);
  EXPECT_EQ(read[12], matrix[12]);
  // The copy and the first variant have separate handles but the same numbers, so equality has to
  // go by content.
  EXPECT_TRUE(copy == held);
  EXPECT_FALSE(original == held);

  // Stream: the X, Y and Z axis rows, then the position, three values each.
  mzComBinaryC block;
  {
    mzComDataStreamC out;
    EXPECT_EQ(held.writeMatrix(out), 0u);
    block = out.toBinary();
  }
  ASSERT_EQ(block.size(), 12 * sizeof(double));
  mzComDataStreamC values(block);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column) {
      double value = 0;
      EXPECT_EQ(values.readDouble(&value), 0u);
      // The index steps over the fourth value of each row: row 3, column 0 is index 12, and
      // indexes 3, 7, 11 and 15 are not in the stream.
      EXPECT_EQ(value, matrix[4 * row + column]) << row << "," << column;
    }
  }

  // Read back: the twelve values, and the fourth column of the identity (0, 0, 0, 1).
  mzComDataStreamC in(block);
  mzComVariantC back;
  EXPECT_EQ(back.readMatrix(in), 0u);
  double backMatrix[16] = {};
  EXPECT_EQ(back.getMatrix(backMatrix), 0u);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(backMatrix[k], matrix[k]) << k;

  // A short stream or a variant without a matrix does nothing.
  mzComDataStreamC shortStream(block);
  // Eleven of the twelve values are consumed, so one is left. A reading that starts now must fail,
  // return 1 and keep the variant's 7 instead of storing a partly filled matrix.
  for (int k = 0; k < 11; ++k) {
    double skipped = 0;
    EXPECT_EQ(shortStream.readDouble(&skipped), 0u);
  }
  mzComVariantC untouched(int32_t{7});
  EXPECT_EQ(untouched.readMatrix(shortStream), 1u);
  EXPECT_EQ(untouched.toInt(), 7);
  mzComDataStreamC none;
  // The variant holds a double, so there is nothing to write. The stream has to stay empty,
  // without a half-written value.
  EXPECT_EQ(mzComVariantC(2.5).writeMatrix(none), 1u);
  EXPECT_TRUE(none.isEmpty());
}

TEST_F(mzComVariantTest, ConvertingReadingsAcceptNumbersAndRefuseOtherValues) {
  mzComPtrC object(new probeObjectC());
  // The two target types have their own flags because they differ: "1e3" converts to 1000.0 but is
  // refused as an integer, and 99999999999 is too large for 32 bits but fits a double.
  struct Case {
    mzComVariantC value;
    bool intConverts;
    int32_t asInt;
    bool doubleConverts;
    double asDouble;
  };
  {
    // The table holds a reference to the object through one of its variants, so it sits in a block
    // that ends before the object is given up.
    const Case cases[] = {
        {mzComVariantC(int32_t{-7}), true, -7, true, -7.0},
        {mzComVariantC(3.0), true, 3, true, 3.0},
        {mzComVariantC(3.5), false, 0, true, 3.5},
        {mzComVariantC(" 12 "), true, 12, true, 12.0},
        {mzComVariantC("1e3"), false, 0, true, 1000.0},
        {mzComVariantC("abc"), false, 0, false, 0.0},
        {mzComVariantC("+-5"), false, 0, false, 0.0},
        {mzComVariantC("+5"), true, 5, true, 5.0},
        {mzComVariantC(""), false, 0, false, 0.0},
        {mzComVariantC("99999999999"), false, 0, true, 99999999999.0},
        {mzComVariantC("99999999999999999999999"), false, 0, true, 99999999999999999999999.0},
        {mzComVariantC("-2147483648"), true, INT32_MIN, true, -2147483648.0},
        {mzComVariantC(" -12\t"), true, -12, true, -12.0},
        {mzComVariantC("-"), false, 0, false, 0.0},
        {mzComVariantC("1 2"), false, 0, false, 0.0},
        {mzComVariantC("12a"), false, 0, false, 0.0},
        {mzComVariantC(mzComStringC::fromUtf16(u"\uFF11\uFF12")), false, 0, false, 0.0},  // full-width digits
        {mzComVariantC(object.iface()), false, 0, false, 0.0},
        {mzComVariantC(), false, 0, false, 0.0},
    };
    for (const Case& c : cases) {
      const std::string name = c.value.valueText().toStdString();
      // 555 does not appear among the expected results. If it is still there after a refused
      // conversion, the output was not touched.
      int32_t i = 555;
      EXPECT_EQ(c.value.getExtConverted(i) == 0, c.intConverts) << name;
      EXPECT_EQ(i, c.intConverts ? c.asInt : 555) << name;
      double d = 555;
      EXPECT_EQ(c.value.getExtConverted(d) == 0, c.doubleConverts) << name;
      EXPECT_EQ(d, c.doubleConverts ? c.asDouble : 555.0) << name;
    }
    EXPECT_EQ(mzComVariantC("abc").toInt(), 0);
    // Converting and plain reading differ here: getExtConverted would give 12 for the same text.
    EXPECT_EQ(mzComVariantC("12").toInt(), 0);  // the plain reading does not parse text
    EXPECT_EQ(mzComVariantC(int32_t{12}).toInt(), 12);
    EXPECT_EQ(mzComVariantC(2.5).toString().toStdString(), "2.5");
    EXPECT_EQ(mzComVariantC(object.iface()).toString().toStdString(), "");
  }
  object.detach();
}

TEST_F(mzComVariantTest, ElementReferenceHoldsItsOwnCopyAndWritesThrough) {
  mzComVariantArrayC list;
  // Resizing creates the elements, so a reference to index 1 has something to write to. They start
  // out empty.
  ASSERT_EQ(list.resize(2), 0u);
  mzComVariantRefC element = list.at(1);
  EXPECT_TRUE(element.isEmpty());

  mzComVariantC value(int32_t{7});
  element = value;
  EXPECT_NE(element.handle(), nullptr);
  EXPECT_NE(element.handle(), value.handle());
  EXPECT_EQ(element.toInt(), 7);
  EXPECT_EQ(list.at(1).toInt(), 7);
  // Changes the variant that was assigned from, not the list. Both the list and the reference must
  // keep 7.
  value = int32_t{8};  // the list holds a copy
  EXPECT_EQ(list.at(1).toInt(), 7);
  EXPECT_EQ(element.toInt(), 7);

  // Writes a value of another kind through the same reference; the element turns from a number
  // into text and its neighbour stays empty.
  element = "text";
  EXPECT_EQ(list.at(1).toString().toStdString(), "text");
  EXPECT_TRUE(list.at(0).isEmpty());

  // Counted before a reference is made and dropped again. An equal number afterwards means that
  // the reference released what it created and left the element in the list alone.
  const int32_t live = control_->liveVariants();
  { mzComVariantRefC other = list.at(0); }
  EXPECT_EQ(control_->liveVariants(), live);  // only the reference's own copy went
  EXPECT_EQ(list.count(), 2);

  // Removing the first element moves the text from index 1 to index 0. An index outside the list
  // is refused by removeAt, while at answers with a reference that has no value.
  EXPECT_EQ(list.removeAt(0), 0u);
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(list.at(0).toString().toStdString(), "text");
  EXPECT_NE(list.removeAt(5), 0u);
  EXPECT_FALSE(list.at(5).hasValue());
}

TEST_F(mzComVariantTest, ClearedListIsEmptyAndFillsAgain) {
  mzComVariantArrayC list;
  list.append(mzComVariantC("first"));
  list.append(mzComVariantC(int32_t{2}));
  // Clearing must empty the list in place. With a new handle, anything that still used the old one
  // would lose the list.
  const mzVariantArrayH handle = list.handle();
  list.clear();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.handle(), handle);
  list.append(mzComVariantC("again"));
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(list.at(0).toString().toStdString(), "again");
}

// Lists and variants are made again after others were released: each starts empty, copies hold
// every part of their elements, an element written with another kind keeps nothing of the old
// one, and a released list lets go of the objects it held.
TEST_F(mzComVariantTest, ListsMadeAfterReleasedOnesHoldOnlyTheirOwnElements) {
  auto* probe = new probeObjectC();
  mzComPtrC object(probe);
  // The count before any list exists, used as the base, so that the checks below do not depend on
  // how many references the test itself holds.
  const int32_t references = probe->refCount();
  for (int round = 0; round < 3; ++round) {
    mzComVariantArrayC list;
    EXPECT_EQ(list.count(), 0) << round;
    list.append(mzComVariantC(mzComStringC("text")));
    list.append(mzComVariantC(object));
    list.append(mzComVariantC(int32_t{7}));
    mzComVariantArrayC copy(list);
    // Each of the two writes replaces an element with one of another kind, text by number and
    // number by text, in the copy only. The list it came from must still show "text" and 7.
    copy.at(0) = int32_t{5};
    copy.at(2) = mzComStringC("seven");
    EXPECT_EQ(copy.at(0).type(), mzVariantInt) << round;
    EXPECT_EQ(copy.at(0).toString().toStdString(), "5") << round;
    EXPECT_EQ(copy.at(2).type(), mzVariantString) << round;
    EXPECT_EQ(copy.at(2).toString().toStdString(), "seven") << round;
    EXPECT_TRUE(copy.at(1).isObject()) << round;
    EXPECT_EQ(list.at(0).toString().toStdString(), "text") << round;
    EXPECT_EQ(list.at(2).toInt(), 7) << round;
    // One reference for the element in the list and one for that in the copy. The temporary
    // variant used for appending must not leave a third.
    EXPECT_EQ(probe->refCount(), references + 2) << round;
  }
  EXPECT_EQ(probe->refCount(), references);
}

// An element reference taken before the list is assigned writes into the assigned content: the
// list keeps its handle (it used to take the source's and release its own).
TEST_F(mzComVariantTest, AnElementReferenceTakenBeforeAnAssignmentWritesIntoTheAssignedList) {
  // Copy and move run through the same checks. The lambdas capture nothing and so convert to plain
  // function pointers.
  struct assignCaseS {
    const char* what;
    void (*assign)(mzComVariantArrayC& target, mzComVariantArrayC& source);
  } cases[] = {
      {"another list", [](mzComVariantArrayC& t, mzComVariantArrayC& s) { t = s; }},
      {"a moved list", [](mzComVariantArrayC& t, mzComVariantArrayC& s) { t = std::move(s); }},
  };
  for (const assignCaseS& c : cases) {
    mzComVariantArrayC target;
    ASSERT_EQ(target.resize(2), 0u);
    const mzVariantArrayH handle = target.handle();
    mzComVariantArrayC source;
    source.append(mzComVariantC(int32_t{1}));
    source.append(mzComVariantC(int32_t{2}));
    source.append(mzComVariantC(int32_t{3}));
    // Both references are taken before the assignment, one into each list, so that afterwards each
    // must write into its own list only.
    mzComVariantRefC element = target.at(1);
    mzComVariantRefC intoSource = source.at(0);
    c.assign(target, source);
    EXPECT_EQ(target.handle(), handle) << c.what;
    // The list grows from two elements to three, so the content was replaced and not just written
    // over the old places.
    EXPECT_EQ(target.count(), 3) << c.what;
    element = int32_t{20};
    EXPECT_EQ(target.at(1).toInt(), 20) << c.what;
    EXPECT_EQ(target.at(2).toInt(), 3) << c.what;
    // The source keeps its own list, and references into it stay valid.
    intoSource = int32_t{10};
    EXPECT_EQ(source.count(), 3) << c.what;
    EXPECT_EQ(source.at(0).toInt(), 10) << c.what;
    EXPECT_EQ(source.at(1).toInt(), 2) << c.what;
    // Still 1 although the source's first element is now 10: the two lists do not share elements
    // after the move either.
    EXPECT_EQ(target.at(0).toInt(), 1) << c.what;
  }
}

TEST_F(mzComVariantTest, VariantWithoutHandleCallsNothingWhenDestroyed) {
  const int64_t calls = control_->calls();
  { mzComVariantC none{mzVariantH{nullptr}}; }
  EXPECT_EQ(control_->calls(), calls);
}

TEST_F(mzComVariantTest, AssigningAnObjectCreatesAHandleOnlyWhenThereIsNone) {
  mzComPtrC object(new probeObjectC());
  {
    mzComVariantC empty{mzVariantH{nullptr}};
    empty = object;
    ASSERT_NE(empty.handle(), nullptr);
    EXPECT_EQ(empty.type(), mzVariantObject);

    mzComVariantC text("x");
    // The variant already has a handle and must reuse it while its kind changes from text to
    // object.
    const mzVariantH handle = text.handle();
    text = object;
    EXPECT_EQ(text.handle(), handle);
    mzComPtrC held;
    EXPECT_EQ(text.getExt(held), 0u);
    EXPECT_EQ(held.iface(), object.iface());
    // Two variants and a holder refer to the object, yet only one exists: assigning adds
    // references and does not copy the object.
    EXPECT_EQ(probeObjectC::live, 1);
  }
  object.detach();
  EXPECT_EQ(probeObjectC::live, 0);  // the variants released their references
}

TEST_F(mzComVariantTest, KindsQueriesAndEquality) {
  mzComVariantC empty;
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_FALSE(empty.hasValue());
  EXPECT_EQ(empty.kindName().toStdString(), "empty");
  EXPECT_EQ(mzComVariantC(int32_t{1}).type(), mzVariantInt);
  EXPECT_EQ(mzComVariantC(true).type(), mzVariantBool);
  // Numbers compare by value across kinds, so the integer 1 equals the double 1.0.
  EXPECT_TRUE(mzComVariantC(int32_t{1}) == mzComVariantC(1.0));
  EXPECT_TRUE(mzComVariantC("a") != mzComVariantC("b"));
  EXPECT_TRUE(mzComVariantC("a") == mzComVariantC(mzComStringC("a", -1)));

  mzComVariantArrayC list;
  list.append(mzComVariantC(int32_t{1}));
  list.append(mzComVariantC("two"));
  mzComVariantC holder;
  ASSERT_NE(holder.handle(), nullptr);
  bool flag = false;
  EXPECT_NE(holder.getExt(flag), 0u);
  mzComVariantC copyOfHolder(holder);
  // Even an empty variant gets a handle of its own when copied; sharing one would release it
  // twice.
  EXPECT_NE(copyOfHolder.handle(), holder.handle());

  mzComVariantArrayC copy(list);
  EXPECT_EQ(copy.count(), 2);
  // Appending to the copy takes it to three elements while the list stays at two. The assignment
  // after it must bring the copy back to two and not add to it.
  copy.append(mzComVariantC(int32_t{3}));
  EXPECT_EQ(list.count(), 2);
  copy = list;
  EXPECT_EQ(copy.count(), 2);

  int32_t number = 0;
  // Reads a bool into an integer, with true giving 1.
  EXPECT_EQ(mzComVariantC(true).getExtFlag(number), 0u);
  EXPECT_EQ(number, 1);
  int32_t asFlag = 0;
  EXPECT_EQ(mzComVariantC(int32_t{1}).intGetExt(asFlag), 0u);
  EXPECT_EQ(asFlag, 1);
}

// The service checks its handles: one given back, one never issued and a list handle passed as a
// variant handle are refused instead of being read.
TEST_F(mzComVariantTest, ServiceRefusesReleasedAndForeignHandles) {
  mzIVariantService* service = getVariantServiceInstance();
  ASSERT_NE(service, nullptr);
  mzVariantH released = nullptr;
  const int32_t seven = 7;
  ASSERT_EQ(service->createFromInt(&seven, &released), 0u);
  // Kept aside because releaseVariant sets the handle it is given to null; without this copy there
  // would be no released handle to try.
  const mzVariantH stale = released;
  ASSERT_EQ(service->releaseVariant(&released), 0u);
  EXPECT_EQ(released, nullptr);

  mzComVariantArrayC list;
  mzVariantH foreign = nullptr;
  // Takes the first bytes of the list object as its handle. This relies on the handle being the
  // first thing stored in the object, so a change of its layout would break the check.
  std::memcpy(&foreign, &list, sizeof(foreign));
  const mzVariantH neverIssued = reinterpret_cast<mzVariantH>(uintptr_t{0x7777000000001234});
  for (mzVariantH bad : {stale, foreign, neverIssued}) {
    int32_t value = -1;
    EXPECT_EQ(service->getInt(bad, &value), 1u);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(service->setInt(bad, 3), 1u);
    mzVariantH copy = nullptr;
    EXPECT_EQ(service->copy(bad, &copy), 1u);
    EXPECT_EQ(copy, nullptr);
    // A fresh copy, because the call takes the address of the handle and may change it, while the
    // value is still needed below.
    mzVariantH again = bad;
    EXPECT_EQ(service->releaseVariant(&again), 1u) << "a handle is given back once";
    mzComVariantC holder{mzVariantH{bad}};
    EXPECT_EQ(list.add(holder), 1u);
  }
  EXPECT_EQ(list.count(), 0);
}

TEST(VariantClient, RunsAgainstTheStandIn) {
  if (std::getenv(childMarker)) GTEST_SKIP();
  EXPECT_EQ(runInChild("standin", "mzComVariantTest.*", standInInstallation()), 0);
}

// A matrix value made by one plug-in and read by another after the first was unloaded: the value's
// type must not live in the code of the plug-in that happened to use it first. Runs in a child in
// which nobody has used the matrix type before.
TEST(MatrixAcrossPlugIns, AValueOutlivesThePlugInThatMadeIt) {
  // Runs only in a child of its own. The tests in the "standin" child use the matrix type too, and
  // would have registered it before the plug-in could.
  if (!inChild("matrix"))
    GTEST_SKIP() << "runs in the child of VariantClient.MatrixValuesOutliveThePlugInThatMadeThem";
  const char* const writerPath = QUIL_TEST_BIN_DIR "/matrix_modules/matrix_writer.so";
  const char* const readerPath = QUIL_TEST_BIN_DIR "/matrix_modules/matrix_reader.so";
  // Belongs to the test program, not to a plug-in, so it stays in place while both are loaded and
  // unloaded.
  mzComVariantC held;
  // RTLD_LOCAL keeps the plug-in's symbols out of the other one's reach, so the reader cannot
  // quietly bind to the writer's code.
  void* writer = dlopen(writerPath, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(writer, nullptr) << dlerror();
  // dlsym gives an untyped address, so nothing checks this signature; it must be changed together
  // with the function in the plug-in.
  auto store =
      reinterpret_cast<unsigned (*)(mzComVariantC&, const double*)>(dlsym(writer, "matrixProbeStore"));
  ASSERT_NE(store, nullptr);
  ASSERT_EQ(store(held, matrix), 0u);
  // The reader is loaded while the writer still is, so that it cannot take the writer's place
  // in memory once the writer is gone.
  void* reader = dlopen(readerPath, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(reader, nullptr) << dlerror();
  auto read = reinterpret_cast<unsigned (*)(const mzComVariantC&, double*)>(dlsym(reader, "matrixProbeRead"));
  ASSERT_NE(read, nullptr);
  // Must really succeed. If the writer stayed in memory, its functions would still work and the
  // reading below would prove nothing.
  ASSERT_TRUE(unloadModule(writer, writerPath)) << "the writer stays loaded";
  double back[16] = {};
  EXPECT_EQ(read(held, back), 0u);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(back[k], matrix[k]) << k;
  EXPECT_EQ(held.valueText().toStdString(), "matrixC4x4<double>");
  // Done before the reader is unloaded but after the writer is gone, so releasing the value is
  // checked without the code of the plug-in that made it.
  held = mzComVariantC();  // frees the value with its type's functions
  EXPECT_TRUE(unloadModule(reader, readerPath)) << "the reader stays loaded";
}

TEST(VariantClient, MatrixValuesOutliveThePlugInThatMadeThem) {
  if (std::getenv(childMarker)) GTEST_SKIP();
  EXPECT_EQ(runInChild("matrix", "MatrixAcrossPlugIns.*", standInInstallation()), 0);
}

TEST(VariantWithoutCore, EveryOperationEndsInOrderAndTheBoxIsShownEachTime) {
  if (!inChild("nocore")) GTEST_SKIP() << "runs in the child of VariantClient.FailsInOrderWithoutCoreLibrary";
  // The error text is written to stderr, so it is caught from before the first variant is made.
  testing::internal::CaptureStderr();
  {
    mzComVariantC first;
    EXPECT_EQ(first.handle(), nullptr);
    mzComVariantC second(int32_t{3});
    EXPECT_EQ(second.handle(), nullptr);
    int32_t i = 9;
    EXPECT_NE(second.getExtConverted(i), 0u);
    // A failed reading leaves the caller's value alone even when there is no service at all.
    EXPECT_EQ(i, 9);
    EXPECT_EQ(second.toInt(), 0);
    EXPECT_TRUE(second.isEmpty());
    mzComVariantArrayC list;
    list.append(second);
    EXPECT_EQ(list.count(), 0);
    EXPECT_FALSE(list.at(0).hasValue());
  }
  const std::string shown = testing::internal::GetCapturedStderr();
  const std::string text = "Error Load Service:getVariantService";
  const size_t at = shown.find(text);
  ASSERT_NE(at, std::string::npos) << shown;
  // The second search starts behind the first hit, so it succeeds only if the message came at
  // least twice. A message shown just once per process would fail here.
  EXPECT_NE(shown.find(text, at + text.size()), std::string::npos);
  EXPECT_NE(shown.find("Error Load Service:getVariantArrayService"), std::string::npos);
}

TEST(VariantClient, FailsInOrderWithoutCoreLibrary) {
  if (std::getenv(childMarker)) GTEST_SKIP();
  EXPECT_EQ(runInChild("nocore", "VariantWithoutCore.*", noCoreInstallation()), 0);
}

}  // namespace
