// The stand-in's drawings and exports at the level of single calls: what each refuses, the
// records that must stay the caller's, and a drawing's detail items through its file.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "cad/proe/proetoolkitDetail.h"
#include "cad/proe/proetoolkitExport.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Tests drawing sheets, detail items (symbol definitions, entities and instances) and file exports
// one call at a time, mostly by what they refuse. SetUp retrieves a two-sheet drawing and a part
// from a temporary folder; the part stands in wherever a call needs a model of the wrong kind.
// Detail items follow one pattern: allocate a data record, fill it, create the item from it, free
// the record. The detail test ends by saving, erasing and rereading the drawing, so it also shows
// that refused calls left nothing in the file.
class proeDrawings : public ::testing::Test {
 protected:
  void SetUp() override {
    quilProeControl()->reset();
    char pattern[] = "/tmp/quil-proe-drawings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    quilProeControl()->setRoot(dir_.string().c_str());
    std::ofstream(dir_ / "sheet.drw.1") << "PROEMODEL( UNITS(\"mmKs\") SHEETS(2) )";
    fs::copy_file(proetest::data + "geometry/block.prt.1", dir_ / "block.prt.1");
    ASSERT_EQ(ProDirectoryChange(proetest::wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"sheet", PRO_MDL_DRAWING, &drawing_), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"block", PRO_MDL_PART, &part_), PRO_TK_NO_ERROR);
  }
  void TearDown() override {
    quilProeControl()->reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // A definition of the path (null: none set) made in the drawing.
  ProError define(const char16_t* path, ProDtlsymdef* made) {
    ProDtlsymdefdata data = nullptr;
    EXPECT_EQ(ProDtlsymdefdataAlloc(drawing_, &data), PRO_TK_NO_ERROR);
    // A null path skips the call, so the record reaches the create with no path set, which is the
    // case the caller wants refused.
    if (path) {
      EXPECT_EQ(ProDtlsymdefdataPathSet(data, path), PRO_TK_NO_ERROR);
    }
    // The status is held back so that the record is freed whether or not the create succeeded.
    const ProError status = ProDtlsymdefCreate(drawing_, data, made);
    EXPECT_EQ(ProDtlsymdefdataFree(data), PRO_TK_NO_ERROR);
    return status;
  }
  fs::path dir_;
  ProMdl drawing_ = nullptr, part_ = nullptr;
};

TEST_F(proeDrawings, SheetsAndTheirTransformation) {
  int count = 0;
  EXPECT_EQ(ProDrawingSheetsCount(drawing_, &count), PRO_TK_NO_ERROR);
  EXPECT_EQ(count, 2);
  ProName size{};
  ProMatrix matrix{};
  EXPECT_EQ(ProDrawingSheetTrfGet(drawing_, 1, size, matrix), PRO_TK_NO_ERROR);
  EXPECT_EQ(matrix[0][0], 1.0);
  EXPECT_EQ(matrix[3][3], 1.0);
  // Sheets count from 0: with two of them, sheet 1 is the last, and both 2 and -1 are out of
  // range.
  EXPECT_EQ(ProDrawingSheetTrfGet(drawing_, 2, size, matrix), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProDrawingSheetTrfGet(drawing_, -1, size, matrix), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProDrawingSheetsCount(part_, &count), PRO_TK_BAD_INPUTS);
}

// Paths are unique in any case; freed and foreign records are refused; an entity needs a curve
// and a definition of the same drawing; an instance needs a definition.
TEST_F(proeDrawings, DetailCallsRefuseWhatTheyCannotTake) {
  ProDtlsymdef first{}, second{};
  EXPECT_EQ(define(u"Frame_1", &first), PRO_TK_NO_ERROR);
  // Same letters as Frame_1 in another case, so it counts as a duplicate. That is a general error,
  // unlike the bad input reported when no path was set.
  EXPECT_EQ(define(u"FRAME_1", &second), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(define(nullptr, &second), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProDtlsymdefdataPathSet(nullptr, u"X"), PRO_TK_BAD_INPUTS);
  ProDtlsymdefdata data = nullptr;
  ASSERT_EQ(ProDtlsymdefdataAlloc(drawing_, &data), PRO_TK_NO_ERROR);
  // This path is 32 characters long and is refused when it is set, before any create.
  EXPECT_EQ(ProDtlsymdefdataPathSet(data, u"12345678901234567890123456789012"), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProDtlsymdefdataFree(data), PRO_TK_NO_ERROR);
  // Freeing twice has to return an error instead of touching released memory.
  EXPECT_EQ(ProDtlsymdefdataFree(data), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProDtlsymdefdataAlloc(part_, &data), PRO_TK_BAD_INPUTS);

  ProDtlentitydata entity = nullptr;
  ASSERT_EQ(ProDtlentitydataAlloc(drawing_, &entity), PRO_TK_NO_ERROR);
  ProDtlentity made{};
  // The definition is valid here, so the refusal comes from the entity having no curve yet.
  EXPECT_EQ(ProDtlentityCreate(drawing_, &first, entity, &made), PRO_TK_BAD_INPUTS);
  ProCurvedata* curve = nullptr;
  ASSERT_EQ(ProCurvedataAlloc(&curve), PRO_TK_NO_ERROR);
  const ProVector x{1, 0, 0}, y{0, 1, 0};
  const ProPoint3d origin{0, 0, 0};
  // The three numbers are start angle, end angle and radius. A radius of 0 is refused, and the
  // same arc with radius 2 is accepted.
  EXPECT_EQ(ProArcdataInit(x, y, origin, 0, 1, 0, curve), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProArcdataInit(x, y, origin, 0, 1, 2, curve), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProDtlentitydataCurveSet(entity, curve), PRO_TK_NO_ERROR);
  // The curve is freed before the entity is created from the record. The create below must still
  // succeed, so the record may not depend on the caller's curve.
  EXPECT_EQ(ProCurvedataFree(curve), PRO_TK_NO_ERROR);
  // It carries the id of the valid definition but names the part as owner, so a check of the id
  // alone would let it through.
  const ProDtlsymdef foreign{PRO_SYMBOL_DEFINITION, first.id, part_};
  EXPECT_EQ(ProDtlentityCreate(drawing_, &foreign, entity, &made), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProDtlentityCreate(drawing_, &first, entity, &made), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProDtlentitydataFree(entity), PRO_TK_NO_ERROR);

  ProDtlsyminstdata instance = nullptr;
  ASSERT_EQ(ProDtlsyminstdataAlloc(drawing_, &instance), PRO_TK_NO_ERROR);
  ProDtlsyminst placed{};
  // The same record fails here and succeeds two calls later; the only change between them is the
  // definition.
  EXPECT_EQ(ProDtlsyminstCreate(drawing_, instance, &placed), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProDtlsyminstdataDefSet(instance, &first), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProDtlsyminstCreate(drawing_, instance, &placed), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProDtlsyminstShow(&placed), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProDtlsyminstdataFree(instance), PRO_TK_NO_ERROR);

  // The items come back from the drawing's file.
  ASSERT_EQ(ProMdlSave(drawing_), PRO_TK_NO_ERROR);
  // Dropping the drawing from the session makes the retrieve read the saved file, so what is
  // collected below comes from disk. The old handle is replaced by that retrieve.
  ASSERT_EQ(ProMdlErase(drawing_), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlRetrieve(u"sheet", PRO_MDL_DRAWING, &drawing_), PRO_TK_NO_ERROR);
  ProDtlsymdef* definitions = nullptr;
  ASSERT_EQ(ProDrawingDtlsymdefsCollect(drawing_, &definitions), PRO_TK_NO_ERROR);
  int count = 0;
  EXPECT_EQ(ProArraySizeGet(definitions, &count), PRO_TK_NO_ERROR);
  // Only Frame_1 was created. The duplicate and the definition without a path must not show up
  // here.
  EXPECT_EQ(count, 1);
  ProDtlsymdefdata read = nullptr;
  ASSERT_EQ(ProDtlsymdefDataGet(&definitions[0], &read), PRO_TK_NO_ERROR);
  ProPath path{};
  EXPECT_EQ(ProDtlsymdefdataPathGet(read, path), PRO_TK_NO_ERROR);
  // Case is ignored when paths are compared for uniqueness but kept when they are stored.
  EXPECT_EQ(proetest::narrow(path), "Frame_1");
  EXPECT_EQ(ProDtlsymdefdataFree(read), PRO_TK_NO_ERROR);
  ProArrayFree(reinterpret_cast<ProArray*>(&definitions));
  EXPECT_TRUE(
      proetest::sameTrees((dir_ / "sheet.drw.2").string(), proetest::data + "drawings/sheet.drw.expected"));
}

// The exports take parts and assemblies, the faceted one only its keys and a quality above 0.
TEST_F(proeDrawings, ExportsRefuseWhatTheyCannotWrite) {
  // The arrays differ only in their first number, so flat tests the quality check on its own.
  const double quality[2] = {0.1, 0.01}, flat[2] = {0, 0.01};
  const ProMatrix identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  // Each call spoils one argument: the key 4 instead of 11, the zero quality, the empty file name,
  // then a drawing as the model.
  EXPECT_EQ(ProIntfSliceFileExport(part_, u"a.stl", 4, quality, identity, nullptr), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProIntfSliceFileExport(part_, u"a.stl", 11, flat, identity, nullptr), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProIntfSliceFileExport(part_, u"", 11, quality, identity, nullptr), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProIntfSliceFileExport(drawing_, u"a.stl", 11, quality, identity, nullptr), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProOutputFileWrite(drawing_, u"a.igs", 4, nullptr, nullptr, nullptr, nullptr), PRO_TK_BAD_INPUTS);
  // The arguments are acceptable but the folder does not exist, so the failure is a general error
  // and not bad input.
  EXPECT_EQ(ProOutputFileWrite(part_, u"missing/a.igs", 4, nullptr, nullptr, nullptr, nullptr),
            PRO_TK_GENERAL_ERROR);
  // A refused export must not leave an empty or partial file behind. Both names are relative, so
  // they would have appeared in dir_, the current directory.
  EXPECT_FALSE(fs::exists(dir_ / "a.stl"));
  EXPECT_FALSE(fs::exists(dir_ / "a.igs"));
}

}  // namespace
