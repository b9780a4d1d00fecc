// The write manager and the file write buffer: their results when a call breaks their contract,
// and what they write of a scene, read back with the test reader.
#include <sys/stat.h>

#include <filesystem>

#include "u3d/IFXCoreServices.h"
#include "u3d/IFXIdentifiers.h"
#include "u3d/IFXNode.h"
#include "u3d/IFXResources.h"
#include "u3d/IFXSceneGraph.h"
#include "u3d/IFXWriteManager.h"
#include "u3dTestReader.h"
#include "u3dTestSupport.h"

namespace {

using u3dtest::sceneS;
using u3dtest::sdkFolderC;

// The table runs top to bottom on one manager and one buffer, so each call finds the state left by
// the calls before it: the same Write answers IFX_E_NOT_INITIALIZED in the first case and IFX_OK
// near the end. Moving a case changes what it tests.
TEST(u3dWrite, EachBrokenCallOfTheWriteManagerAndTheFileBufferAnswersItsResult) {
  sdkFolderC sdk("write-contract");
  ASSERT_EQ(sdk.initialize(), IFX_OK);
  const std::string folder = u3dtest::testPath("folder");
  const std::string fifo = u3dtest::testPath("fifo");
  std::filesystem::create_directories(folder);
  // mkfifo fails when the path exists, so a FIFO left by an interrupted run is removed first.
  std::filesystem::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  {
    // The scene lives in this inner block so that it is gone before the live components are
    // counted below.
    sceneS scene(sdk);
    IFXWriteManager* manager = nullptr;
    IFXWriteBuffer* buffer = nullptr;
    IFXFile* file = nullptr;
    ASSERT_EQ(sdk.create(CID_IFXWriteManager, IID_IFXWriteManager, &manager), IFX_OK);
    ASSERT_EQ(sdk.create(CID_IFXFileWriteBuffer, IID_IFXWriteBuffer, &buffer), IFX_OK);
    // The file is a second interface of the buffer's own object: opening it is what lets the
    // buffer take bytes. The query adds a reference, so both pointers are released at the end.
    ASSERT_EQ(buffer->QueryInterface(IID_IFXFile, reinterpret_cast<void**>(&file)), IFX_OK);
    const U8 byte = 0;
    const std::wstring missing =
        std::filesystem::path(u3dtest::testPath("no-such-folder/scene.u3d")).wstring();
    const std::wstring good = std::filesystem::path(u3dtest::testPath("contract.u3d")).wstring();
    struct caseS {
      const char* what;
      std::function<IFXRESULT()> call;
      IFXRESULT expected;
    };
    // Only one thing is wrong in each failing case. The unsupported options, for instance, are
    // tried once the manager is initialised and the file is open, so that neither of those can be
    // the cause of the refusal.
    const caseS cases[] = {
        {"write before the initialisation", [&] { return manager->Write(buffer, IFXEXPORT_EVERYTHING); },
         IFX_E_NOT_INITIALIZED},
        {"initialise with null", [&] { return manager->Initialize(nullptr); }, IFX_E_INVALID_POINTER},
        {"initialise", [&] { return manager->Initialize(scene.services); }, IFX_OK},
        {"initialise again", [&] { return manager->Initialize(scene.services); }, IFX_E_ALREADY_INITIALIZED},
        {"write into null", [&] { return manager->Write(nullptr, IFXEXPORT_EVERYTHING); },
         IFX_E_INVALID_POINTER},
        {"buffer write before the file is open", [&] { return buffer->Write(&byte, 1); },
         IFX_E_NOT_INITIALIZED},
        {"close before open", [&] { return file->Close(); }, IFX_E_NOT_INITIALIZED},
        {"open in a missing folder", [&] { return file->Open(missing.c_str()); }, IFX_E_CANNOT_OPEN_FILE},
        {"open a folder", [&] { return file->Open(std::filesystem::path(folder).wstring().c_str()); },
         IFX_E_CANNOT_OPEN_FILE},
        {"open a FIFO without a reader",
         [&] { return file->Open(std::filesystem::path(fifo).wstring().c_str()); }, IFX_E_CANNOT_OPEN_FILE},
        {"open the empty path", [&] { return file->Open(L""); }, IFX_E_CANNOT_OPEN_FILE},
        {"open", [&] { return file->Open(good.c_str()); }, IFX_OK},
        {"open again", [&] { return file->Open(good.c_str()); }, IFX_E_ALREADY_INITIALIZED},
        {"write with options other than everything", [&] { return manager->Write(buffer, 0x1); },
         IFX_E_UNSUPPORTED},
        {"write", [&] { return manager->Write(buffer, IFXEXPORT_EVERYTHING); }, IFX_OK},
        {"close", [&] { return file->Close(); }, IFX_OK},
        {"close again", [&] { return file->Close(); }, IFX_E_NOT_INITIALIZED},
    };
    // EXPECT lets the remaining cases run after a failure, but they build on each other, so the
    // first message reported is the one to trust.
    for (const caseS& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
    IFXRELEASE(file);
    IFXRELEASE(buffer);
    IFXRELEASE(manager);
    // Read back only after the successful close in the table and the releases, when the file is
    // complete.
    EXPECT_NO_THROW(u3dread::readFile(u3dtest::testPath("contract.u3d")))
        << "a scene of nothing marked is a header alone";
  }
  std::filesystem::remove(fifo);
  EXPECT_EQ(sdk.control()->liveComponents(), 0);
  EXPECT_EQ(sdk.uninitialize(), IFX_OK);
}

// Builds one palette entry for each reason to be written or left out: two marked models, an entry
// without an object and a model added after the mark. The second part shows that a parent that
// cannot be named fails the whole write.
TEST(u3dWrite, OnlyMarkedEntriesWithObjectsAreWrittenWithTheirParentsByName) {
  sdkFolderC sdk("write-marked");
  ASSERT_EQ(sdk.initialize(), IFX_OK);
  {
    sceneS scene(sdk);
    IFXNode* group = scene.node<IFXNode>(CID_IFXModel, IID_IFXModel, L"Group 0", scene.world);
    IFXNode* child = scene.node<IFXNode>(CID_IFXModel, IID_IFXModel, L"Child 1", group);
    IFXMatrix4x4 second;
    // The 5 is a value to recognise: finding it at element 12 of the second parent below shows
    // that each matrix stays with its own parent.
    second.m[12] = 5;
    // The group given at creation is parent 0, so the world becomes parent 1. It has to be added
    // before SetMatrix can address index 1.
    ASSERT_EQ(child->AddParent(scene.world), IFX_OK);
    ASSERT_EQ(child->SetMatrix(1, &second), IFX_OK);
    U32 free = 0;
    // Added before the mark, so only the missing object can keep this entry out of the file.
    ASSERT_EQ(scene.nodes->Add(L"Without object", &free), IFX_OK);
    ASSERT_EQ(scene.graph->Mark(), IFX_OK);
    // This model has an object and a parent; it lacks nothing but the mark.
    IFXNode* late = scene.node<IFXNode>(CID_IFXModel, IID_IFXModel, L"Added after the mark", scene.world);
    const u3dread::fileT file = scene.written("marked.u3d");
    // Two blocks remain, the group and its child. The count is asserted because the loop and the
    // lines after it index both.
    ASSERT_EQ(file.blocks.size(), 2u) << u3dread::describe(file);
    const char* names[] = {"Group 0", "Child 1"};
    for (size_t n = 0; n < 2; ++n) {
      const u3dread::chainT chain = u3dread::readChain(file.blocks[n]);
      EXPECT_EQ(chain.name, names[n]);
      ASSERT_EQ(chain.blocks.size(), 1u);
      EXPECT_EQ(u3dread::readNode(chain.blocks[0]).name, names[n]);
    }
    const u3dread::nodeT childNode = u3dread::readNode(u3dread::readChain(file.blocks[1]).blocks[0]);
    ASSERT_EQ(childNode.parents.size(), 2u);
    EXPECT_EQ(childNode.parents[0].name, "Group 0");
    // The world as a parent reads back as an empty name.
    EXPECT_EQ(childNode.parents[1].name, "");
    EXPECT_EQ(childNode.parents[1].matrix[12], 5.0f);
    EXPECT_EQ(childNode.resource, "")
        << "a model node without resource names the generator palette's entry 0";
    EXPECT_EQ(childNode.visibility, 3u);

    // A parent in no entry of the node palette cannot be named in the file.
    IFXNode* orphan = scene.node<IFXNode>(CID_IFXModel, IID_IFXModel, nullptr, nullptr);
    IFXNode* below = scene.node<IFXNode>(CID_IFXModel, IID_IFXModel, L"Below the orphan", orphan);
    // Marks again so that the nodes added since the first mark are taken into the write; otherwise
    // the orphan's child would be skipped and its parent never looked up.
    ASSERT_EQ(scene.graph->Mark(), IFX_OK);
    scene.written("orphan.u3d", IFX_E_INVALID_RANGE);
    // The test holds a reference to each node it made. One left unreleased would show up in the
    // component count below.
    for (IFXNode* node : {group, child, late, orphan, below}) node->Release();
  }
  EXPECT_EQ(sdk.control()->liveComponents(), 0);
  EXPECT_EQ(sdk.uninitialize(), IFX_OK);
}

// Each case makes a fresh scene with its own profile on the same SDK, writes a single view and
// compares the header and the view's node with the row.
TEST(u3dWrite, TheProfileDecidesTheHeaderAndAViewWritesItsProjection) {
  sdkFolderC sdk("write-profile");
  ASSERT_EQ(sdk.initialize(), IFX_OK);
  // The field written is the result expected of the write. The two sizes after it are read only
  // when that is IFX_OK, so the refused row leaves them 0.
  struct caseS {
    U32 profile;
    U32 viewAttributes;
    IFXRESULT written;
    size_t headerData;
    size_t projectionValues;
  };
  const caseS cases[] = {
      {IFXPROFILE_BASE, 0, IFX_OK, 24, 1},
      {IFXPROFILE_NOCOMPRESSION | IFXPROFILE_UNITSSCALE, IFXView::ORTHOGRAPHIC | IFXView::VIEWPORT_PERCENT,
       IFX_OK, 32, 1},
      {IFXPROFILE_BASE, IFXView::ONE_POINT, IFX_E_UNSUPPORTED, 0, 0},
  };
  for (const caseS& c : cases) {
    sceneS scene(sdk, c.profile);
    IFXView* view = scene.node<IFXView>(CID_IFXView, IID_IFXView, L"Camera1", scene.world);
    ASSERT_EQ(view->SetAttributes(c.viewAttributes), IFX_OK);
    ASSERT_EQ(view->SetProjection(20), IFX_OK);
    ASSERT_EQ(scene.graph->Mark(), IFX_OK);
    const u3dread::fileT file = scene.written("profile.u3d", c.written);
    if (c.written == IFX_OK) {
      EXPECT_EQ(file.header.profile, c.profile);
      EXPECT_EQ(file.headerDataSize, c.headerData);
      // The units are present just when the header data has 32 bytes instead of 24, which is the
      // row with IFXPROFILE_UNITSSCALE.
      EXPECT_EQ(file.header.units.has_value(), c.headerData == 32);
      EXPECT_EQ(file.header.encoding, 106u);
      // The declared size has to match the size of the whole file, so a header that was not
      // brought up to date after the blocks were written fails here.
      EXPECT_EQ(file.header.declarationSize, file.size);
      ASSERT_EQ(file.blocks.size(), 1u);
      const u3dread::nodeT node = u3dread::readNode(u3dread::readChain(file.blocks[0]).blocks[0]);
      EXPECT_EQ(node.viewAttributes, c.viewAttributes);
      // Compares count and value together: one value of 20 in both accepted rows, whether or not
      // the view is orthographic.
      EXPECT_EQ(node.projection, std::vector<float>(c.projectionValues, 20.0f));
    }
    IFXRELEASE(view);
  }
  EXPECT_EQ(sdk.control()->liveComponents(), 0);
  EXPECT_EQ(sdk.uninitialize(), IFX_OK);
}

}  // namespace
