// The SDK's contract as a caller meets it: results of the calls that break it, warnings, the
// start and release of the core library, and failures injected through the control table.
#include <cstring>
#include <functional>

#include "u3d/IFXCoreServices.h"
#include "u3d/IFXIdentifiers.h"
#include "u3d/IFXModifier.h"
#include "u3d/IFXNode.h"
#include "u3d/IFXResources.h"
#include "u3d/IFXSceneGraph.h"
#include "u3dTestSupport.h"

namespace {

using u3dtest::coreE;
using u3dtest::sdkFolderC;

// Joins a label and a number to one line of an observation. Ids go through it too, cast to
// IFXRESULT, so a whole case can be compared as a list of strings.
std::string said(const std::string& what, IFXRESULT result) { return what + " " + std::to_string(result); }

// Core services and scene graph of a started SDK, released at the end.
struct sceneS {
  // Without services the constructor stops early and graph stays null; the EXPECT has already
  // marked the test as failed, but the case still goes on.
  explicit sceneS(const sdkFolderC& sdk) {
    EXPECT_EQ(sdk.create(CID_IFXCoreServices, IID_IFXCoreServices, &services), IFX_OK);
    if (!services) return;
    EXPECT_EQ(services->Initialize(IFXPROFILE_BASE), IFX_OK);
    EXPECT_EQ(services->GetSceneGraph(IID_IFXSceneGraph, reinterpret_cast<void**>(&graph)), IFX_OK);
  }
  // The graph was obtained from the services, so it is released first. Both must be gone before
  // the SDK is released, or that release answers IFX_W_OBJECTS_ALIVE.
  ~sceneS() {
    IFXRELEASE(graph);
    IFXRELEASE(services);
  }
  // Hands the caller a reference of its own, which it must release before the scene ends. The
  // result is null when the call fails.
  IFXPalette* palette(IFXSceneGraph::EIFXPalette kind) {
    IFXPalette* p = nullptr;
    EXPECT_EQ(graph->GetPalette(kind, &p), IFX_OK);
    return p;
  }
  IFXCoreServices* services = nullptr;
  IFXSceneGraph* graph = nullptr;
};

// One row of the table: the state of the core library in the SDK folder, whether the loop starts
// the SDK, the calls to make, and the lines they must yield. The lists are compared whole, so
// their order and length count as well.
struct contractCaseS {
  const char* name;
  coreE core;
  bool start;  // started before the case, released after it
  // What the case observed, compared with expected.
  std::function<std::vector<std::string>(const sdkFolderC&)> run;
  std::vector<std::string> expected;
};

const std::string ok = std::to_string(IFX_OK);

TEST(u3dContract, EachBrokenOrRepeatedCallAnswersItsResult) {
  const contractCaseS cases[] = {
      {"duplicate name: the warning and the first id",
       coreE::present,
       true,
       [](const sdkFolderC& sdk) -> std::vector<std::string> {
         sceneS scene(sdk);
         IFXPalette* nodes = scene.palette(IFXSceneGraph::NODE);
         // The id starts at 9, so the 0 expected for the empty name can only come from the call.
         // Entry 0 already has the empty name, which is why adding it answers the same warning as
         // the second "Camera1".
         U32 first = 0, again = 0, world = 9;
         const IFXRESULT added = nodes->Add(L"Camera1", &first);
         const IFXRESULT repeated = nodes->Add(L"Camera1", &again);
         const IFXRESULT empty = nodes->Add(L"", &world);
         IFXRELEASE(nodes);
         return {said("add", added),        said("id", static_cast<IFXRESULT>(first)),
                 said("again", repeated),   said("id", static_cast<IFXRESULT>(again)),
                 said("empty name", empty), said("id", static_cast<IFXRESULT>(world))};
       },
       {said("add", IFX_OK), said("id", 1), said("again", IFX_W_ALREADY_EXISTS), said("id", 1),
        said("empty name", IFX_W_ALREADY_EXISTS), said("id", 0)}},
      {"unknown class identifier",
       coreE::present,
       true,
       [](const sdkFolderC& sdk) -> std::vector<std::string> {
         // The pointer starts out as its own address, which is not null. Reading null afterwards
         // shows that the failed call cleared it.
         void* object = &object;
         // An interface identifier stands where a class identifier belongs, so no component class
         // matches it.
         const IFXRESULT result = sdk.create(IID_IFXNode, IID_IFXNode, &object);
         return {said("create", result), object ? "object" : "null"};
       },
       {said("create", IFX_E_COMPONENT), "null"}},
      {"query for a missing interface, and the light resource answering the light node's",
       coreE::present,
       true,
       [](const sdkFolderC& sdk) -> std::vector<std::string> {
         IFXView* view = nullptr;
         IFXLightResource* light = nullptr;
         EXPECT_EQ(sdk.create(CID_IFXView, IID_IFXView, &view), IFX_OK);
         EXPECT_EQ(sdk.create(CID_IFXLightResource, IID_IFXLightResource, &light), IFX_OK);
         void* asLight = &asLight;
         // The view has no light interface, and the pointer must come back as null and not keep
         // its starting value.
         const IFXRESULT missing = view->QueryInterface(IID_IFXLight, &asLight);
         const std::string left = asLight ? "object" : "null";
         void* asLightNode = nullptr;
         const IFXRESULT shared = light->QueryInterface(IID_IFXLight, &asLightNode);
         // The light resource answers the light node's interface with the very same address, so
         // one object serves both.
         const bool same = asLightNode == static_cast<void*>(light);
         // The successful query added a reference to the same object. This call gives that one
         // back, and the next line gives back the one from create.
         light->Release();
         IFXRELEASE(light);
         IFXRELEASE(view);
         return {said("view as light", missing), left, said("light resource as light", shared),
                 same ? "same" : "other"};
       },
       {said("view as light", IFX_E_UNSUPPORTED), "null", said("light resource as light", IFX_OK), "same"}},
      {"GetResourcePtr of a free id",
       coreE::present,
       true,
       [](const sdkFolderC& sdk) -> std::vector<std::string> {
         sceneS scene(sdk);
         IFXPalette* generators = scene.palette(IFXSceneGraph::GENERATOR);
         U32 id = 0;
         // The entry gets a name and no object, so asking for its resource fails differently from
         // asking for an id outside the palette.
         EXPECT_EQ(generators->Add(L"Bolt Resource 1", &id), IFX_OK);
         void* object = &object;
         const IFXRESULT withoutObject = generators->GetResourcePtr(id, IID_IFXUnknown, &object);
         // With id 1 just added, id + 1 = 2 is the first id without an entry and answers a range
         // error. Entry 0 exists but holds no object here, so it answers like the entry that was
         // only named.
         const IFXRESULT beyond = generators->GetResourcePtr(id + 1, IID_IFXUnknown, &object);
         const IFXRESULT noDefault = generators->GetResourcePtr(0, IID_IFXUnknown, &object);
         IFXRELEASE(generators);
         return {said("added entry", withoutObject), said("beyond the entries", beyond),
                 said("entry 0", noDefault), object ? "object" : "null"};
       },
       {said("added entry", IFX_E_PALETTE_NULL_RESOURCE_POINTER),
        said("beyond the entries", IFX_E_INVALID_RANGE), said("entry 0", IFX_E_PALETTE_NULL_RESOURCE_POINTER),
        "null"}},
      {"injected failure by operation: the given result, journaled",
       coreE::present,
       true,
       [](const sdkFolderC& sdk) -> std::vector<std::string> {
         sceneS scene(sdk);
         IFXPalette* nodes = scene.palette(IFXSceneGraph::NODE);
         // Building the scene makes journaled calls of its own. Clearing them here makes the
         // refused Add entry 0 and the repeated one entry 1.
         sdk.control()->clearJournal();
         sdk.control()->failOperation("IFXPalette::Add", IFX_E_OUT_OF_MEMORY);
         U32 id = 7;
         const IFXRESULT result = nodes->Add(L"Camera1", &id);
         // The injected failure stays in force until it is cleared. The same Add then succeeds
         // with id 1, which shows that the refused call took no entry.
         sdk.control()->clearFailures();
         const IFXRESULT after = nodes->Add(L"Camera1", &id);
         IFXRELEASE(nodes);
         const std::vector<std::string> journal = sdk.journal();
         return {said("add", result), said("id", static_cast<IFXRESULT>(7)), journal.at(0),
                 said("cleared", after), journal.at(1)};
       },
       {said("add", IFX_E_OUT_OF_MEMORY), said("id", 7),
        "IFXPalette::Add(node, \"Camera1\") = " + std::to_string(IFX_E_OUT_OF_MEMORY) + " injected",
        said("cleared", IFX_OK), "IFXPalette::Add(node, \"Camera1\") = 0 id 1"}},
      {"injected failure of the n-th call",
       coreE::present,
       true,
       [](const sdkFolderC& sdk) -> std::vector<std::string> {
         sdk.control()->clearJournal();
         // The calls count from here: create is the first, Initialize the second and GetSceneGraph
         // the third, which gets the injected result. In the journal that is index 2.
         sdk.control()->failCall(3, IFX_E_UNDEFINED);
         IFXCoreServices* services = nullptr;
         IFXSceneGraph* graph = nullptr;
         const IFXRESULT created = sdk.create(CID_IFXCoreServices, IID_IFXCoreServices, &services);
         const IFXRESULT initialized = services->Initialize(IFXPROFILE_BASE);
         const IFXRESULT third = services->GetSceneGraph(IID_IFXSceneGraph, reinterpret_cast<void**>(&graph));
         // Cleared before the release, so that no later call of the case can meet the injected
         // failure.
         sdk.control()->clearFailures();
         IFXRELEASE(services);
         return {said("create", created), said("initialize", initialized), said("scene graph", third),
                 graph ? "object" : "null", sdk.journal().at(2)};
       },
       {said("create", IFX_OK), said("initialize", IFX_OK), said("scene graph", IFX_E_UNDEFINED), "null",
        "IFXCoreServices::GetSceneGraph(IID_IFXSceneGraph) = " + std::to_string(IFX_E_UNDEFINED) +
            " injected"}},
      {"missing IFXCore.so",
       coreE::missing,
       false,
       [](const sdkFolderC& sdk) -> std::vector<std::string> {
         void* object = &object;
         // This create runs before the start attempted in the next statement, although the list
         // names the start first.
         const IFXRESULT create = sdk.create(CID_IFXCoreServices, IID_IFXCoreServices, &object);
         return {said("start", sdk.initialize()), said("create", create),
                 said("release", sdk.uninitialize())};
       },
       {said("start", IFX_E_CANNOT_LOAD_LIBRARY), said("create", IFX_E_NOT_INITIALIZED),
        said("release", IFX_E_NOT_INITIALIZED)}},
      {"IFXCore.so without the entry points",
       coreE::withoutEntries,
       false,
       [](const sdkFolderC& sdk) -> std::vector<std::string> { return {said("start", sdk.initialize())}; },
       {said("start", IFX_E_CANNOT_FIND_ENTRY)}},
      {"start and release twice in a row, nested",
       coreE::present,
       false,
       [](const sdkFolderC& sdk) -> std::vector<std::string> {
         // The elements of a braced list are evaluated from left to right, so the two starts and
         // the release run in the order written.
         std::vector<std::string> seen{said("start", sdk.initialize()), said("start", sdk.initialize()),
                                       said("release", sdk.uninitialize())};
         // Two starts less one release leave one start open, so the core must still be loaded. The
         // next release closes it and unloads the core, and a third one finds nothing started.
         seen.push_back(sdk.coreLoaded() ? "loaded" : "unloaded");
         seen.push_back(said("release", sdk.uninitialize()));
         seen.push_back(sdk.coreLoaded() ? "loaded" : "unloaded");
         seen.push_back(said("release", sdk.uninitialize()));
         return seen;
       },
       {said("start", IFX_OK), said("start", IFX_W_ALREADY_INITIALIZED), said("release", IFX_OK), "loaded",
        said("release", IFX_OK), "unloaded", said("release", IFX_E_NOT_INITIALIZED)}},
      {"start and release twice in a row, one after the other",
       coreE::present,
       false,
       [](const sdkFolderC& sdk) -> std::vector<std::string> {
         // Each release here ends the only start, so the second start is a fresh one and answers
         // IFX_OK, not the warning of a nested start.
         return {said("start", sdk.initialize()), said("release", sdk.uninitialize()),
                 said("start", sdk.initialize()), said("release", sdk.uninitialize())};
       },
       {said("start", IFX_OK), said("release", IFX_OK), said("start", IFX_OK), said("release", IFX_OK)}},
      {"release with a component alive keeps the library",
       coreE::present,
       false,
       [](const sdkFolderC& sdk) -> std::vector<std::string> {
         EXPECT_EQ(sdk.initialize(), IFX_OK);
         IFXView* view = nullptr;
         EXPECT_EQ(sdk.create(CID_IFXView, IID_IFXView, &view), IFX_OK);
         // The release takes effect but warns: unloading now would take away the code that the
         // live view still needs for its own Release.
         std::vector<std::string> seen{said("release", sdk.uninitialize()),
                                       sdk.coreLoaded() ? "loaded" : "unloaded"};
         // Answers IFX_OK and not IFX_W_ALREADY_INITIALIZED, so the release above did end the
         // start even though the library stayed loaded.
         EXPECT_EQ(sdk.initialize(), IFX_OK);
         // With the view gone nothing holds the library any more, and the release that follows can
         // unload it.
         IFXRELEASE(view);
         seen.push_back(said("release", sdk.uninitialize()));
         seen.push_back(sdk.coreLoaded() ? "loaded" : "unloaded");
         return seen;
       },
       {said("release", IFX_W_OBJECTS_ALIVE), "loaded", said("release", IFX_OK), "unloaded"}},
      {"unloading the core that is started, then a new start",
       coreE::present,
       false,
       [](const sdkFolderC& sdk) -> std::vector<std::string> {
         std::vector<std::string> seen{said("start", sdk.initialize()), said("start", sdk.initialize())};
         // One unload drops both starts at once. The second unload therefore finds nothing held,
         // and a plain release answers IFX_E_NOT_INITIALIZED, as if the SDK had never been
         // started.
         seen.push_back(sdk.unloadCore() ? "held" : "not held");
         seen.push_back(sdk.coreLoaded() ? "loaded" : "unloaded");
         seen.push_back(sdk.unloadCore() ? "held" : "not held");
         seen.push_back(said("release", sdk.uninitialize()));
         // After the forced unload the count begins anew: this start is a first one again, and one
         // release is enough to unload.
         seen.push_back(said("start", sdk.initialize()));
         seen.push_back(said("release", sdk.uninitialize()));
         seen.push_back(sdk.coreLoaded() ? "loaded" : "unloaded");
         return seen;
       },
       {said("start", IFX_OK), said("start", IFX_W_ALREADY_INITIALIZED), "held", "unloaded", "not held",
        said("release", IFX_E_NOT_INITIALIZED), said("start", IFX_OK), said("release", IFX_OK), "unloaded"}},
      {"create before the start",
       coreE::present,
       false,
       [](const sdkFolderC& sdk) -> std::vector<std::string> {
         // The starting value is not null, so the null expected shows that create clears the
         // pointer even when no core is started.
         void* object = &object;
         return {said("create", sdk.create(CID_IFXView, IID_IFXView, &object)), object ? "object" : "null"};
       },
       {said("create", IFX_E_NOT_INITIALIZED), "null"}},
  };
  for (const contractCaseS& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets an SDK folder of its own, with the core library present, missing or without
    // its entry points. Starts, journal and injected failures of one case do not reach the next.
    sdkFolderC sdk("contract", c.core);
    if (c.start) {
      ASSERT_EQ(sdk.initialize(), IFX_OK);
    }
    EXPECT_EQ(c.run(sdk), c.expected);
    if (c.start) {
      // The count is taken while the SDK is still started. A reference leaked by the case shows up
      // here as a number, and again below as a warning in place of IFX_OK.
      EXPECT_EQ(sdk.control()->liveComponents(), 0);
      EXPECT_EQ(sdk.uninitialize(), IFX_OK);
    }
  }
}

// Creates one object of each class through IFXUnknown and drops it at once. The count of live
// components must go from 0 to 1 and back, so a class that keeps a reference to itself or creates
// a lasting helper component fails its round.
TEST(u3dContract, EveryComponentClassIsGoneWithItsLastReference) {
  sdkFolderC sdk("lifetime");
  ASSERT_EQ(sdk.initialize(), IFX_OK);
  const IFXCID* classes[] = {&CID_IFXCoreServices,  &CID_IFXView,
                             &CID_IFXViewResource,  &CID_IFXLight,
                             &CID_IFXLightResource, &CID_IFXModel,
                             &CID_IFXCLODModifier,  &CID_IFXMaterialResource,
                             &CID_IFXShaderList,    &CID_IFXShaderLitTexture,
                             &CID_IFXTextureObject, &CID_IFXShadingModifier};
  for (const IFXCID* id : classes) {
    IFXUnknown* object = nullptr;
    ASSERT_EQ(sdk.create(*id, IID_IFXUnknown, &object), IFX_OK);
    EXPECT_EQ(sdk.control()->liveComponents(), 1);
    // Release answers the references that remain, so 0 means the one from create was the only one.
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(sdk.control()->liveComponents(), 0);
  }
  EXPECT_EQ(sdk.uninitialize(), IFX_OK);
}

// A scene with a camera and a model node with its chain, for the refused calls below.
struct smallSceneS : sceneS {
  // The base class has built services and graph before this body runs. The steps then follow the
  // order the SDK asks for: the model gets its scene graph before it enters the palette, since
  // SetResourcePtr refuses a node without one.
  explicit smallSceneS(const sdkFolderC& sdk) : sceneS(sdk), sdk(sdk) {
    nodes = palette(IFXSceneGraph::NODE);
    // Entry 0 of the node palette is the world node, there from the start, and it becomes the
    // model's parent.
    EXPECT_EQ(nodes->GetResourcePtr(0, IID_IFXNode, reinterpret_cast<void**>(&world)), IFX_OK);
    EXPECT_EQ(sdk.create(CID_IFXModel, IID_IFXModel, &model), IFX_OK);
    EXPECT_EQ(model->SetSceneGraph(graph), IFX_OK);
    EXPECT_EQ(model->AddParent(world), IFX_OK);
    U32 id = 0;
    // This is the first name added, so its id is 1. The cases that set entry 1 rely on that.
    EXPECT_EQ(nodes->Add(L"Bolt 0", &id), IFX_OK);
    EXPECT_EQ(nodes->SetResourcePtr(id, model), IFX_OK);
    EXPECT_EQ(model->GetModifierChain(&chain), IFX_OK);
    EXPECT_EQ(sdk.create(CID_IFXCLODModifier, IID_IFXCLODModifier, &clod), IFX_OK);
    EXPECT_EQ(clod->SetSceneGraph(graph), IFX_OK);
    EXPECT_EQ(chain->AddModifier(*clod, IFXModifierChain::END, 1), IFX_OK);
  }
  // Runs before the destructor of sceneS, so the nodes, chain and modifier are let go while graph
  // and services are still held.
  ~smallSceneS() {
    IFXRELEASE(clod);
    IFXRELEASE(chain);
    IFXRELEASE(model);
    IFXRELEASE(world);
    IFXRELEASE(nodes);
  }
  // Only a reference: the SDK folder must outlive the scene, and the cases use it to create
  // further components.
  const sdkFolderC& sdk;
  IFXPalette* nodes = nullptr;
  IFXNode* world = nullptr;
  IFXModel* model = nullptr;
  IFXModifierChain* chain = nullptr;
  IFXCLODModifier* clod = nullptr;
};

// Each case makes one bad call on a fresh small scene. The scene's dump is taken before and after,
// so a call that answers the right failure but has already changed something is caught as well.
TEST(u3dContract, ARefusedCallAnswersItsFailureAndLeavesTheSceneAsItWas) {
  struct refusalS {
    const char* name;
    std::function<IFXRESULT(smallSceneS&)> call;
    IFXRESULT expected;
  };
  const refusalS cases[] = {
      {"a material in the node palette",
       [](smallSceneS& s) {
         IFXMaterialResource* material = nullptr;
         EXPECT_EQ(s.sdk.create(CID_IFXMaterialResource, IID_IFXMaterialResource, &material), IFX_OK);
         EXPECT_EQ(material->SetSceneGraph(s.graph), IFX_OK);
         U32 id = 0;
         // The entry has to exist for the call to get as far as the object's type. The added name
         // stays in the palette and is taken out of the dump later.
         EXPECT_EQ(s.nodes->Add(L"Material00", &id), IFX_OK);
         const IFXRESULT result = s.nodes->SetResourcePtr(id, material);
         IFXRELEASE(material);
         return result;
       },
       IFX_E_UNSUPPORTED},
      {"a node of another scene graph",
       [](smallSceneS& s) {
         // A second scene within the same SDK. It lives until the lambda returns, so the view,
         // released earlier, never outlives the graph it was given.
         sceneS other(s.sdk);
         IFXView* view = nullptr;
         EXPECT_EQ(s.sdk.create(CID_IFXView, IID_IFXView, &view), IFX_OK);
         EXPECT_EQ(view->SetSceneGraph(other.graph), IFX_OK);
         // Entry 1 already holds the model. If the refusal dropped it first, the two dumps would
         // differ.
         const IFXRESULT result = s.nodes->SetResourcePtr(1, view);
         IFXRELEASE(view);
         return result;
       },
       IFX_E_SCENE_MISMATCH},
      {"a node without scene graph",
       [](smallSceneS& s) {
         IFXView* view = nullptr;
         EXPECT_EQ(s.sdk.create(CID_IFXView, IID_IFXView, &view), IFX_OK);
         // The view was never given a scene graph, which is a different failure from having the
         // wrong one.
         const IFXRESULT result = s.nodes->SetResourcePtr(1, view);
         IFXRELEASE(view);
         return result;
       },
       IFX_E_NOT_INITIALIZED},
      {"another object for the world node's entry 0",
       [](smallSceneS& s) { return s.nodes->SetResourcePtr(0, s.model); }, IFX_E_INVALID_RANGE},
      {"one node in two entries",
       [](smallSceneS& s) {
         U32 id = 0;
         EXPECT_EQ(s.nodes->Add(L"Bolt again", &id), IFX_OK);
         // The model already sits in entry 1, and a node may stand in one entry only.
         return s.nodes->SetResourcePtr(id, s.model);
       },
       IFX_E_ALREADY_ATTACHED},
      {"the model node as a parent of the world node",
       [](smallSceneS& s) { return s.world->AddParent(s.model); }, IFX_E_INVALID_RANGE},
      {"a node as its own parent", [](smallSceneS& s) { return s.model->AddParent(s.model); },
       IFX_E_INVALID_RANGE},
      {"the matrix of an instance the node lacks",
       [](smallSceneS& s) {
         IFXMatrix4x4 m;
         // The model has one parent and so one instance, number 0. Index 1 is the first one it
         // lacks.
         return s.model->SetMatrix(1, &m);
       },
       IFX_E_INVALID_RANGE},
      {"a modifier twice",
       [](smallSceneS& s) { return s.chain->AddModifier(*s.clod, IFXModifierChain::END, 1); },
       IFX_E_ALREADY_ATTACHED},
      {"a modifier of another scene graph, validated",
       [](smallSceneS& s) {
         sceneS other(s.sdk);
         IFXCLODModifier* clod = nullptr;
         EXPECT_EQ(s.sdk.create(CID_IFXCLODModifier, IID_IFXCLODModifier, &clod), IFX_OK);
         EXPECT_EQ(clod->SetSceneGraph(other.graph), IFX_OK);
         // The modifier is sound in itself but belongs to the other scene's graph, while the chain
         // belongs to a node of this one.
         const IFXRESULT result = s.chain->AddModifier(*clod, IFXModifierChain::END, 1);
         IFXRELEASE(clod);
         return result;
       },
       IFX_E_SCENE_MISMATCH},
      {"a modifier at a position past the end",
       [](smallSceneS& s) {
         IFXCLODModifier* clod = nullptr;
         EXPECT_EQ(s.sdk.create(CID_IFXCLODModifier, IID_IFXCLODModifier, &clod), IFX_OK);
         // The modifier gets the right scene graph, so the position is the only thing left to
         // refuse.
         EXPECT_EQ(clod->SetSceneGraph(s.graph), IFX_OK);
         const IFXRESULT result = s.chain->AddModifier(*clod, 3, 1);
         IFXRELEASE(clod);
         return result;
       },
       IFX_E_INVALID_RANGE},
      {"a level of detail above 1", [](smallSceneS& s) { return s.clod->SetLevelOfDetail(1.5f); },
       IFX_E_INVALID_RANGE},
      {"a palette kind there is none of",
       [](smallSceneS& s) {
         IFXPalette* palette = nullptr;
         // The cast is needed to pass a number that names no palette.
         return s.graph->GetPalette(static_cast<IFXSceneGraph::EIFXPalette>(6), &palette);
       },
       IFX_E_INVALID_RANGE},
      {"a second Initialize", [](smallSceneS& s) { return s.services->Initialize(IFXPROFILE_BASE); },
       IFX_E_ALREADY_INITIALIZED},
  };
  for (const refusalS& c : cases) {
    SCOPED_TRACE(c.name);
    sdkFolderC sdk("refusal");
    ASSERT_EQ(sdk.initialize(), IFX_OK);
    {
      // The inner braces end the scene before the live components are counted and the SDK is
      // released.
      smallSceneS scene(sdk);
      const std::string before = sdk.dump(scene.services);
      const IFXRESULT result = c.call(scene);
      EXPECT_EQ(result, c.expected);
      std::string after = sdk.dump(scene.services);
      // A name added for the case is no part of the refusal.
      for (const char* added : {"  2 \"Material00\" empty\n", "  2 \"Bolt again\" empty\n"}) {
        // Erases the line of an added name with its line break. Ids 0 and 1 are the world node and
        // the model, so such a name has id 2. In cases that add nothing the text is not found and
        // the dump stays as it is.
        if (const size_t at = after.find(added); at != std::string::npos) after.erase(at, std::strlen(added));
      }
      EXPECT_EQ(after, before);
    }
    EXPECT_EQ(sdk.control()->liveComponents(), 0);
    EXPECT_EQ(sdk.uninitialize(), IFX_OK);
  }
}

// A palette with only its default entry ends at once, with the warning and id 0. With three names
// added, the walk must give them in the order they were added.
TEST(u3dContract, AWalkOverAPaletteGivesItsEntriesInOrderAndEndsOnId0) {
  sdkFolderC sdk("walk");
  ASSERT_EQ(sdk.initialize(), IFX_OK);
  {
    sceneS scene(sdk);
    IFXPalette* generators = scene.palette(IFXSceneGraph::GENERATOR);
    // Starts at 9, so the 0 checked below must have been written by First.
    U32 id = 9;
    EXPECT_EQ(generators->First(&id), IFX_W_END_OF_PALETTE) << "only the default entry";
    EXPECT_EQ(id, 0u);
    for (const IFXCHAR* name : {L"Bolt Resource 1", L"Nut Resource 2", L"Washer \u00E4 Resource 3"}) {
      EXPECT_EQ(generators->Add(name, &id), IFX_OK);
    }
    std::vector<std::wstring> walked;
    IFXRESULT result = generators->First(&id);
    // The end of the palette is a warning and not a failure, so the result alone would not stop
    // the loop. The id 0 does.
    while (IFXSUCCESS(result) && id != 0) {
      IFXString name;
      EXPECT_EQ(generators->GetName(id, &name), IFX_OK);
      walked.push_back(name.Text());
      result = generators->Next(&id);
    }
    // The last Next must end with the warning, which tells a finished walk from one broken off by
    // a failure.
    EXPECT_EQ(result, IFX_W_END_OF_PALETTE);
    EXPECT_EQ(walked, (std::vector<std::wstring>{L"Bolt Resource 1", L"Nut Resource 2",
                                                 L"Washer \u00E4 Resource 3"}));
    IFXRELEASE(generators);
  }
  EXPECT_EQ(sdk.uninitialize(), IFX_OK);
}

}  // namespace
