// The SDK's contract as a caller meets it: results of the calls that break it, warnings, the
// start and release of the core library, and failures injected through the control table.
#include <functional>

#include "u3d/IFXCoreServices.h"
#include "u3d/IFXIdentifiers.h"
#include "u3d/IFXNode.h"
#include "u3d/IFXResources.h"
#include "u3d/IFXSceneGraph.h"
#include "u3dTestSupport.h"

namespace {

using u3dtest::coreE;
using u3dtest::sdkFolderC;

std::string said(const std::string& what, IFXRESULT result) { return what + " " + std::to_string(result); }

// Core services and scene graph of a started SDK, released at the end.
struct sceneS {
  explicit sceneS(const sdkFolderC& sdk) {
    EXPECT_EQ(sdk.create(CID_IFXCoreServices, IID_IFXCoreServices, &services), IFX_OK);
    if (!services) return;
    EXPECT_EQ(services->Initialize(IFXPROFILE_BASE), IFX_OK);
    EXPECT_EQ(services->GetSceneGraph(IID_IFXSceneGraph, reinterpret_cast<void**>(&graph)), IFX_OK);
  }
  ~sceneS() {
    IFXRELEASE(graph);
    IFXRELEASE(services);
  }
  IFXPalette* palette(IFXSceneGraph::EIFXPalette kind) {
    IFXPalette* p = nullptr;
    EXPECT_EQ(graph->GetPalette(kind, &p), IFX_OK);
    return p;
  }
  IFXCoreServices* services = nullptr;
  IFXSceneGraph* graph = nullptr;
};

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
      {"duplicate name: the warning and the first id", coreE::present, true,
       [](const sdkFolderC& sdk) -> std::vector<std::string> {
         sceneS scene(sdk);
         IFXPalette* nodes = scene.palette(IFXSceneGraph::NODE);
         U32 first = 0, again = 0, world = 9;
         const IFXRESULT added = nodes->Add(L"Camera1", &first);
         const IFXRESULT repeated = nodes->Add(L"Camera1", &again);
         const IFXRESULT empty = nodes->Add(L"", &world);
         IFXRELEASE(nodes);
         return {said("add", added), said("id", static_cast<IFXRESULT>(first)), said("again", repeated),
                 said("id", static_cast<IFXRESULT>(again)), said("empty name", empty),
                 said("id", static_cast<IFXRESULT>(world))};
       },
       {said("add", IFX_OK), said("id", 1), said("again", IFX_W_ALREADY_EXISTS), said("id", 1),
        said("empty name", IFX_W_ALREADY_EXISTS), said("id", 0)}},
      {"unknown class identifier", coreE::present, true,
       [](const sdkFolderC& sdk) -> std::vector<std::string> {
         void* object = &object;
         const IFXRESULT result = sdk.create(IID_IFXNode, IID_IFXNode, &object);
         return {said("create", result), object ? "object" : "null"};
       },
       {said("create", IFX_E_COMPONENT), "null"}},
      {"query for a missing interface, and the light resource answering the light node's", coreE::present, true,
       [](const sdkFolderC& sdk) -> std::vector<std::string> {
         IFXView* view = nullptr;
         IFXLightResource* light = nullptr;
         EXPECT_EQ(sdk.create(CID_IFXView, IID_IFXView, &view), IFX_OK);
         EXPECT_EQ(sdk.create(CID_IFXLightResource, IID_IFXLightResource, &light), IFX_OK);
         void* asLight = &asLight;
         const IFXRESULT missing = view->QueryInterface(IID_IFXLight, &asLight);
         const std::string left = asLight ? "object" : "null";
         void* asLightNode = nullptr;
         const IFXRESULT shared = light->QueryInterface(IID_IFXLight, &asLightNode);
         const bool same = asLightNode == static_cast<void*>(light);
         light->Release();
         IFXRELEASE(light);
         IFXRELEASE(view);
         return {said("view as light", missing), left, said("light resource as light", shared),
                 same ? "same" : "other"};
       },
       {said("view as light", IFX_E_UNSUPPORTED), "null", said("light resource as light", IFX_OK), "same"}},
      {"GetResourcePtr of a free id", coreE::present, true,
       [](const sdkFolderC& sdk) -> std::vector<std::string> {
         sceneS scene(sdk);
         IFXPalette* generators = scene.palette(IFXSceneGraph::GENERATOR);
         U32 id = 0;
         EXPECT_EQ(generators->Add(L"Bolt Resource 1", &id), IFX_OK);
         void* object = &object;
         const IFXRESULT withoutObject = generators->GetResourcePtr(id, IID_IFXUnknown, &object);
         const IFXRESULT beyond = generators->GetResourcePtr(id + 1, IID_IFXUnknown, &object);
         const IFXRESULT noDefault = generators->GetResourcePtr(0, IID_IFXUnknown, &object);
         IFXRELEASE(generators);
         return {said("added entry", withoutObject), said("beyond the entries", beyond),
                 said("entry 0", noDefault), object ? "object" : "null"};
       },
       {said("added entry", IFX_E_PALETTE_NULL_RESOURCE_POINTER), said("beyond the entries", IFX_E_INVALID_RANGE),
        said("entry 0", IFX_E_PALETTE_NULL_RESOURCE_POINTER), "null"}},
      {"injected failure by operation: the given result, journaled", coreE::present, true,
       [](const sdkFolderC& sdk) -> std::vector<std::string> {
         sceneS scene(sdk);
         IFXPalette* nodes = scene.palette(IFXSceneGraph::NODE);
         sdk.control()->clearJournal();
         sdk.control()->failOperation("IFXPalette::Add", IFX_E_OUT_OF_MEMORY);
         U32 id = 7;
         const IFXRESULT result = nodes->Add(L"Camera1", &id);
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
      {"injected failure of the n-th call", coreE::present, true,
       [](const sdkFolderC& sdk) -> std::vector<std::string> {
         sdk.control()->clearJournal();
         sdk.control()->failCall(3, IFX_E_UNDEFINED);
         IFXCoreServices* services = nullptr;
         IFXSceneGraph* graph = nullptr;
         const IFXRESULT created = sdk.create(CID_IFXCoreServices, IID_IFXCoreServices, &services);
         const IFXRESULT initialized = services->Initialize(IFXPROFILE_BASE);
         const IFXRESULT third = services->GetSceneGraph(IID_IFXSceneGraph, reinterpret_cast<void**>(&graph));
         sdk.control()->clearFailures();
         IFXRELEASE(services);
         return {said("create", created), said("initialize", initialized), said("scene graph", third),
                 graph ? "object" : "null", sdk.journal().at(2)};
       },
       {said("create", IFX_OK), said("initialize", IFX_OK), said("scene graph", IFX_E_UNDEFINED), "null",
        "IFXCoreServices::GetSceneGraph(IID_IFXSceneGraph) = " + std::to_string(IFX_E_UNDEFINED) + " injected"}},
      {"missing IFXCore.so", coreE::missing, false,
       [](const sdkFolderC& sdk) -> std::vector<std::string> {
         void* object = &object;
         const IFXRESULT create = sdk.create(CID_IFXCoreServices, IID_IFXCoreServices, &object);
         return {said("start", sdk.initialize()), said("create", create), said("release", sdk.uninitialize())};
       },
       {said("start", IFX_E_CANNOT_LOAD_LIBRARY), said("create", IFX_E_NOT_INITIALIZED),
        said("release", IFX_E_NOT_INITIALIZED)}},
      {"IFXCore.so without the entry points", coreE::withoutEntries, false,
       [](const sdkFolderC& sdk) -> std::vector<std::string> { return {said("start", sdk.initialize())}; },
       {said("start", IFX_E_CANNOT_FIND_ENTRY)}},
      {"start and release twice in a row, nested", coreE::present, false,
       [](const sdkFolderC& sdk) -> std::vector<std::string> {
         std::vector<std::string> seen{said("start", sdk.initialize()), said("start", sdk.initialize()),
                                       said("release", sdk.uninitialize())};
         seen.push_back(sdk.coreLoaded() ? "loaded" : "unloaded");
         seen.push_back(said("release", sdk.uninitialize()));
         seen.push_back(sdk.coreLoaded() ? "loaded" : "unloaded");
         seen.push_back(said("release", sdk.uninitialize()));
         return seen;
       },
       {said("start", IFX_OK), said("start", IFX_W_ALREADY_INITIALIZED), said("release", IFX_OK), "loaded",
        said("release", IFX_OK), "unloaded", said("release", IFX_E_NOT_INITIALIZED)}},
      {"start and release twice in a row, one after the other", coreE::present, false,
       [](const sdkFolderC& sdk) -> std::vector<std::string> {
         return {said("start", sdk.initialize()), said("release", sdk.uninitialize()),
                 said("start", sdk.initialize()), said("release", sdk.uninitialize())};
       },
       {said("start", IFX_OK), said("release", IFX_OK), said("start", IFX_OK), said("release", IFX_OK)}},
      {"release with a component alive keeps the library", coreE::present, false,
       [](const sdkFolderC& sdk) -> std::vector<std::string> {
         EXPECT_EQ(sdk.initialize(), IFX_OK);
         IFXView* view = nullptr;
         EXPECT_EQ(sdk.create(CID_IFXView, IID_IFXView, &view), IFX_OK);
         std::vector<std::string> seen{said("release", sdk.uninitialize()), sdk.coreLoaded() ? "loaded" : "unloaded"};
         EXPECT_EQ(sdk.initialize(), IFX_OK);
         IFXRELEASE(view);
         seen.push_back(said("release", sdk.uninitialize()));
         seen.push_back(sdk.coreLoaded() ? "loaded" : "unloaded");
         return seen;
       },
       {said("release", IFX_W_OBJECTS_ALIVE), "loaded", said("release", IFX_OK), "unloaded"}},
      {"create before the start", coreE::present, false,
       [](const sdkFolderC& sdk) -> std::vector<std::string> {
         void* object = &object;
         return {said("create", sdk.create(CID_IFXView, IID_IFXView, &object)), object ? "object" : "null"};
       },
       {said("create", IFX_E_NOT_INITIALIZED), "null"}},
  };
  for (const contractCaseS& c : cases) {
    SCOPED_TRACE(c.name);
    sdkFolderC sdk("contract", c.core);
    if (c.start) {
      ASSERT_EQ(sdk.initialize(), IFX_OK);
    }
    EXPECT_EQ(c.run(sdk), c.expected);
    if (c.start) {
      EXPECT_EQ(sdk.control()->liveComponents(), 0);
      EXPECT_EQ(sdk.uninitialize(), IFX_OK);
    }
  }
}

}  // namespace
