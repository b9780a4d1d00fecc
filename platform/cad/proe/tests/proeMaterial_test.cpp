// The Pro/TOOLKIT stand-in's materials and surface appearance on the block with a bore
// (data/geometry/bore.prt.1): the installation's steel file read and made current, appearance set
// on the model and on a face, both saved and read back (compared with data/material through the
// tree store), and the refused files and calls that leave the part as it was.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

using proetest::data;
using proetest::sameTrees;
using proetest::wide;

const fs::path templates = fs::path(QUIL_INST_DIR) / "cad/proe/templates";

// The bore fixture's faces: the bore's cylinder and the block's top.
constexpr int boreFace = 23, topFace = 4;

// Runs each test in a "work" folder inside a new temporary folder, with the bored block and the
// installed steel file in it. The part is already retrieved, and a test can end its session and
// come back through enter().
class proeMaterial : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(&proetest::store(), nullptr);
    quilProeControl()->reset();
    // mkdtemp fills in the X characters in place, so this must be a writable array.
    char pattern[] = "/tmp/quil-proe-material-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The folder has to exist before the copies, since copy_file does not create missing
    // directories.
    fs::create_directory(work());
    fs::copy_file(data + "geometry/bore.prt.1", work() / "bore.prt.1");
    fs::copy_file(templates / "steel.mtl", work() / "steel.mtl");
    enter();
  }
  void TearDown() override {
    quilProeControl()->reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path work() const { return dir_ / "work"; }
  // A fresh session in the work folder with the part retrieved.
  void enter() {
    // A reset forgets the working directory, so it is set before the retrieve, which looks for the
    // part by its bare name. Once a test has saved, the same name brings back the newest version.
    ASSERT_EQ(ProDirectoryChange(wide(work().string()).c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"bore", PRO_MDL_PART, &part_), PRO_TK_NO_ERROR);
  }
  // Replaces a file of that name, which lets a test rewrite one file with new contents. The
  // temporary stream closes at the end of the statement, so the text is on disk before the next
  // toolkit call.
  void write(const char* name, const std::string& content) const { std::ofstream(work() / name) << content; }
  // Turns any status other than success into "(none)", so a test can compare with one string
  // whether or not a material is current.
  std::string currentMaterial() const {
    ProMaterial material{};
    if (ProMaterialCurrentGet(part_, &material) != PRO_TK_NO_ERROR) return "(none)";
    return proetest::narrow(material.matl_name);
  }

  fs::path dir_;
  ProMdl part_ = nullptr;
};

// Builds an appearance whose base shifts the first four values and leaves the other eight alone.
// Base 0.1 gives about 0.1, 0.2, 0.3 and 0.4, and base 0.4 gives about 0.4, 0.5, 0.6 and 0.7, so
// two appearances with different bases can be told apart by those four.
ProSurfaceProperties someProps(double base) {
  ProSurfaceProperties props{};
  props.ambient = base;
  props.diffuse = base + 0.1;
  props.highlite = base + 0.2;
  props.shininess = base + 0.3;
  props.highlight_color[0] = 0.25;
  props.highlight_color[1] = 0.5;
  props.highlight_color[2] = 0.75;
  props.reflection = 0.05;
  props.transparency = 0.125;
  props.color_rgb[0] = 1.0;
  props.color_rgb[1] = 0.0;
  props.color_rgb[2] = 0.5;
  return props;
}

// Compares exactly and without a tolerance, so an appearance has to survive a save and a retrieve
// to the last bit. For base 0.1 the highlite is 0.1 + 0.2 = 0.30000000000000004, which comes back
// equal only if the file holds enough digits. A NaN in any field makes the result false.
bool sameProps(const ProSurfaceProperties& a, const ProSurfaceProperties& b) {
  return a.ambient == b.ambient && a.diffuse == b.diffuse && a.highlite == b.highlite &&
         a.shininess == b.shininess && a.reflection == b.reflection && a.transparency == b.transparency &&
         std::equal(a.highlight_color, a.highlight_color + 3, b.highlight_color) &&
         std::equal(a.color_rgb, a.color_rgb + 3, b.color_rgb);
}

// Follows two materials from their files into the part, through a lookup, a refused rename and a
// second read, and then through two saves with a new session between them.
TEST_F(proeMaterial, AMaterialFileBecomesAMaterialItemOfThePartAndItsCurrentMaterial) {
  EXPECT_EQ(currentMaterial(), "(none)");
  // A file of the working directory by its name: ".mtl" before ".mat"; ".mat" when it is the only one.
  write("alloy.mat", "PROEMATERIAL( PROPERTY(\"MASS_DENSITY\" 2.7e-09) )");
  // A decoy beside the installed steel.mtl. If it were read instead, its density of 1.0 would show
  // up in the comparison of the saved part.
  write("steel.mat", "PROEMATERIAL( PROPERTY(\"MASS_DENSITY\" 1.0) )");
  ASSERT_EQ(ProMaterialfileRead(part_, u"steel"), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMaterialfileRead(part_, u"alloy"), PRO_TK_NO_ERROR);

  ProModelitem item{};
  // Looked up in capitals although the file is "steel": names match regardless of case, and the
  // name read back below is still in small letters.
  ASSERT_EQ(ProModelitemByNameInit(part_, PRO_RP_MATERIAL, u"STEEL", &item), PRO_TK_NO_ERROR);
  EXPECT_EQ(item.type, PRO_RP_MATERIAL);
  // Material ids count from 1 in the order the files were read, so alloy gets 2.
  EXPECT_EQ(item.id, 1);
  ProName name{};
  ASSERT_EQ(ProModelitemNameGet(&item, name), PRO_TK_NO_ERROR);
  EXPECT_EQ(proetest::narrow(name), "steel");
  ProMdl owner = nullptr;
  ASSERT_EQ(ProModelitemMdlGet(&item, &owner), PRO_TK_NO_ERROR);
  EXPECT_EQ(owner, part_);
  EXPECT_EQ(ProModelitemByNameInit(part_, PRO_RP_MATERIAL, u"brass", &item), PRO_TK_E_NOT_FOUND);
  // A material keeps its file's name: no two materials of a part share one.
  ProModelitem alloy{};
  ASSERT_EQ(ProModelitemByNameInit(part_, PRO_RP_MATERIAL, u"alloy", &alloy), PRO_TK_NO_ERROR);
  // Refused because steel already has that name; the saved part below must still hold both
  // materials under their own names.
  EXPECT_EQ(ProModelitemNameSet(&alloy, u"steel"), PRO_TK_BAD_INPUTS);

  ProMaterial material{};
  // Copies the whole 32-character name buffer, so the terminator goes along with the text.
  std::copy(name, name + 32, material.matl_name);
  material.part = part_;
  // The material is chosen by its name within the part named in the structure; there is no
  // separate part argument.
  ASSERT_EQ(ProMaterialCurrentSet(&material), PRO_TK_NO_ERROR);
  EXPECT_EQ(currentMaterial(), "steel");
  // Read again, a material keeps its item and takes the file's properties.
  write("alloy.mat", "PROEMATERIAL( PROPERTY(\"MASS_DENSITY\" 2.8e-09) PROPERTY(\"CONDITION\" \"T6\") )");
  ASSERT_EQ(ProMaterialfileRead(part_, u"alloy"), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProModelitemByNameInit(part_, PRO_RP_MATERIAL, u"alloy", &item), PRO_TK_NO_ERROR);
  // Still 2: reading the file again replaced the properties, with the density going from 2.7e-09
  // to 2.8e-09 and CONDITION added, and made no third item.
  EXPECT_EQ(item.id, 2);

  ASSERT_EQ(ProMdlSave(part_), PRO_TK_NO_ERROR);
  EXPECT_TRUE(sameTrees((work() / "bore.prt.2").string(), data + "material/materials.expected"));
  // Read back in a new session, the part has the same materials and saves the same.
  quilProeControl()->reset();
  enter();
  EXPECT_EQ(currentMaterial(), "steel");
  ASSERT_EQ(ProModelitemByNameInit(part_, PRO_RP_MATERIAL, u"alloy", &item), PRO_TK_NO_ERROR);
  EXPECT_EQ(item.id, 2);
  ASSERT_EQ(ProMdlSave(part_), PRO_TK_NO_ERROR);
  // The second save is compared with the same expected file as the first, which shows that nothing
  // is lost or added in reading the materials and writing them again.
  EXPECT_TRUE(sameTrees((work() / "bore.prt.3").string(), data + "material/materials.expected"));
}

// Makes calls that must fail and then proves through the current material and a save that none of
// them left a trace.
TEST_F(proeMaterial, RefusedMaterialCallsLeaveThePartAsItWas) {
  // The two property names differ only in case and count as the same name, so the reader must
  // refuse the file.
  write("broken.mtl", "PROEMATERIAL( PROPERTY(\"A\" 1.0) PROPERTY(\"a\" 2.0) )");
  // Stays null and serves as the missing part in the table below.
  ProMdl assembly = nullptr;
  struct caseS {
    const char* label;
    ProSolid part;
    std::u16string name;
    ProError status;
  };
  // A name that leads to no file is "not found", and a name with a folder in it ends the same way.
  // An empty name or a missing part is bad input, and a file that is found but cannot be accepted
  // is a bad file.
  for (const caseS& c : {
           caseS{"no file", part_, u"brass", PRO_TK_E_NOT_FOUND},
           caseS{"a name with a folder", part_, u"work/steel", PRO_TK_E_NOT_FOUND},
           caseS{"an empty name", part_, u"", PRO_TK_BAD_INPUTS},
           caseS{"no part", assembly, u"steel", PRO_TK_BAD_INPUTS},
           caseS{"a file the reader refuses", part_, u"broken", PRO_TK_BAD_FILE},
       })
    EXPECT_EQ(ProMaterialfileRead(c.part, c.name.c_str()), c.status) << c.label;
  // Zeroed, so the five characters copied in are followed by a terminator.
  ProMaterial unknown{};
  std::u16string brass = u"brass";
  std::copy(brass.begin(), brass.end(), unknown.matl_name);
  unknown.part = part_;
  // The structure is well formed and the part is valid, but the part has no material of that name,
  // which is why the status differs from the one for a null pointer.
  EXPECT_EQ(ProMaterialCurrentSet(&unknown), PRO_TK_E_NOT_FOUND);
  EXPECT_EQ(ProMaterialCurrentSet(nullptr), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(currentMaterial(), "(none)");
  ASSERT_EQ(ProMdlSave(part_), PRO_TK_NO_ERROR);
  // Compared with the untouched fixture: even the file that was opened and refused must leave no
  // material in the part.
  EXPECT_TRUE(sameTrees((work() / "bore.prt.2").string(), data + "geometry/bore.prt.1"));
}

// Checks the text written to stderr for each kind of broken file, since the status is
// PRO_TK_BAD_FILE for every one of them and does not tell the reasons apart.
TEST_F(proeMaterial, BrokenMaterialFilesAreNamedWithWhatTheReaderRefuses) {
  struct caseS {
    const char* label;
    const char* content;
    const char* message;
  };
  // The text for a repeated property quotes the second spelling: after "A", the name reported is
  // "a".
  for (const caseS& c : {
           caseS{"not a tree", "PROEMATERIAL(", ""},
           caseS{"another element", "PROEUDF(FEATURE(922 \"F\"))", "the element is not PROEMATERIAL"},
           caseS{"another field", "PROEMATERIAL( NAME(\"steel\") )", "PROEMATERIAL: unknown element NAME"},
           caseS{"a property twice", "PROEMATERIAL( PROPERTY(\"A\" 1.0) PROPERTY(\"a\" 2.0) )",
                 "PROPERTY: a is given twice"},
           caseS{"a property without value", "PROEMATERIAL( PROPERTY(\"A\") )",
                 "PROPERTY holds a name and a value"},
           caseS{"a value that is neither", "PROEMATERIAL( PROPERTY(\"A\" KEY) )",
                 "PROPERTY: the value of A is no number or text"},
       }) {
    // The same file is overwritten for each case, so a read must take the current contents and not
    // remember an earlier attempt.
    write("broken.mtl", c.content);
    // Captured around this one call: gtest allows one stderr capture at a time, and
    // GetCapturedStderr ends it before the next round starts another.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ProMaterialfileRead(part_, u"broken"), PRO_TK_BAD_FILE) << c.label;
    const std::string said = testing::internal::GetCapturedStderr();
    // The full path must be in the message, although the caller passed just the bare name
    // "broken".
    EXPECT_NE(said.find((work() / "broken.mtl").string()), std::string::npos) << c.label << ": " << said;
    EXPECT_NE(said.find(c.message), std::string::npos) << c.label << ": " << said;
    ProModelitem item{};
    // A refused file must not leave a half-read material behind under its name.
    EXPECT_EQ(ProModelitemByNameInit(part_, PRO_RP_MATERIAL, u"broken", &item), PRO_TK_E_NOT_FOUND)
        << c.label;
  }
}

// Appearance has three levels: a face's own, else the model's, else a default. The test goes
// through them in the order default, model, face, then tries refused calls, and last saves and
// reads the part back.
TEST_F(proeMaterial, SurfaceAppearanceOfTheModelAndOfAFaceIsKeptWithThePart) {
  // Never set: the default appearance, for the model and for every face.
  ProSurfaceProperties model{}, face{};
  // The model is addressed with the id -1, while a face is addressed with its own id.
  ASSERT_EQ(prodb_get_surface_props(part_, PRO_SURFPROPS_MODEL, -1, 0, &model), PRO_TK_NO_ERROR);
  ASSERT_EQ(prodb_get_surface_props(part_, PRO_SURFPROPS_FACE, topFace, 0, &face), PRO_TK_NO_ERROR);
  EXPECT_TRUE(sameProps(model, face));
  EXPECT_EQ(model.diffuse, 0.7);
  // A face without an appearance of its own shows the model's.
  const ProSurfaceProperties modelProps = someProps(0.1), faceProps = someProps(0.4);
  ASSERT_EQ(prodb_set_surface_props(part_, PRO_SURFPROPS_MODEL, -1, 0, &modelProps), PRO_TK_NO_ERROR);
  ASSERT_EQ(prodb_set_surface_props(part_, PRO_SURFPROPS_FACE, boreFace, 0, &faceProps), PRO_TK_NO_ERROR);
  ASSERT_EQ(prodb_get_surface_props(part_, PRO_SURFPROPS_FACE, topFace, 0, &face), PRO_TK_NO_ERROR);
  // The top face has nothing of its own, so it must follow the model's new values and not keep the
  // default it returned before.
  EXPECT_TRUE(sameProps(face, modelProps));
  ASSERT_EQ(prodb_get_surface_props(part_, PRO_SURFPROPS_FACE, boreFace, 0, &face), PRO_TK_NO_ERROR);
  EXPECT_TRUE(sameProps(face, faceProps));

  // Refused: no such face, the model under another id, another entity, a value that is no number.
  ProSurfaceProperties bad = someProps(0.2);
  // One field that is not a number is enough to refuse the whole structure; the others hold
  // ordinary values.
  bad.shininess = std::nan("");
  // Passed to the failing reads below. It must come out with the values it went in with, so a
  // refused read may not write to its output.
  ProSurfaceProperties untouched = someProps(0.9);
  // Id 10 exists in the part but as an edge, so it is refused just like 999. The model is refused
  // with the id 4 because it goes by -1, although 4 is a valid face.
  for (const auto& [label, type, id] : std::vector<std::tuple<const char*, int, int>>{
           {"no face", PRO_SURFPROPS_FACE, 999},
           {"a face that is an edge", PRO_SURFPROPS_FACE, 10},
           {"the model with an id", PRO_SURFPROPS_MODEL, 4},
           {"another entity", 5, topFace},
       }) {
    EXPECT_EQ(prodb_set_surface_props(part_, type, id, 0, &modelProps), PRO_TK_BAD_INPUTS) << label;
    EXPECT_EQ(prodb_get_surface_props(part_, type, id, 0, &untouched), PRO_TK_BAD_INPUTS) << label;
  }
  EXPECT_TRUE(sameProps(untouched, someProps(0.9)));
  EXPECT_EQ(prodb_set_surface_props(part_, PRO_SURFPROPS_MODEL, -1, 0, &bad), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(prodb_set_surface_props(nullptr, PRO_SURFPROPS_MODEL, -1, 0, &modelProps), PRO_TK_BAD_INPUTS);

  ASSERT_EQ(ProMdlSave(part_), PRO_TK_NO_ERROR);
  // Written after the refused calls, so the file must hold the model's appearance and the bore's,
  // and nothing from the attempts in between.
  EXPECT_TRUE(sameTrees((work() / "bore.prt.2").string(), data + "material/appearance.expected"));
  quilProeControl()->reset();
  enter();
  ASSERT_EQ(prodb_get_surface_props(part_, PRO_SURFPROPS_FACE, boreFace, 0, &face), PRO_TK_NO_ERROR);
  // Exact equality after the reset means that the numbers in the file are precise enough to
  // restore the same doubles.
  EXPECT_TRUE(sameProps(face, faceProps));
  ASSERT_EQ(prodb_get_surface_props(part_, PRO_SURFPROPS_MODEL, -1, 0, &model), PRO_TK_NO_ERROR);
  EXPECT_TRUE(sameProps(model, modelProps));
}

// Writes part files with one fault each and expects the retrieve to refuse them with a message
// that names the fault.
TEST_F(proeMaterial, ModelFilesWithBrokenMaterialFieldsAreRefused) {
  // Opens the model element that each row closes with its last parenthesis, so the rows differ in
  // the material fields alone.
  const std::string units = "PROEMODEL( UNITS(\"mmKs\") ";
  struct caseS {
    const char* label;
    std::string content;
    const char* message;
  };
  // Two names that differ only in case are a repeat here too, and the second spelling is the one
  // reported. The short SURFACEPROPS row gives one number after the type and id where 12 are
  // needed, as many as an appearance has values.
  for (const caseS& c : {
           caseS{"a current material the part lacks",
                 units + "MATERIAL( NAME(\"steel\") ) CURRENTMATERIAL(\"brass\") )",
                 "CURRENTMATERIAL names no MATERIAL"},
           caseS{"a material twice", units + "MATERIAL( NAME(\"steel\") ) MATERIAL( NAME(\"STEEL\") ) )",
                 "MATERIAL: STEEL is given twice"},
           caseS{"a material without name", units + "MATERIAL( PROPERTY(\"A\" 1.0) ) )",
                 "MATERIAL: NAME holds a name"},
           caseS{"too few numbers", units + "SURFACEPROPS(69 -1 0.5) )",
                 "SURFACEPROPS holds an entity type, an id and 12 numbers"},
           caseS{"the model under an id",
                 units + "SURFACEPROPS(69 3 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0) )",
                 "SURFACEPROPS: the model's entity has the id -1"},
       }) {
    // Named like a first version, so that retrieving "broken" finds it; each case writes over the
    // file of the one before.
    std::ofstream(work() / "broken.prt.1") << c.content;
    testing::internal::CaptureStderr();
    ProMdl model = nullptr;
    // The retrieve fails as a whole: one bad field is not skipped to load the rest of the part.
    EXPECT_EQ(ProMdlRetrieve(u"broken", PRO_MDL_PART, &model), PRO_TK_BAD_FILE) << c.label;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(c.message), std::string::npos) << c.label << ": " << said;
  }
}

}  // namespace
