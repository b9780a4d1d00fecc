// The SketchUp writer library stand-in loaded from its folder: it takes triangles whose indices
// lie in the point array and refuses every other face, names materials apart, fails the calls
// its control table names, saves what it holds, and frees every object with its last reference.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <vector>

#include "skp/SkpWriter.h"
#include "skp/skpWriterControl.h"
#include "skp/text/skpText.h"

namespace {

using namespace atlast::sketchup;

// Drives the built library as a client would, through the two exports found with dlsym. The
// fixture gives each test a new application with its document, model and top-level container, and
// afterwards releases them and expects no object of the library to be alive. Tests therefore have
// to drop their own pointers by the end of their body. What a model holds is checked by saving it
// and reading the file back with skptext, while failures and journal lines are checked through the
// control table.
struct libraryS {
  GetSkpApplicationF application = nullptr;
  const skpWriterControlS* control = nullptr;
};

const libraryS& library() {
  // Loaded once for all tests and not closed again, so the function pointers stay valid. If
  // loading or a lookup fails, a pointer stays null and SetUp reports it.
  static const libraryS lib = [] {
    libraryS l;
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call, and RTLD_LOCAL
    // keeps the library's symbols from serving other libraries.
    void* dl = dlopen(QUIL_SKPWRITER_DIR "/SkpWriter.dll", RTLD_NOW | RTLD_LOCAL);
    if (!dl) return l;
    l.application = reinterpret_cast<GetSkpApplicationF>(dlsym(dl, "GetSkpApplication"));
    auto control = reinterpret_cast<SkpWriterControlF>(dlsym(dl, "SkpWriterControl"));
    l.control = control ? control() : nullptr;
    return l;
  }();
  return lib;
}

std::vector<std::string> journal() {
  std::vector<std::string> lines;
  // Lines longer than 255 characters come back cut, so expected lines have to be shorter.
  char buffer[256];
  // The first index past the end returns false, which ends the loop.
  for (size_t i = 0; library().control->journalLine(i, buffer, sizeof buffer); ++i)
    lines.emplace_back(buffer);
  return lines;
}

// A model of the library and its top-level entities.
class skpContractTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library().application && library().control);
    // Has to come before the first call of the library, because a failure left from another test
    // could hit the calls below.
    library().control->clearFailures();
    library().control->clearJournal();
    // This pointer goes away when SetUp returns; the document lives on through document_.
    SmartPtr<ISketchUpApplication> application = library().application();
    ASSERT_TRUE(application);
    ASSERT_EQ(application->getActiveDocument(document_), SKP_OK);
    ASSERT_EQ(document_->getModel(model_), SKP_OK);
    ASSERT_EQ(model_->getEntities(entities_), SKP_OK);
  }
  void TearDown() override {
    library().control->clearFailures();
    document_.reset();
    model_.reset();
    entities_.reset();
    // The count covers the whole library, so a reference leaked by one test also fails the tests
    // that run after it in the same process.
    EXPECT_EQ(library().control->liveObjects(), 0);
  }

  skptext::modelS saved() {
    const std::string path = testing::TempDir() + "/skp_contract.skp";
    // Without this, a file left by an earlier save could be read as the result of a failed one.
    std::remove(path.c_str());
    // Widens each char by itself, which suits ASCII paths.
    const std::wstring wide(path.begin(), path.end());
    EXPECT_EQ(document_->saveAs(wide.c_str(), -1), SKP_OK);
    skptext::modelS model;
    std::string message;
    EXPECT_TRUE(skptext::readModelFile(path, model, message)) << message;
    return model;
  }

  // The collection is released on return, but the material stays usable because it shares
  // ownership of the model.
  SmartPtr<ISketchUpMaterial> material(const wchar_t* name) {
    SmartPtr<ISketchUpMaterials> materials;
    EXPECT_EQ(model_->getMaterials(materials), SKP_OK);
    SmartPtr<ISketchUpMaterial> made;
    EXPECT_EQ(materials->addMaterial(made, name), SKP_OK);
    return made;
  }

  SmartPtr<ISketchUpDocument> document_;
  SmartPtr<ISketchUpModel> model_;
  SmartPtr<ISketchUpEntityContainer> entities_;
};

// Three points of three coordinates, so the valid indices are 0 to 2.
const double kPoints[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};

TEST_F(skpContractTest, RefusesFacesItCannotTakeAndAddsNoneOfTheirCall) {
  // Its application, document and model are released at the end of the block, yet the material
  // keeps its own model alive, so that model's address cannot be reused by another.
  SmartPtr<ISketchUpMaterial> foreign;
  {
    SmartPtr<ISketchUpApplication> other = library().application();
    SmartPtr<ISketchUpDocument> document;
    SmartPtr<ISketchUpModel> model;
    SmartPtr<ISketchUpMaterials> materials;
    other->getActiveDocument(document);
    document->getModel(model);
    model->getMaterials(materials);
    materials->addMaterial(foreign, L"theirs");
  }
  MaterialDescriptor foreignFront{foreign};
  MaterialDescriptor ownFront{material(L"ours")};
  uint32_t good[3] = {0, 1, 2};
  uint32_t outside[3] = {0, 1, 3};
  // The entry may be null: the library refuses the face for its count and pointer without looking
  // at the loop.
  FaceLoop* inner[1] = {nullptr};
  EdgeDescriptorVector badFlags(3);
  // Only the middle edge is bad, so the check has to reach past the first one.
  badFlags[1] = EdgeDescriptor{2, 0, 0, 0};
  const struct {
    const char* name;
    FaceLoop loop;
    FaceDescriptor face;
    int32_t options;
    SkpResult result;
  } table[] = {
      {"index outside the points", {3, outside, nullptr}, {}, 0, SKP_E_INDEX_OUT_OF_RANGE},
      {"four vertices", {4, good, nullptr}, {}, 0, SKP_E_NOT_A_TRIANGLE},
      {"two vertices", {2, good, nullptr}, {}, 0, SKP_E_NOT_A_TRIANGLE},
      {"a further loop", {3, good, nullptr}, {nullptr, nullptr, nullptr, inner, 1}, 0, SKP_E_NOT_A_TRIANGLE},
      {"no indices", {3, nullptr, nullptr}, {}, 0, SKP_E_INVALID_ARGUMENT},
      {"a flag above 1", {3, good, &badFlags}, {}, 0, SKP_E_INVALID_ARGUMENT},
      {"a back material",
       {3, good, nullptr},
       {nullptr, nullptr, &ownFront, nullptr, 0},
       0,
       SKP_E_INVALID_ARGUMENT},
      {"another model's material",
       {3, good, nullptr},
       {nullptr, &foreignFront, nullptr, nullptr, 0},
       0,
       SKP_E_FOREIGN_OBJECT},
      {"an option", {3, good, nullptr}, {}, 1, SKP_E_INVALID_ARGUMENT},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.name);
    FaceLoop loop = c.loop;
    // The valid face comes first, so a library that stored faces while checking them would leave
    // it behind and fail the check of the saved model below.
    FaceDescriptor faces[2] = {{}, c.face};
    faces[0].outerLoop = new FaceLoop{3, good, nullptr};
    // The table rows leave outerLoop null; it is set here to a copy of the row's loop.
    faces[1].outerLoop = &loop;
    EXPECT_EQ(entities_->addFaces(kPoints, 3, faces, 2, c.options), c.result);
    delete faces[0].outerLoop;
  }
  // Has no outer loop at all, unlike every row of the table.
  FaceDescriptor none{};
  EXPECT_EQ(entities_->addFaces(kPoints, 3, &none, 1, 0), SKP_E_INVALID_ARGUMENT);
  EXPECT_EQ(entities_->addFaces(kPoints, -1, nullptr, 0, 0), SKP_E_INVALID_ARGUMENT);
  EXPECT_EQ(entities_->addFaces(nullptr, 3, nullptr, 0, 0), SKP_E_INVALID_ARGUMENT);
  // One look at the end covers all the refused calls above, since they share this container.
  EXPECT_TRUE(saved().entities.faces.empty());
  foreign.reset();
}

TEST_F(skpContractTest, SavesFacesGroupsAndMaterialsAsTheyWereGiven) {
  SmartPtr<ISketchUpMaterial> red = material(L"paint");
  // Same name on purpose: the library has to keep the two apart as "paint" and "paint#1".
  SmartPtr<ISketchUpMaterial> blue = material(L"paint");
  ASSERT_EQ(red->setColor(255, 0, 0, 0), SKP_OK);
  ASSERT_EQ(blue->setColor(0, 0, 255, 10), SKP_OK);
  // Refused as a whole, so the transparency of 10 set before must still be there in the saved
  // file.
  EXPECT_EQ(blue->setColor(0, 0, 256, 0), SKP_E_INVALID_ARGUMENT);
  SmartPtr<ISketchUpGroup> group;
  ASSERT_EQ(entities_->addGroup(group), SKP_OK);
  ASSERT_EQ(group->setName(L"gr\u00FCn"), SKP_OK);
  SmartPtr<ISketchUpEntityContainer> inside;
  ASSERT_EQ(group->getEntities(inside), SKP_OK);
  // Starts with point 2, so the first saved vertex must be (0, 1, 0); this shows that the order of
  // the indices is kept.
  uint32_t indices[3] = {2, 0, 1};
  EdgeDescriptorVector edges(3);
  // Only edge 0 is set, so edge 2 must come back with default values.
  edges[0] = EdgeDescriptor{1, 1, 0, 9};
  FaceLoop loop{3, indices, &edges};
  MaterialDescriptor front{blue};
  FaceDescriptor face{&loop, &front, nullptr, nullptr, 0};
  ASSERT_EQ(inside->addFaces(kPoints, 3, &face, 1, 0), SKP_OK);
  // The descriptors can be changed and reused because addFaces has copied their values into the
  // model.
  face.frontMaterial = nullptr;
  loop.edges = nullptr;
  ASSERT_EQ(entities_->addFaces(kPoints, 3, &face, 1, 0), SKP_OK);

  const skptext::modelS model = saved();
  EXPECT_EQ(model.version, skpFileVersion);
  ASSERT_EQ(model.materials.size(), 2u);
  EXPECT_EQ(model.materials[0]->name, "paint");
  EXPECT_EQ(model.materials[1]->name, "paint#1");
  EXPECT_EQ(model.materials[1]->transparency, 10);
  ASSERT_EQ(model.entities.faces.size(), 1u);
  EXPECT_EQ(model.entities.faces[0].front, "");
  EXPECT_EQ(model.entities.faces[0].edges[0], skptext::edgeS());
  ASSERT_EQ(model.entities.groups.size(), 1u);
  const skptext::groupS& saved = *model.entities.groups[0];
  EXPECT_EQ(saved.name, "gr\xC3\xBCn");
  ASSERT_EQ(saved.entities.faces.size(), 1u);
  EXPECT_EQ(saved.entities.faces[0].front, "paint#1");
  EXPECT_EQ(saved.entities.faces[0].vertices[0], (skptext::vertexS{0, 1, 0}));
  EXPECT_EQ(saved.entities.faces[0].edges[0], (skptext::edgeS{1, 1, 0, 9}));
  EXPECT_EQ(saved.entities.faces[0].edges[2], skptext::edgeS());
}

TEST_F(skpContractTest, SaveTakesTheKnownVersionIntoAnExistingFolder) {
  EXPECT_EQ(document_->saveAs(L"/nonexistent/folder/out.skp", -1), SKP_E_WRITE_FAILED);
  const std::string path = testing::TempDir() + "/skp_version.skp";
  const std::wstring wide(path.begin(), path.end());
  // 5 is neither -1 nor skpFileVersion, so it is refused before a file is opened.
  EXPECT_EQ(document_->saveAs(wide.c_str(), 5), SKP_E_INVALID_ARGUMENT);
  EXPECT_EQ(document_->saveAs(wide.c_str(), skpFileVersion), SKP_OK);
  EXPECT_EQ(document_->saveAs(nullptr, -1), SKP_E_INVALID_ARGUMENT);
  EXPECT_EQ(document_->saveAs(L"", -1), SKP_E_INVALID_ARGUMENT);
}

TEST_F(skpContractTest, GroupsNestAtMostTheMaximumDepth) {
  SmartPtr<ISketchUpEntityContainer> container = entities_;
  for (int32_t depth = 1; depth <= skpMaxGroupDepth; ++depth) {
    SmartPtr<ISketchUpGroup> group;
    ASSERT_EQ(container->addGroup(group), SKP_OK) << depth;
    // Replaces container with the inside of the new group, so each pass goes one level deeper and
    // the loop ends at the maximum depth.
    ASSERT_EQ(group->getEntities(container), SKP_OK);
  }
  SmartPtr<ISketchUpGroup> tooDeep;
  EXPECT_EQ(container->addGroup(tooDeep), SKP_E_TOO_DEEP);
  EXPECT_FALSE(tooDeep);
  container.reset();
  // What the library holds, the reader takes.
  (void)saved();
}

TEST_F(skpContractTest, ControlTableFailsNamedCallsAndJournalsEveryCall) {
  // Drops the four lines that SetUp left, so that the counting of calls starts again at 1.
  library().control->clearJournal();
  library().control->failOperation("ISketchUpModel::getMaterials");
  SmartPtr<ISketchUpMaterials> materials;
  EXPECT_EQ(model_->getMaterials(materials), SKP_E_INJECTED);
  EXPECT_FALSE(materials);
  library().control->clearFailures();
  // Failed calls count too: getMaterials was call 1, so the first addGroup below is call 2.
  library().control->failCall(2);
  SmartPtr<ISketchUpGroup> first, second;
  EXPECT_EQ(entities_->addGroup(first), SKP_E_INJECTED);
  EXPECT_EQ(entities_->addGroup(second), SKP_OK);
  EXPECT_FALSE(first);
  EXPECT_TRUE(second);
  EXPECT_EQ(second->setName(L"a \"b\" \\"), SKP_OK);
  EXPECT_EQ(second->setName(nullptr), SKP_E_INVALID_ARGUMENT);
  library().control->failOperation("GetSkpApplication");
  // The export returns no result code, so the failure shows as an empty pointer.
  EXPECT_FALSE(library().application());
  // In these lines -100 is SKP_E_INJECTED and -1 is SKP_E_INVALID_ARGUMENT; only the injected
  // failures carry the suffix.
  EXPECT_EQ(journal(), (std::vector<std::string>{
                           "ISketchUpModel::getMaterials() = -100 injected",
                           "ISketchUpEntityContainer::addGroup() = -100 injected",
                           "ISketchUpEntityContainer::addGroup() = 0",
                           "ISketchUpGroup::setName(\"a \\\"b\\\" \\\\\") = 0",
                           "ISketchUpGroup::setName(null) = -1",
                           "GetSkpApplication() = -100 injected",
                       }));
  // Eight bytes hold seven characters and the closing NUL, so the line is cut to "ISketch" and the
  // call still succeeds.
  char small[8];
  ASSERT_TRUE(library().control->journalLine(0, small, sizeof small));
  EXPECT_STREQ(small, "ISketch");
  EXPECT_FALSE(library().control->journalLine(99, small, sizeof small));
}

}  // namespace
