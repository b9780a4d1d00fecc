/*
 * Checks the variant conversions from four sides: through a metadata node and the file written
 * from it, by comparing variants, through the QString forms, and across two plug-ins loaded at run
 * time. One table of values drives the node test and names for each value the kind it must travel
 * as. The plug-in test depends on its order of steps, since a value whose type functions live in a
 * module must be gone before that module is unloaded.
 */
#include "QuilCore/qt/mzComVariantQt.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QPointF>
#include <QVariantList>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "QuilCore/loader/mzComServices.h"
#include "QuilCore/loader/mzComVariantArray.h"
#include "QuilCore/loader/tests/coreTestSupport.h"
#include "QuilCore/qt/mzComStringQt.h"
#include "QuilCore/qt/tests/probeValue.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "QuilMetaApi/tests/metaTestSupport.h"

namespace {

// The file text may say less than the variant holds: "#V()" stands for the empty variant and also
// for lists and native values, which keep their content in the node but not in the file.
struct variantCaseS {
  const char* what;
  QVariant value;
  int32_t kind;          // the variant service's kind it travels as
  const char* fileText;  // how a variant node holding it is written
};

// The byte array has a zero byte inside and an explicit size of 3, so a conversion that went
// through a C string would shorten it to "a".
std::vector<variantCaseS> variantCases() {
  return {
      {"invalid", QVariant(), mzVariantEmpty, "#V()"},
      {"int", QVariant(int{-7}), mzVariantInt, "#V(-7)"},
      {"double", QVariant(2.5), mzVariantDouble, "#V(2.5)"},
      {"bool", QVariant(true), mzVariantBool, "#V(1)"},
      {"string",
       QVariant(QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                                  "e \xf0\x9d\x84\x9e")),
       mzVariantString,
       "#V(\"Gr\xc3\xbc\xc3\x9f"
       "e \xf0\x9d\x84\x9e\")"},
      {"list", QVariant(QVariantList{QVariant(1), QVariant(QStringLiteral("a"))}), mzVariantArray, "#V()"},
      {"byte array", QVariant(QByteArray("a\0b", 3)), mzVariantNative, "#V()"},
      {"unsigned", QVariant(7u), mzVariantNative, "#V()"},
      {"point", QVariant(QPointF(1.5, -2)), mzVariantNative, "#V()"},
      {"registered type", QVariant::fromValue(probeValueS{3, QStringLiteral("x")}), mzVariantNative, "#V()"},
  };
}

// A file that cannot be opened gives an empty text, which then fails the caller's comparison.
std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The type has to be asked for before the registration below; afterwards a handle would not tell
// whether the core or the client had provided it.
TEST(mzComVariantQt, TheCoreRegistersTheQVariantTypeItself) {
  const mzNativeValueH type = mzComVariantC::userType("QVariant");
  ASSERT_NE(type, nullptr) << "before any client registers a type of that name";
  // A client's registration of the name gets the core's type, whose functions stay the core's.
  static constexpr mzVariantUserTypeS clientType{
      "QVariant",
      1,
      [](void*, const void*) {},
      [](void*, const void*) {},
      [](void*) {},
      [](const void*, mzIDataStreamService*, mzDataStreamH) { return 1u; },
      [](void*, mzIDataStreamService*, mzDataStreamH) { return 1u; }};
  mzNativeValueH registered = nullptr;
  ASSERT_EQ(getVariantServiceInstance()->registerUserType(nullptr, &clientType, &registered), 0u);
  EXPECT_EQ(registered, type);
  // The client's functions above do nothing or return 1, so the value could not survive a round
  // trip that used them.
  const QVariant value(QByteArray(100, 'x'));
  EXPECT_EQ(variant(mzComVariantFromQVariant(value)), value);
}

TEST(mzComVariantQt, EachKindKeepsTypeAndValueThroughAVariantNode) {
  qRegisterMetaType<probeValueS>("probeValueS");
  for (const variantCaseS& c : variantCases()) {
    const mzComVariantC made = mzComVariantFromQVariant(c.value);
    // The kind is checked besides the value: an unsigned 7 stored as an int variant would still
    // carry the right number but lose its type.
    EXPECT_EQ(made.type(), c.kind) << c.what;
    const metaTreePtrT node = metaTreeApiC::createVariant(made);
    ASSERT_NE(node, metaTreePtrT{}) << c.what;
    const QVariant back = variant(metaTreeApiC(node).getVariant());
    EXPECT_EQ(back.userType(), c.value.userType()) << c.what;
    EXPECT_EQ(back, c.value) << c.what;
    EXPECT_EQ(variant(metaTreeApiC::getVariant(node)), c.value)
        << c.what << ", the form of the node's caller";
    // The node in a file: only what the text format can carry.
    metaTreePtrT root = nullptr;
    ASSERT_EQ(store().newElementNode("VALUE", &root), 0u);
    ASSERT_EQ(store().appendChild(node, root), 0u);
    // All cases write to one path. The comparison covers the whole file, so text left over from an
    // earlier case would show.
    const std::string path = std::string(QUIL_TEST_BIN_DIR) + "/variant.psx";
    int32_t written = 0;
    ASSERT_EQ(store().writeFile(root, path.c_str(), 1, 1, &written), 0u) << c.what;
    EXPECT_EQ(written, 1) << c.what;
    EXPECT_EQ(fileText(path), std::string("VALUE(") + c.fileText + ")\n") << c.what;
    (void)store().releaseNode(root);
  }
}

TEST(mzComVariantQt, EqualQVariantsMakeEqualVariants) {
  // Two QByteArrays with equal bytes share nothing: the core compares them as Qt does.
  const mzComVariantC a = mzComVariantFromQVariant(QVariant(QByteArray("same")));
  const mzComVariantC b = mzComVariantFromQVariant(QVariant(QByteArray("sa") + QByteArray("me")));
  const mzComVariantC c = mzComVariantFromQVariant(QVariant(QByteArray("other")));
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  // Same letters, different kinds: the QString becomes a string variant, the QByteArray a native
  // one.
  EXPECT_FALSE(a == mzComVariantFromQVariant(QVariant(QString("same"))));
}

TEST(mzComVariantQt, QStringFormsMeetTheStringForms) {
  // Three characters in four UTF-16 units, the last one being a surrogate pair.
  const QString text = QString::fromUtf8("a\xc3\xbc\xf0\x9d\x84\x9e");
  const mzComVariantC made = mzComVariantFromQString(text);
  EXPECT_EQ(made.type(), mzVariantString);
  // The preset text makes a getExt that reports success without writing anything visible.
  QString out = QStringLiteral("untouched");
  ASSERT_EQ(getExt(made, out), 0u);
  EXPECT_EQ(out, text);
  // Numbers and bools give their text, as getExt into a component string does.
  ASSERT_EQ(getExt(mzComVariantC(int32_t{12}), out), 0u);
  EXPECT_EQ(out, QStringLiteral("12"));
  // A native value has no text: out stays.
  out = QStringLiteral("untouched");
  EXPECT_NE(getExt(mzComVariantFromQVariant(QVariant(QPointF(1, 2))), out), 0u);
  EXPECT_EQ(out, QStringLiteral("untouched"));
}

// The matrix is a native value as well, so it reaches getNative with the QVariant type and is
// refused there; the empty variant matches no case and falls through to the end.
TEST(mzComVariantQt, ValuesWithoutAQtFormGiveTheInvalidQVariant) {
  double matrix[16] = {};
  for (int k = 0; k < 16; ++k) matrix[k] = k;
  EXPECT_FALSE(variant(mzComVariantC::fromMatrix(matrix)).isValid()) << "another user type";
  EXPECT_FALSE(variant(mzComVariantC()).isValid());
}

TEST(mzComVariantQt, AValueMadeInOnePlugInReadsInAnother) {
  const char* const writerPath = QUIL_TEST_BIN_DIR "/qvariant_modules/qvariant_writer.so";
  const char* const readerPath = QUIL_TEST_BIN_DIR "/qvariant_modules/qvariant_reader.so";
  // RTLD_LOCAL keeps the symbols of one module out of the lookup for the other, so the writer and
  // the reader each work with their own copy of the conversions.
  void* writer = dlopen(writerPath, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(writer, nullptr) << dlerror();
  void* reader = dlopen(readerPath, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(reader, nullptr) << dlerror();
  using storeF = unsigned (*)(mzComVariantC&, int);
  using checkF = unsigned (*)(const mzComVariantC&, int);
  // Inside this test the local name hides the function store() that the node test calls.
  auto store = reinterpret_cast<storeF>(dlsym(writer, "qvariantProbeStore"));
  auto check = reinterpret_cast<checkF>(dlsym(reader, "qvariantProbeCheck"));
  ASSERT_NE(store, nullptr);
  ASSERT_NE(check, nullptr);
  mzComVariantC registered;
  ASSERT_EQ(store(registered, 1), 0u);
  EXPECT_EQ(check(registered, 1), 0u) << "a type each plug-in registers under one name";
  // The counter-check: value 1 held against value 0 differs in type, so a check that accepted
  // everything would be noticed.
  EXPECT_NE(check(registered, 0), 0u);
  // A QtCore value outlives the plug-in that made it: the core copies and frees it.
  mzComVariantC point;
  ASSERT_EQ(store(point, 0), 0u);
  registered = mzComVariantC();  // its type's functions are the writer's: freed while it is loaded
  ASSERT_TRUE(unloadModule(writer, writerPath)) << "the writer stays loaded";
  // Copied only after the writer has been unloaded, so copying must not depend on any code of that
  // module.
  const mzComVariantC copy = point;
  EXPECT_EQ(check(copy, 0), 0u);
  EXPECT_EQ(variant(point), QVariant(QPointF(1.5, -2.0)));
  // Only point is emptied here. The variant copy lives until the test ends, so it is destroyed
  // after both modules have been unloaded.
  point = mzComVariantC();
  EXPECT_TRUE(unloadModule(reader, readerPath)) << "the reader stays loaded";
}

}  // namespace
