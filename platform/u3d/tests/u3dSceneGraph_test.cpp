// A scene built through the SDK's calls alone, as the exporter sets it up, checked against the
// canonical text of its scene graph.
#include <fstream>
#include <iterator>

#include "u3d/IFXCoreServices.h"
#include "u3d/IFXIdentifiers.h"
#include "u3d/IFXModifier.h"
#include "u3d/IFXNode.h"
#include "u3d/IFXResources.h"
#include "u3d/IFXSceneGraph.h"
#include "u3dTestReader.h"
#include "u3dTestSupport.h"

namespace {

using u3dtest::sdkFolderC;

// A path that can't be opened gives an empty string, not an error: the stream iterator of a failed
// stream equals the end iterator at once. A missing expected text therefore shows up in the tests
// as a mismatch against an empty string. Binary mode keeps line ends as they are on disk.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets only elements 12 to 14, where this matrix layout holds the offset: translation(10, 20, 30)
// gives m[12] = 10, m[13] = 20, m[14] = 30. The other elements stay as the default constructor
// leaves them, the same matrix that camera() passes as identity.
IFXMatrix4x4 translation(F32 x, F32 y, F32 z) {
  IFXMatrix4x4 m;
  m.m[12] = x;
  m.m[13] = y;
  m.m[14] = z;
  return m;
}

// The scene of one export with two parts: camera, light, two model nodes with their model
// resource entries, a material each and a CLOD modifier each. Every call must succeed.
class sceneBuilderC {
 public:
  // Keeps a reference and doesn't own the SDK, so the SDK object has to outlive the builder.
  explicit sceneBuilderC(const sdkFolderC& sdk) : sdk_(sdk) {}
  // Gives back the references that build() collected. The services were obtained first and go
  // last.
  ~sceneBuilderC() {
    IFXRELEASE(nodes_);
    IFXRELEASE(world_);
    IFXRELEASE(scene_);
    IFXRELEASE(services_);
  }

  // The order matters: the services are initialized before the scene graph is asked for, and
  // camera() comes before light() and model() because it fills nodes_ and world_, which both of
  // them use. Call it once per builder, since the members are overwritten without a release.
  void build() {
    ok(sdk_.create(CID_IFXCoreServices, IID_IFXCoreServices, &services_));
    ok(services_->Initialize(IFXPROFILE_BASE));
    ok(services_->GetSceneGraph(IID_IFXSceneGraph, reinterpret_cast<void**>(&scene_)));
    camera();
    light();
    model(L"Bolt 0", L"Bolt Resource 1", L"Material00", translation(10, 20, 30));
    model(L"Nut 1", L"Nut Resource 2", L"Material10", translation(-1.5f, 0, 0.25f));
    ok(scene_->Mark());
  }
  IFXCoreServices* services() const { return services_; }

 private:
  // Records a failure without stopping the build, so when several calls fail, the first one
  // reported is the one to look at.
  void ok(IFXRESULT result) { EXPECT_EQ(result, IFX_OK); }

  // Also fetches the node palette and the world node for the steps that follow.
  void camera() {
    IFXView* view = nullptr;
    ok(sdk_.create(CID_IFXView, IID_IFXView, &view));
    ok(view->SetSceneGraph(scene_));
    ok(scene_->GetPalette(IFXSceneGraph::NODE, &nodes_));
    // Entry 0 of the node palette is the world node, the parent of every node built here. The
    // reference stays in world_ until the destructor.
    ok(nodes_->GetResourcePtr(0, IID_IFXNode, reinterpret_cast<void**>(&world_)));
    ok(view->AddParent(world_));
    U32 viewId = 0;
    // Adding a name yields an id, and a second call puts the object under it. The other palettes
    // are filled in the same two steps.
    ok(nodes_->Add(L"Camera1", &viewId));
    ok(nodes_->SetResourcePtr(viewId, view));
    IFXMatrix4x4 identity;
    ok(world_->SetMatrix(0, &identity));
    IFXViewResource* resource = nullptr;
    ok(sdk_.create(CID_IFXViewResource, IID_IFXViewResource, &resource));
    ok(resource->SetSceneGraph(scene_));
    IFXPalette* views = nullptr;
    ok(scene_->GetPalette(IFXSceneGraph::VIEW, &views));
    U32 resourceId = 0;
    ok(views->Add(L"CameraResource1", &resourceId));
    // The node refers to its resource by palette id, not by pointer, so the link can be made
    // before the entry holds its object.
    ok(view->SetViewResourceID(resourceId));
    ok(views->SetResourcePtr(resourceId, resource));
    ok(resource->SetRootNode(0, 0));
    ok(view->SetViewport(IFXF32Rect{0, 0, 200, 200}));
    ok(view->SetProjection(34.515877f));
    ok(view->SetAttributes(0));
    // The builder keeps no pointer to the view or its resource; from here on they live by the
    // references the scene holds.
    IFXRELEASE(views);
    IFXRELEASE(resource);
    IFXRELEASE(view);
  }

  void light() {
    IFXLight* node = nullptr;
    ok(sdk_.create(CID_IFXLight, IID_IFXLight, &node));
    ok(node->SetSceneGraph(scene_));
    ok(node->AddParent(world_));
    U32 nodeId = 0;
    ok(nodes_->Add(L"PointLight1", &nodeId));
    ok(nodes_->SetResourcePtr(nodeId, node));
    const IFXMatrix4x4 place = translation(31.295425f, -134.06844f, 19.701351f);
    ok(node->SetMatrix(0, &place));
    IFXLightResource* resource = nullptr;
    ok(sdk_.create(CID_IFXLightResource, IID_IFXLightResource, &resource));
    ok(resource->SetSceneGraph(scene_));
    // The type is directional although the node's name says point light. The name is only a label,
    // and both go into the scene as given.
    ok(resource->SetType(IFXLightResource::DIRECTIONAL));
    const F32 attenuation[3] = {0, 0, 0};
    ok(resource->SetAttenuation(attenuation));
    ok(resource->SetColor(IFXVector4{1, 1, 1, 1}));
    ok(resource->SetIntensity(1));
    IFXPalette* lights = nullptr;
    ok(scene_->GetPalette(IFXSceneGraph::LIGHT, &lights));
    U32 resourceId = 0;
    ok(lights->Add(L"LightResource1", &resourceId));
    ok(lights->SetResourcePtr(resourceId, resource));
    ok(node->SetLightResourceID(resourceId));
    IFXRELEASE(lights);
    IFXRELEASE(resource);
    IFXRELEASE(node);
  }

  void model(const IFXCHAR* name, const IFXCHAR* resourceName, const IFXCHAR* materialName,
             const IFXMatrix4x4& place) {
    IFXModel* node = nullptr;
    ok(sdk_.create(CID_IFXModel, IID_IFXModel, &node));
    ok(node->SetSceneGraph(scene_));
    ok(node->AddParent(world_));
    U32 nodeId = 0;
    ok(nodes_->Add(name, &nodeId));
    ok(nodes_->SetResourcePtr(nodeId, node));
    ok(node->SetMatrix(0, &place));

    IFXPalette* generators = nullptr;
    ok(scene_->GetPalette(IFXSceneGraph::GENERATOR, &generators));
    U32 resourceId = 0;
    // Only the name is entered and no generator object is put there; the node needs just the id.
    ok(generators->Add(resourceName, &resourceId));
    ok(node->SetResourceIndex(resourceId));

    IFXPalette* materials = nullptr;
    ok(scene_->GetPalette(IFXSceneGraph::MATERIAL, &materials));
    IFXMaterialResource* material = nullptr;
    ok(sdk_.create(CID_IFXMaterialResource, IID_IFXMaterialResource, &material));
    ok(material->SetSceneGraph(scene_));
    material->SetQualityFactorX(250);
    U32 materialId = 0;
    ok(materials->Add(materialName, &materialId));
    // The material is only placed in its palette. Nothing in this method ties it to the node.
    ok(materials->SetResourcePtr(materialId, material));
    ok(material->SetAmbient(IFXVector4{1, 1, 1, 1}));
    ok(material->SetDiffuse(IFXVector4{0.2f, 1, 1, 1}));
    ok(material->SetSpecular(IFXVector4{1, 1, 1, 1}));
    ok(material->SetEmission(IFXVector4{0.5f, 0.5f, 0.5f, 1}));
    ok(material->SetOpacity(1));
    ok(material->SetReflectivity(0.5f));

    IFXModifierChain* chain = nullptr;
    ok(node->GetModifierChain(&chain));
    IFXCLODModifier* clod = nullptr;
    ok(sdk_.create(CID_IFXCLODModifier, IID_IFXCLODModifier, &clod));
    ok(clod->SetSceneGraph(scene_));
    ok(clod->SetLevelOfDetail(1));
    ok(clod->SetScreenSpaceControl(0));
    // The modifier goes to the end of the chain that belongs to this node. The local reference is
    // released right after, so the chain has to hold its own.
    ok(chain->AddModifier(*clod, IFXModifierChain::END, 1));
    IFXRELEASE(clod);
    IFXRELEASE(chain);
    IFXRELEASE(material);
    IFXRELEASE(materials);
    IFXRELEASE(generators);
    IFXRELEASE(node);
  }

  const sdkFolderC& sdk_;
  IFXCoreServices* services_ = nullptr;
  IFXSceneGraph* scene_ = nullptr;
  // Filled by camera(), null before that.
  IFXPalette* nodes_ = nullptr;
  IFXNode* world_ = nullptr;
};

TEST(u3dSceneGraph, TheExportersSceneBuiltThroughTheSdkDumpsAsTheExpectedText) {
  sdkFolderC sdk("scene");
  ASSERT_EQ(sdk.initialize(), IFX_OK);
  {
    // The inner block destroys the builder before the component count is checked and the SDK is
    // shut down; references still held would be counted as live.
    sceneBuilderC builder(sdk);
    builder.build();
    EXPECT_EQ(sdk.dump(builder.services()), readFile(U3D_TEST_DATA "/scene.dump"));
  }
  EXPECT_EQ(sdk.control()->liveComponents(), 0) << "every component is gone with the scene's last reference";
  EXPECT_EQ(sdk.uninitialize(), IFX_OK);
  EXPECT_FALSE(sdk.coreLoaded());
}

TEST(u3dSceneGraph, TheExportersSceneWrittenThroughTheWriteManagerReadsBackAsTheExpectedBlocks) {
  sdkFolderC sdk("scenefile");
  ASSERT_EQ(sdk.initialize(), IFX_OK);
  const std::string path = std::string(QUIL_TEST_BIN_DIR) + "/scene.u3d";
  {
    sceneBuilderC builder(sdk);
    builder.build();
    ASSERT_EQ(u3dtest::saveScene(sdk, builder.services(), path), IFX_OK);
  }
  // Read after the scene is gone, so the checks rest on the file alone. The two sizes in the
  // header must agree with what the reader counted itself.
  const u3dread::fileT file = u3dread::readFile(path);
  EXPECT_EQ(file.header.declarationSize, file.declarationBytes);
  EXPECT_EQ(file.header.fileSize, file.size);
  EXPECT_EQ(u3dread::describe(file), readFile(U3D_TEST_DATA "/scene.u3d.txt"));
  EXPECT_EQ(sdk.control()->liveComponents(), 0);
  EXPECT_EQ(sdk.uninitialize(), IFX_OK);
}

}  // namespace
