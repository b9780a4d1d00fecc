// The U3D exporter's scene set-up and saving, run in the export's order against the U3D SDK
// stand-in: the written file read back with the U3D test reader, the SDK journal, and the log
// entries and checkpoints in the core library stand-in's log file.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "geomcore/FEMeshAssemblyC.h"
#include "geomcore/FETriMesh.h"
#include "geomcore/geomcoreFixture.h"
#include "quilcore/PString.h"
#include "quilcore/quilcoreLogControl.h"
#include "translators/u3d/U3DExporter.h"
#include "u3d/IFXCOM.h"
#include "u3d/IFXIdentifiers.h"
#include "u3d/tests/u3dTestReader.h"
#include "u3d/u3dCoreControl.h"

#include "u3dTranslatorTest.h"

namespace {

using namespace u3dtranslatortest;

// The position in the value list is the matrix's flat index, copied without transposing. In
// twoParts the elements 12, 13 and 14 hold the translation, 10, 20 and 30 for the Bolt, and the
// scene test finds them at the same places in the node's parent matrix.
matrixC4x4<double> placement(const std::array<double, 16>& values) {
  matrixC4x4<double> m;
  std::copy(values.begin(), values.end(), m.m);
  return m;
}

struct partS {
  // Goes to initModelNode as it stands, number included; in a full export the exporter puts part
  // name and number together itself.
  std::wstring name;
  matrixC4x4<double> placement;
};

// Doubles 3, 7, 11 and 15 hold values that must have no effect.
const std::vector<partS> twoParts = {
    {L"Bolt 0", placement({1, 0, 0, 99, 0, 1, 0, 99, 0, 0, 1, 99, 10, 20, 30, 99})},
    {L"Nut 1", placement({0, 1, 0, -7, -1, 0, 0, -7, 0, 0, 1, -7, -1.5, 0, 0.25, 0})},
};

// The exporter with the parts of the export driver and the shading played around the set-up
// steps, in the order of an export.
class exporterRunC : public U3DExporterC {
 public:
  using U3DExporterC::U3DExporterC;
  // Makes the exporter's running result code visible to the tests. The steps share this one code:
  // a negative value in it makes the later checked steps skip their SDK calls.
  IFXRESULT result() const { return result_; }

  // Plays the steps without looking at the result between them, so a run that fails early still
  // passes through all of them. The failure cases rely on this: the progress texts of the later
  // steps must appear although their SDK calls are left out. Without an assembly argument,
  // initCamera gets a null handle.
  void run(const std::vector<partS>& parts, const std::string& path,
           const refHandle<FEMeshAssemblyC>& assembly = refHandle<FEMeshAssemblyC>()) {
    result_ = IFX_OK;  // the export driver clears it before the set-up
    initScene();
    initCamera(assembly);
    initLight();
    for (size_t n = 0; n < parts.size(); ++n) {
      // Here releaseModelNode gives up the part's geometry objects, not the model node: shade
      // still takes the modifier chain from modelNode_ afterwards. shade in turn must come before
      // addCLODModifier, because it leaves the chain in modifierChain_ to which the CLOD modifier
      // is added.
      initModelNode(static_cast<U32>(n), IFXString(parts[n].name));
      setTranslationMatrix(parts[n].placement);
      releaseModelNode();
      shade(n);
      addCLODModifier();
    }
    // Saving comes before both releases, since the scene must still be held while it is written.
    // It is called after a failure too; the failure cases check that it then creates no file.
    saveModel(PString(path.c_str()));
    releaseCamera();
    releaseScene();
  }

  // Objects in the four members of a part's geometry, as the model building leaves them: an empty
  // author mesh compiled by the compiler into the resource.
  void holdPartObjects() {
    // A failing ASSERT leaves this function at once, so no later line here works on a null
    // pointer. It does not end the calling test, which goes on with its next statement.
    ASSERT_EQ(IFXCreateComponent(CID_IFXCoreServices, IID_IFXCoreServices,
                                 reinterpret_cast<void**>(&coreServices_)),
              IFX_OK);
    ASSERT_EQ(coreServices_->Initialize(IFXPROFILE_BASE), IFX_OK);
    ASSERT_EQ(coreServices_->GetSceneGraph(IID_IFXSceneGraph, reinterpret_cast<void**>(&sceneGraph_)),
              IFX_OK);
    // The palette is borrowed from the scene graph, unlike the mesh, the compiler and the compiled
    // resource. That difference is why the release test counts three ended components for four
    // cleared members.
    ASSERT_EQ(sceneGraph_->GetPalette(IFXSceneGraph::GENERATOR, &generatorPalette_), IFX_OK);
    ASSERT_EQ(IFXCreateComponent(CID_IFXAuthorCLODMesh, IID_IFXAuthorCLODMesh,
                                 reinterpret_cast<void**>(&authorClodMesh_)),
              IFX_OK);
    const IFXAuthorMeshDesc empty;
    ASSERT_EQ(authorClodMesh_->Allocate(&empty), IFX_OK);
    ASSERT_EQ(IFXCreateComponent(CID_IFXGeometryCompiler, IID_IFXGeometryCompiler,
                                 reinterpret_cast<void**>(&geometryCompiler_)),
              IFX_OK);
    ASSERT_EQ(geometryCompiler_->SetSceneGraph(sceneGraph_), IFX_OK);
    const IFXGeometryCompilerParams params;
    // Compile hands the new resource back through authorClodResource_, the last of the four
    // members to be filled. The mesh must be allocated and the compiler must know its scene graph
    // by then.
    ASSERT_EQ(geometryCompiler_->Compile(IFXString(L"mesh"), authorClodMesh_, &authorClodResource_, nullptr,
                                         &params),
              IFX_OK);
  }
  bool partObjectsClear() const {
    // Looks at the pointers alone. That the objects behind them were really given up shows in the
    // component count that the release test compares.
    return !authorClodResource_ && !authorClodMesh_ && !generatorPalette_ && !geometryCompiler_;
  }

 private:
  // The shading's part: one material for the part, the model node's chain for the CLOD modifier,
  // the model node released.
  void shade(size_t n) {
    // The three variables receive createMaterial's results. They start at zero and null because a
    // failed run makes no SDK call in createMaterial, and the two releases below then meet null
    // pointers.
    U32 id = 0;
    IFXMaterialResource* material = nullptr;
    IFXPalette* palette = nullptr;
    // The name ends in the part number followed by a fixed 0, giving Material00 for the first part
    // and Material10 for the second, so the two materials have different names in the file.
    createMaterial(id, IFXString(L"Material" + std::to_wstring(n) + L"0"), material, palette);
    IFXRELEASE(material);
    IFXRELEASE(palette);
    // Both conditions are needed: the first keeps an earlier failure code from being overwritten,
    // the second keeps a node that was never created from being used.
    if (IFXSUCCESS(result_) && modelNode_) result_ = modelNode_->GetModifierChain(&modifierChain_);
    // The chain already taken is enough for addCLODModifier. The node member is given up here so
    // that the next part's initModelNode starts without the previous part's node.
    IFXRELEASE(modelNode_);
  }
};

// The progress texts (level 5000) of a run over the parts, with the status texts of a run whose
// steps all succeeded or that failed from the start.
std::vector<std::string> progressTexts(size_t parts, bool ok) {
  // Success and failure differ in the status texts alone. Texts such as "createMaterial ok" and
  // "saveModel ok" mark the end of a step, whatever its result, and so appear in failed runs as
  // well. With two parts the list has 3 + 2 * 9 + 8 = 29 texts.
  const std::string status = ok ? "res ok" : "res fail";
  std::vector<std::string> texts{"initScene", "initCamera", "initLight"};
  for (size_t n = 0; n < parts; ++n) {
    texts.insert(texts.end(), {"initModelNode", "setTranslationMatrix", "releaseModelNode", "createMaterial",
                               status, status, "createMaterial ok", "addCLODModifier", "addCLODModifier ok"});
  }
  texts.insert(texts.end(), {"saveModel", "open dest file", "begin write", "cleanup", status, "saveModel ok",
                             "releaseCamera", "releaseScene"});
  return texts;
}

// Runs the scene steps for two parts without meshes and checks the file in two ways: as one
// description against the stored text, then value by value. The stored text catches any change in
// the file; the single checks tell which set-up step it came from.
TEST_F(u3dExporterTest, TheExportsOrderOverTwoModelNodesWritesTheSceneThatReadsBackBlockByBlock) {
  {
    // The inner braces end the exporter's life before the file is read, so what is read is what
    // remains after its destructor has run.
    exporterRunC exporter(PString(configuration(std::nullopt).c_str()));
    exporter.run(twoParts, scenePath_);
    EXPECT_EQ(exporter.result(), IFX_OK);
  }
  const u3dread::fileT file = u3dread::readFile(scenePath_);
  EXPECT_EQ(file.header.profile, 0u);
  EXPECT_EQ(file.header.encoding, 106u);
  // The sizes that the header states are compared with those the reader found, so a header written
  // before the final sizes were known would be noticed.
  EXPECT_EQ(file.header.fileSize, file.size);
  EXPECT_EQ(file.header.declarationSize, file.declarationBytes);
  EXPECT_EQ(u3dread::describe(file), readText(U3D_EXPORTER_TEST_DATA "/twoParts.u3d.txt"));

  // The blocks the set-up fixes, one by one: chains of the nodes in palette order, then the
  // materials, the light and the view resource.
  ASSERT_EQ(file.blocks.size(), 8u);
  // The eight blocks are the chains of camera, light and two models at 0 to 3, two materials at 4
  // and 5, the light resource at 6 and the view resource at 7. The first four are chains and are
  // unpacked here; the fixed indexes below depend on this order.
  std::vector<u3dread::chainT> chains;
  for (size_t n = 0; n < 4; ++n) chains.push_back(u3dread::readChain(file.blocks[n]));
  const u3dread::nodeT camera = u3dread::readNode(chains[0].blocks.at(0));
  EXPECT_EQ(camera.name, "Camera1");
  EXPECT_EQ(camera.resource, "CameraResource1");
  EXPECT_EQ(camera.viewAttributes, 0u);
  // The floats are compared exactly, with no tolerance: the value in the file must be the very
  // float that the literal rounds to. The light's position below is held to the same rule.
  EXPECT_EQ(camera.projection, std::vector<float>{34.515877f});
  EXPECT_EQ(std::vector<float>(std::begin(camera.viewport), std::end(camera.viewport)),
            (std::vector<float>{200, 200, 0, 0}));
  ASSERT_EQ(camera.parents.size(), 1u);
  EXPECT_EQ(camera.parents[0].name, "");
  const u3dread::nodeT light = u3dread::readNode(chains[1].blocks.at(0));
  EXPECT_EQ(light.name, "PointLight1");
  EXPECT_EQ(light.resource, "LightResource1");
  ASSERT_EQ(light.parents.size(), 1u);
  EXPECT_EQ(light.parents[0].name, "");
  // As in the parts' matrices, elements 12 to 14 carry the translation, here the light's position.
  EXPECT_EQ(light.parents[0].matrix[12], 31.295425f);
  EXPECT_EQ(light.parents[0].matrix[13], -134.06844f);
  EXPECT_EQ(light.parents[0].matrix[14], 19.701351f);

  // The fourth value of every group of four is replaced on the way: the Bolt's 99s at 3, 7 and 11
  // become 0 and its 99 at 15 becomes 1. The Nut's 0 at 15 also becomes 1, so the value is set and
  // not passed through. -1.5 and 0.25 survive the step from double to float unchanged.
  const u3dread::matrixT expected[] = {
      {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1},
      {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, -1.5f, 0, 0.25f, 1},
  };
  // The models' chains follow those of camera and light, hence 2 + n. A chain has two blocks here,
  // the node and the CLOD modifier, because shade adds no shading modifier; the CLOD modifier
  // therefore stands at chain index 1. In a full export it stands at 2.
  for (size_t n = 0; n < 2; ++n) {
    const u3dread::chainT& chain = chains[2 + n];
    ASSERT_EQ(chain.blocks.size(), 2u);
    const u3dread::nodeT model = u3dread::readNode(chain.blocks[0]);
    EXPECT_EQ(model.name, chain.name);
    ASSERT_EQ(model.parents.size(), 1u);
    EXPECT_EQ(model.parents[0].name, "");
    EXPECT_EQ(model.parents[0].matrix, expected[n]) << model.name;
    const u3dread::clodModifierT clod = u3dread::readClodModifier(chain.blocks.back());
    EXPECT_EQ(clod.level, 1.0f);
    EXPECT_EQ(clod.attributes, 0u);
    EXPECT_EQ(clod.chainIndex, 1u);
  }
  for (size_t n = 4; n < 6; ++n) EXPECT_EQ(u3dread::readMaterial(file.blocks[n]).attributes, 0x3Fu);
  const u3dread::lightT lightResource = u3dread::readLight(file.blocks[6]);
  EXPECT_EQ(lightResource.name, "LightResource1");
  EXPECT_EQ(lightResource.type, 1);
  EXPECT_EQ(lightResource.attributes, 1u);
  EXPECT_EQ(lightResource.color, (std::array<float, 4>{1, 1, 1, 1}));
  EXPECT_EQ(lightResource.intensity, 1.0f);
  EXPECT_EQ(lightResource.attenuation, (std::array<float, 3>{0, 0, 0}));
  const u3dread::viewResourceT view = u3dread::readViewResource(file.blocks[7]);
  EXPECT_EQ(view.name, "CameraResource1");
  ASSERT_EQ(view.passes.size(), 1u);
  EXPECT_EQ(view.passes[0].root, "");

  // Level 5000 holds the progress texts and level 40000 the error reports. A reported step failure
  // shows up both at 40000 and among the checkpoints, so a clean run has to leave both empty.
  const logS entries = log();
  EXPECT_EQ(entries.textsAt(5000), progressTexts(2, true));
  EXPECT_TRUE(entries.textsAt(40000).empty());
  EXPECT_TRUE(entries.checkpoints.empty());
}

// Exports a scene without parts twice, once with a null assembly and once with a real one, and
// compares the two descriptions. Equal texts show that initCamera does not let the assembly move
// or scale the view.
TEST_F(u3dExporterTest, TheCameraAndTheLightAreTheSameForEveryAssembly) {
  std::string message;
  const refHandle<FEMeshAssemblyC> bracket =
      geomcoreReadFixtureFile(QUIL_SOURCE_DIR "/samples/geomcore/bracket.gca", message);
  ASSERT_FALSE(bracket.isNull()) << message;
  std::vector<std::string> described;
  for (const refHandle<FEMeshAssemblyC>& assembly : {refHandle<FEMeshAssemblyC>(), bracket}) {
    // Removing the file first keeps the second round from reading the first round's output, which
    // would make the comparison pass without a second file having been written.
    std::filesystem::remove(scenePath_);
    exporterRunC exporter(PString(configuration(std::nullopt).c_str()));
    exporter.run({}, scenePath_, assembly);
    EXPECT_EQ(exporter.result(), IFX_OK);
    described.push_back(u3dread::describe(u3dread::readFile(scenePath_)));
  }
  EXPECT_EQ(described[0], described[1]);
}

// Runs the scene with four configurations and reads the colours back from the file. Two parts mean
// two createMaterial calls per run, so a configuration that took effect on the first call alone
// would fail on the second material.
TEST_F(u3dExporterTest, EveryMaterialTakesItsColoursFromTheConfigurationOnEveryCall) {
  struct caseS {
    const char* what;
    std::optional<std::string> configuration;
    std::array<float, 3> ambient, diffuse, specular, emissive;
  };
  // The cases fix how a key is looked up. Without a file or key a channel is 1, or 0.5 for
  // emission, and this holds per channel: DiffuseR=0.2 alone gives 0.2, 1, 1. Letter case does not
  // matter for block or key, but the block does: the same key under Custom changes nothing.
  const caseS cases[] = {
      {"no configuration file", std::nullopt, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}},
      {"DiffuseR 0.2", "[Material]\nDiffuseR=0.2\n", {1, 1, 1}, {0.2f, 1, 1}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}},
      {"every key, in another case",
       "[material]\nambientr=0.1\nAmbientG=0.2\nAmbientB=0.3\nDiffuseR=0.4\nDiffuseG=0.5\nDiffuseB=0.6\n"
       "SpecularR=0.7\nSpecularG=0.8\nSpecularB=0.9\nEmissionR=0\nEmissionG=0.25\nEmissionB=0.75\n",
       {0.1f, 0.2f, 0.3f},
       {0.4f, 0.5f, 0.6f},
       {0.7f, 0.8f, 0.9f},
       {0, 0.25f, 0.75f}},
      {"the keys in another block",
       "[Custom]\nDiffuseR=0.2\n",
       {1, 1, 1},
       {1, 1, 1},
       {1, 1, 1},
       {0.5f, 0.5f, 0.5f}},
  };
  for (const caseS& c : cases) {
    std::filesystem::remove(scenePath_);
    {
      exporterRunC exporter(PString(configuration(c.configuration).c_str()));
      exporter.run(twoParts, scenePath_);
      EXPECT_EQ(exporter.result(), IFX_OK) << c.what;
    }
    const u3dread::fileT file = u3dread::readFile(scenePath_);
    // Counted so that the colour checks cannot pass by never running: a file without material
    // blocks would skip the loop's body and then fail the count of two.
    size_t materials = 0;
    for (const u3dread::blockT& block : file.blocks) {
      if (block.type != 0xFFFFFF54) continue;
      ++materials;
      const u3dread::materialT m = u3dread::readMaterial(block);
      EXPECT_EQ(m.ambient, c.ambient) << c.what << " " << m.name;
      EXPECT_EQ(m.diffuse, c.diffuse) << c.what << " " << m.name;
      EXPECT_EQ(m.specular, c.specular) << c.what << " " << m.name;
      EXPECT_EQ(m.emissive, c.emissive) << c.what << " " << m.name;
      // Opacity and reflectivity are expected to be the same in all cases, even the one that sets
      // all twelve colour keys.
      EXPECT_EQ(m.opacity, 1.0f);
      EXPECT_EQ(m.reflectivity, 0.5f);
    }
    EXPECT_EQ(materials, 2u) << c.what;
  }
  // The journal is not cleared between the cases, so it holds the calls of all four runs: two
  // materials each, eight lines in all. The whole line is compared with its result, so a call that
  // failed would not be counted.
  size_t qualities = 0;
  for (const std::string& line : journal())
    qualities += line == "IFXMaterialResource::SetQualityFactorX(250, 0xFFFFFFFF) = 0";
  EXPECT_EQ(qualities, 2 * std::size(cases)) << "every material gets quality 250 in every channel";
}

// Calls createTextureColor directly, without scene or SDK, and looks at each pixel. The shading
// tests read a texture's first pixel alone and so leave the rest of the fill to this test.
TEST_F(u3dExporterTest, TheTextureColourFillsEveryPixelWithTheColoursRedGreenAndBlueBits) {
  struct caseS {
    int32_t color;
    U8 red, green, blue;
  };
  // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The second case sets the top
  // byte as well, which makes the number negative; it must give the same 18, 52, 86 as the first,
  // so neither that byte nor the sign may reach a channel.
  const caseS cases[] = {
      {(18 << 16) | (52 << 8) | 86, 18, 52, 86},
      {static_cast<int32_t>(0xFF000000u | (18 << 16) | (52 << 8) | 86), 18, 52, 86},
      {0x00FF0080, 255, 0, 128},
  };
  U3DExporterC exporter(PString(configuration(std::nullopt).c_str()));
  for (const caseS& c : cases) {
    std::array<U8, U3DExporterC::textureColorBytes> image;
    // Fills the buffer with 170, a value that no channel of the cases has. A pixel that the
    // exporter leaves out thus cannot match by chance.
    image.fill(0xAA);
    exporter.createTextureColor(c.color, image);
    // A pixel counts when its three bytes all match in the order red, green, blue. The expected
    // 1024 are 32 x 32 pixels, 3072 bytes; the step of three with the reads at + 1 and + 2 needs a
    // buffer length divisible by three.
    size_t pixels = 0;
    for (size_t at = 0; at < image.size(); at += 3) {
      pixels += image[at] == c.red && image[at + 1] == c.green && image[at + 2] == c.blue;
    }
    EXPECT_EQ(pixels, 1024u) << c.color;
  }
  // Builds a list of three equal texts: one progress entry per call and nothing else at this
  // level.
  EXPECT_EQ(log().textsAt(5000), std::vector<std::string>(std::size(cases), "createTextureColor"));
  EXPECT_TRUE(journal().empty()) << "no SDK call";
}

// Fails the run's first SDK call, so that no object ever exists. What remains to be seen is that
// the later steps neither call the SDK nor report again, while their progress texts still come,
// now with "res fail".
TEST_F(u3dExporterTest, AFailedCoreServicesCreationLeavesEverySdkCallOutAndIsReportedWithItsCallText) {
  // Calls are numbered from 1, so this is the creation of the core services. The failure must be
  // set before the run that is to meet it.
  sdkControl()->failCall(1, IFX_E_OUT_OF_MEMORY);
  {
    exporterRunC exporter(PString(configuration(std::nullopt).c_str()));
    exporter.run(twoParts, scenePath_);
    EXPECT_EQ(exporter.result(), IFX_E_OUT_OF_MEMORY);
  }
  // A journal of one line is the proof that nothing followed the failure; the word "injected"
  // marks a result that was forced.
  EXPECT_EQ(journal(),
            std::vector<std::string>{"IFXCreateComponent(CID_IFXCoreServices, IID_IFXCoreServices) = " +
                                     std::to_string(IFX_E_OUT_OF_MEMORY) + " injected"});
  EXPECT_FALSE(std::filesystem::exists(scenePath_));
  const std::string report =
      "call IFXCreateComponent(CID_IFXCoreServices, IID_IFXCoreServices,(void**)&pCoreServices) failed "
      "with " +
      std::to_string(IFX_E_OUT_OF_MEMORY);
  const logS entries = log();
  EXPECT_EQ(entries.textsAt(40000), std::vector<std::string>{report});
  EXPECT_EQ(entries.checkpoints, std::vector<std::string>{report});
  EXPECT_EQ(entries.textsAt(5000), progressTexts(2, false));
}

// Some setters of the light and the view are called whenever their object exists, without a look
// at the result code. The cases pin down which ones: when a step on an existing object fails they
// still run, and when its creation fails there is no object and the list is empty.
TEST_F(u3dExporterTest, AfterAFailedStepOnlyTheUncheckedSettingsOfObjectsThatExistAreMade) {
  struct caseS {
    const char* failing;  // the journal line's beginning of the call that fails
    const char* callText;
    std::vector<std::string> unchecked;  // the calls made after it
  };
  // A beginning is enough to find the journal line, but it must not fit an earlier one. The comma
  // after CID_IFXView does that work: it ends the identifier, so the text cannot match a longer
  // class name that begins in the same way.
  const caseS cases[] = {
      {"IFXLightResource::SetSceneGraph",
       "pLightResource->SetSceneGraph(pSceneGraph)",
       {"IFXLightResource::SetType(1) = 0", "IFXLightResource::SetAttenuation(0 0 0) = 0",
        "IFXLightResource::SetColor(1 1 1 1) = 0", "IFXLightResource::SetIntensity(1) = 0"}},
      {"IFXCreateComponent(CID_IFXLightResource",
       "IFXCreateComponent(CID_IFXLightResource, IID_IFXLightResource,(void**)&pLightResource)",
       {}},
      {"IFXView::SetProjection",
       "pViewNode->SetProjection(viewProjection)",
       {"IFXView::SetAttributes(0x0) = 0"}},
      {"IFXCreateComponent(CID_IFXView,",
       "IFXCreateComponent(CID_IFXView, IID_IFXView, (void**)&pViewNode)",
       {}},
      {"IFXPalette::Add(light, \"LightResource1\")",
       "pLightPalette->Add(lightResourceName, &lightResourceID)",
       {}},
  };
  // The number of each call in a run without failures.
  {
    exporterRunC exporter(PString(configuration(std::nullopt).c_str()));
    exporter.run(twoParts, scenePath_);
    ASSERT_EQ(exporter.result(), IFX_OK);
  }
  // The clean journal serves twice: to find the number of the call to fail, and as the expected
  // sequence of calls before the failure.
  const std::vector<std::string> clean = journal();
  for (const caseS& c : cases) {
    // Becomes the index, from 0, of the line to fail, while failCall counts from 1, hence the + 1
    // below: a call at index 4 is call 5. This needs one journal line per call up to that point;
    // firstCallOf further down handles journals in which one line stands for several calls.
    size_t number = 0;
    while (number < clean.size() && clean[number].rfind(c.failing, 0) != 0) ++number;
    ASSERT_LT(number, clean.size()) << c.failing;
    // Output file, log and journal are all emptied between cases. Otherwise the clean run's file
    // would break the check that none exists, and an earlier case's report would be counted with
    // this one's.
    std::filesystem::remove(scenePath_);
    std::ofstream(logPath_, std::ios::trunc);  // the log service keeps appending to it
    sdkControl()->clearJournal();
    sdkControl()->failCall(number + 1, IFX_E_UNDEFINED);
    {
      exporterRunC exporter(PString(configuration(std::nullopt).c_str()));
      exporter.run(twoParts, scenePath_);
      EXPECT_EQ(exporter.result(), IFX_E_UNDEFINED) << c.failing;
    }
    // Ends the injection before the next case, whose own call number would otherwise be set beside
    // it.
    sdkControl()->clearFailures();
    const std::vector<std::string> lines = journal();
    // Guards the iterator arithmetic below, which reaches to begin + number + 1: with fewer lines
    // it would run past the end.
    ASSERT_GT(lines.size(), number) << c.failing;
    // The journal is compared in two pieces around the failing line. The calls before it must
    // equal the clean run's; those after it must be exactly the unchecked setters, with nothing
    // missing and nothing added.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(number)),
              std::vector<std::string>(clean.begin(), clean.begin() + static_cast<long>(number)))
        << c.failing;
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(number) + 1, lines.end()),
              c.unchecked)
        << c.failing;
    EXPECT_FALSE(std::filesystem::exists(scenePath_)) << c.failing;
    const std::string report =
        std::string("call ") + c.callText + " failed with " + std::to_string(IFX_E_UNDEFINED);
    // The list has one entry, so the failing step alone reports. Later steps see the negative
    // code, skip their calls and stay silent.
    EXPECT_EQ(log().textsAt(40000), std::vector<std::string>{report}) << c.failing;
    EXPECT_EQ(log().checkpoints, std::vector<std::string>{report}) << c.failing;
  }
}

TEST_F(u3dExporterTest, ADestinationPathOf300CharactersIsWrittenWhole) {
  // The folder grows by 51 characters a round, a separator and fifty letters, until it has at
  // least 200. With a separator and a file name of 116 + 4 = 120 characters the path reaches at
  // least 321. The length comes from nested folders because file systems limit a single name,
  // commonly to 255 bytes.
  std::filesystem::path folder = testDir + "/long";
  // Clears what an earlier run may have left when it stopped before its own clean-up at the end of
  // the test.
  std::filesystem::remove_all(folder);
  while (folder.string().size() < 200) folder /= std::string(50, 'd');
  const std::string path = (folder / (std::string(120 - 4, 'f') + ".u3d")).string();
  ASSERT_GE(path.size(), 300u);
  std::filesystem::create_directories(folder);
  {
    exporterRunC exporter(PString(configuration(std::nullopt).c_str()));
    exporter.run(twoParts, path);
    EXPECT_EQ(exporter.result(), IFX_OK);
  }
  // Eight blocks, as many as the same two parts give at a short path: the file is complete and
  // stands under the full name, not a shortened one.
  EXPECT_EQ(u3dread::readFile(path).blocks.size(), 8u);
  std::filesystem::remove_all(testDir + "/long");
}

// Fills the four geometry members by hand, without a scene set-up, and calls the release alone.
// Pointers and component count are both checked: a cleared pointer without a release would leak,
// and a release without clearing would leave a dangling pointer.
TEST_F(u3dExporterTest, ReleaseModelNodeReleasesAndClearsThePartsGeometryObjects) {
  exporterRunC exporter(PString(configuration(std::nullopt).c_str()));
  exporter.holdPartObjects();
  // Taken after the objects were made, so that the difference below is the effect of
  // releaseModelNode alone.
  const int64_t held = sdkControl()->liveComponents();
  exporter.releaseModelNode();
  EXPECT_TRUE(exporter.partObjectsClear());
  EXPECT_EQ(sdkControl()->liveComponents(), held - 3) << "the palette lives on in its scene graph";
  // Gives back the core services and the scene graph that holdPartObjects took, which
  // releaseModelNode leaves alone.
  exporter.releaseScene();
  EXPECT_EQ(log().textsAt(5000), (std::vector<std::string>{"releaseModelNode", "releaseScene"}));
}

// ---- the export ----

// What a part of a fixture must give: its names, its face materials and their original ids.
struct expectedPartS {
  // The node name ends in the part's position counted from 0, the resource name in the position
  // counted from 1: the first part Bolt has the node "Bolt 0" and the resource "Bolt Resource 1".
  std::string node, resource;
  // One entry per face in mesh order: the index of the face's material within the part, from 0.
  // These indexes start again with every part, while the original ids go on through the whole
  // file.
  std::vector<uint32_t> faceMaterials;
  std::vector<uint32_t> originalIds;  // one per material, in material order
};

// Checks the part's model node and resource against its mesh: the declaration's counts equal the
// base mesh's and the part's, positions and normals are the part's, normal corners 3i to 3i + 2,
// texture corners 0, the face materials and the original ids as expected.
void expectPart(const exportedS& file, size_t n, const FEMeshPartC& part, const expectedPartS& expected,
                const std::string& what) {
  // The ASSERTs protect the indexing and lookups that follow them. They leave this helper only, so
  // a test that calls it for several parts still checks the others.
  ASSERT_LT(n, file.models.size()) << what;
  const u3dread::nodeT& node = file.models[n];
  EXPECT_EQ(node.name, expected.node) << what;
  EXPECT_EQ(node.resource, expected.resource) << what;
  ASSERT_EQ(file.meshes.count(expected.resource), 1u) << what << ": no model resource " << expected.resource;
  const u3dread::meshT& mesh = file.meshes.at(expected.resource);
  const u3dread::clodMeshDeclarationT& d = mesh.declaration;
  // The expected geometry is taken from the part itself rather than from constants, so the same
  // checks serve for any fixture.
  const partMeshS source = meshOf(part);
  const uint32_t faces = static_cast<uint32_t>(source.corners.size());
  const uint32_t points = static_cast<uint32_t>(source.points.size());
  EXPECT_EQ(d.faces, faces) << what;
  EXPECT_EQ(d.positions, points) << what;
  // Normals are stored per face corner and never shared, three for each face: two faces have six
  // normals, and face 1 uses numbers 3, 4 and 5. Texture coordinates are the opposite case: always
  // the same four, however many faces there are.
  EXPECT_EQ(d.normals, 3 * faces) << what;
  EXPECT_EQ(d.texCoords, 4u) << what;
  EXPECT_EQ(d.diffuseColors + d.specularColors, 0u) << what;
  // Lowest and highest resolution are both the full number of points, so the base mesh already
  // holds all of them and nothing is left for later refinement.
  EXPECT_EQ(d.minimumResolution, points) << what;
  EXPECT_EQ(d.maximumResolution, points) << what;
  EXPECT_EQ(d.positionQuality, 250u) << what;
  EXPECT_EQ(d.normalQuality, 250u) << what;
  EXPECT_EQ(d.texCoordQuality, 250u) << what;
  // Collected in declaration order, so that the comparison below also checks which material has
  // which original id.
  std::vector<uint32_t> originals;
  for (const u3dread::shadingDescriptionT& shading : d.shadings) {
    originals.push_back(shading.originalShadingId);
    EXPECT_EQ(shading.attributes, 0u) << what;
    EXPECT_EQ(shading.texCoordDimensions, std::vector<uint32_t>{0}) << what << ": one layer";
  }
  EXPECT_EQ(originals, expected.originalIds) << what;
  // The test is on points, not on faces. A part without points ends here, its counts and ids
  // already checked; a part that has points but no triangles goes on and must have a base mesh
  // with no faces.
  if (points == 0) {
    EXPECT_FALSE(mesh.base) << what << ": a mesh without positions has no base mesh";
    return;
  }
  ASSERT_TRUE(mesh.base) << what;
  const u3dread::baseMeshT& base = *mesh.base;
  EXPECT_EQ(base.faceCount, d.faces) << what;
  EXPECT_EQ(base.positionCount, d.positions) << what;
  EXPECT_EQ(base.normalCount, d.normals) << what;
  EXPECT_EQ(base.texCoordCount, d.texCoords) << what;
  EXPECT_EQ(base.positions, source.points) << what;
  EXPECT_EQ(base.normals, source.normals) << what;
  EXPECT_EQ(base.texCoords,
            (std::vector<std::array<float, 4>>{{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0}}))
      << what;
  std::vector<uint32_t> materials;
  for (uint32_t i = 0; i < base.faces.size(); ++i) {
    const u3dread::baseFaceT& face = base.faces[i];
    materials.push_back(face.shading);
    // Uses at() because the face count was checked above without stopping: should the file hold
    // more faces than the part, this throws instead of reading past the end.
    EXPECT_EQ(face.positions, source.corners.at(i)) << what << " face " << i;
    EXPECT_EQ(face.normals, (std::array<uint32_t, 3>{3 * i, 3 * i + 1, 3 * i + 2})) << what << " face " << i;
    EXPECT_EQ(face.texCoords, (std::vector<std::array<uint32_t, 3>>{{0, 0, 0}})) << what << " face " << i;
  }
  EXPECT_EQ(materials, expected.faceMaterials) << what;
}

// The progress texts of the shading of a part of shaders colours whose steps all succeed.
std::vector<std::string> shadingTexts(size_t shaders) {
  // The list is four texts, then 24 for each colour, then two: 54 for a part of two colours. A
  // part without triangles has no colours and keeps the outer six.
  std::vector<std::string> texts{"setShader", "res ok", "getFaceToColorMap", "end getFaceToColorMap"};
  for (size_t k = 0; k < shaders; ++k) {
    // The texts of createMaterial, createShader and createTexture are nested as the calls are:
    // createTexture reports between two lines of createShader. The double blanks after
    // "createShader:" belong to the logged texts and must stay, since whole strings are compared.
    texts.insert(texts.end(), {"createMaterial",
                               "res ok",
                               "res ok",
                               "createMaterial ok",
                               "createShader",
                               "res ok",
                               "createShader: GetPalette",
                               "createShader: IFXCreateComponent CID_IFXShaderLitTexture",
                               "createShader: SetSceneGraph",
                               "createShader: SetQualityFactorX",
                               "createShader: SetMaterialID",
                               "createShader:  pShaderPalette->Add",
                               "createShader:  SetResourcePtr",
                               "createShader:  SetChannels",
                               "createShader:  SetDrawFaces",
                               "createShader:  GetPalette IFXSceneGraph::TEXTURE",
                               "createShader:  createTexture",
                               "createTexture",
                               "createTextureColor",
                               "createTexture ok",
                               "createShader:  SetTextureID",
                               "createShader:  release",
                               "res ok",
                               "createShader ok"});
  }
  texts.insert(texts.end(), {"res ok", "setShader ok"});
  return texts;
}

// The progress texts of a part of shaders colours whose steps all succeed.
std::vector<std::string> partTexts(size_t n, size_t parts, const std::string& name, size_t shaders) {
  // Two ways of counting meet in these texts. For n = 0 of two parts they read "Part: 1/2", "Bolt
  // 0", "Bolt Resource 1" and "Material0": the part line and the resource count from 1, the others
  // from 0.
  const std::string number = std::to_string(n);
  std::vector<std::string> texts{"Part: " + std::to_string(n + 1) + "/" + std::to_string(parts),
                                 "partName: " + name,
                                 "modelNodeName: " + name + " " + number,
                                 "modelResourceName: " + name + " Resource " + std::to_string(n + 1),
                                 "initModelNode",
                                 "setTranslationMatrix",
                                 "createAuthorMeshComponent",
                                 "res ok",
                                 "readMesh",
                                 "readMesh1",
                                 "readMesh2",
                                 "getFaceToColorMap",
                                 "end getFaceToColorMap",
                                 "readMesh2: after getFaceToColorMap",
                                 "readMesh2: after materialCount",
                                 "readMesh3",
                                 "readMesh4",
                                 "readMesh5",
                                 "readMesh6",
                                 "readMesh7",
                                 "readMesh8",
                                 "readMesh9",
                                 "readMesh() OK",
                                 "res ok",
                                 "res ok",
                                 "res ok",
                                 "res ok",
                                 "createAuthorMeshComponent end",
                                 "releaseModelNode",
                                 "setShader shaderName:ShaderLitTexture" + number + ", matName=Material" +
                                     number + ", textureName=Texture" + number};
  // The face colours are looked up twice per part, once while the mesh is read and once for the
  // shading, so the getFaceToColorMap texts stand in both halves of the list. With two colours a
  // part has 30 + 54 + 2 = 86 texts.
  const std::vector<std::string> shading = shadingTexts(shaders);
  texts.insert(texts.end(), shading.begin(), shading.end());
  texts.insert(texts.end(), {"addCLODModifier", "addCLODModifier ok"});
  return texts;
}

// The export's texts around the scene's, status as the model building left it.
std::vector<std::string> exportTexts(const std::vector<std::string>& partTexts, const std::string& start,
                                     const std::string& status) {
  // Ends with "Finished Export"; the callers add what follows, because it depends on the result.
  // The text after the SDK start is a parameter, as a start can succeed with a warning. For two
  // parts of two colours the list has 7 + 172 + 13 = 192 texts.
  std::vector<std::string> texts{"U3DAPI Initialization",
                                 start,
                                 "Call createScene()",
                                 "initScene",
                                 "initCamera",
                                 "initLight",
                                 "createModel"};
  texts.insert(texts.end(), partTexts.begin(), partTexts.end());
  texts.insert(texts.end(),
               {status, "saveModel", "open dest file", "begin write", "cleanup", status, "saveModel ok",
                "begin release", "releaseCamera", status, "releaseScene", status, "Finished Export"});
  return texts;
}

// The whole export of a two-part fixture, checked from three sides: each mesh against its source
// part, the file against the stored description, and the log text by text in order.
TEST_F(u3dExportTest, TwoPartsGetEachAModelNodeNamingItsResourceChainThatHoldsTheWholeMesh) {
  ASSERT_EQ(exportFixture("two_parts.gca"), IFX_OK);
  const refHandle<FEMeshAssemblyC> assembly = fixture("two_parts.gca");
  const exportedS file = readExport(scenePath_);
  ASSERT_EQ(file.models.size(), 2u);
  EXPECT_EQ(file.meshes.size(), 2u);
  // Bolt: the red face is material 1 after the uncoloured one; Nut: blue before green, material
  // ids going on from Bolt's two.
  expectPart(file, 0, *assembly->GetParts()[0], {"Bolt 0", "Bolt Resource 1", {1, 0}, {1, 2}}, "Bolt");
  expectPart(file, 1, *assembly->GetParts()[1], {"Nut 1", "Nut Resource 2", {1, 0, 1}, {3, 4}}, "Nut");
  EXPECT_EQ(u3dread::describe(u3dread::readFile(scenePath_)),
            readText(U3D_EXPORTER_TEST_DATA "/twoPartsExport.u3d.txt"));

  const logS entries = log();
  // Each part has two colours here. The Bolt has one red face and one without colour, and the
  // uncoloured face needs a material of its own.
  std::vector<std::string> parts = partTexts(0, 2, "Bolt", 2);
  const std::vector<std::string> nut = partTexts(1, 2, "Nut", 2);
  parts.insert(parts.end(), nut.begin(), nut.end());
  std::vector<std::string> texts = exportTexts(parts, "U3DAPI Initialization OK", "res ok");
  texts.insert(texts.end(), {"createScene() OK", "U3DAPI Release", "U3DAPI Release OK"});
  EXPECT_EQ(entries.textsAt(5000), texts);
  // The destination is logged at a level of its own, so it does not appear among the progress
  // texts compared above.
  EXPECT_EQ(entries.textsAt(10000), std::vector<std::string>{"Destination u3d file: " + scenePath_});
  EXPECT_TRUE(entries.textsAt(40000).empty());
  EXPECT_TRUE(entries.checkpoints.empty());
}

// Varies what the names and material numbers depend on: faces without colour, parts without
// triangles, two parts of one name, and no parts at all.
TEST_F(u3dExportTest, EachPartsMaterialsComeFromItsFaceColoursAndItsNamesFromItsPosition) {
  struct caseS {
    const char* fixture;
    std::vector<expectedPartS> parts;
  };
  // Parts without triangles take no material id: in the second fixture Red still gets id 1
  // although Empty stands before it. The two Plates differ by position alone, and their ids run
  // on, 1 and then 2, 3 and 4. Two uncoloured faces share a single material.
  const caseS cases[] = {
      {"uncoloured.gca", {{"Plain 0", "Plain Resource 1", {0, 0}, {1}}}},
      {"no_triangles.gca",
       {{"Empty 0", "Empty Resource 1", {}, {}},
        {"Red 1", "Red Resource 2", {0, 0}, {1}},
        {"Void 2", "Void Resource 3", {}, {}}}},
      {"same_name.gca",
       {{"Plate 0", "Plate Resource 1", {0}, {1}}, {"Plate 1", "Plate Resource 2", {0, 1, 2}, {2, 3, 4}}}},
      {"no_parts.gca", {}},
  };
  for (const caseS& c : cases) {
    std::filesystem::remove(scenePath_);
    // Emptied per case, so that the check for errors at the end of the loop speaks of this fixture
    // alone.
    std::ofstream(logPath_, std::ios::trunc);
    ASSERT_EQ(exportFixture(c.fixture), IFX_OK) << c.fixture;
    const refHandle<FEMeshAssemblyC> assembly = fixture(c.fixture);
    const exportedS file = readExport(scenePath_);
    EXPECT_EQ(file.models.size(), c.parts.size()) << c.fixture;
    EXPECT_EQ(file.meshes.size(), c.parts.size()) << c.fixture;
    for (size_t n = 0; n < c.parts.size(); ++n)
      expectPart(file, n, *assembly->GetParts()[static_cast<int>(n)], c.parts[n], c.fixture);
    // The scene's other stages run for every assembly: camera and light are written.
    const u3dread::fileT written = u3dread::readFile(scenePath_);
    // Counts the parts that have points, since these alone get a base mesh block.
    size_t withPositions = 0;
    for (const refHandle<FEMeshPartC>& part : assembly->GetParts())
      withPositions += !meshOf(*part).points.empty();
    size_t shaders = 0;
    for (const expectedPartS& part : c.parts) shaders += part.originalIds.size();
    // For uncoloured.gca, with one part, points and one material, this gives 4 + 2 + 1 + 4 = 11
    // blocks. Without parts the four blocks of camera and light remain.
    EXPECT_EQ(written.blocks.size(), 4 + 2 * c.parts.size() + withPositions + 4 * shaders)
        << c.fixture << ": camera and light chains, a node and a resource chain per part, light and view "
        << "resources, a base mesh per part with positions, and per material a texture chain, a shader, "
        << "the material and the texture's image";
    EXPECT_TRUE(log().textsAt(40000).empty()) << c.fixture;
  }
}

// Fails a call in the middle of the first part's mesh. Every later stage still runs and logs, but
// none may touch the SDK or create the file.
TEST_F(u3dExportTest, AFailedSetFaceMaterialIsReportedAndLeavesLaterPartsAloneButNotSaveAndRelease) {
  // Names the operation instead of a call number, so the case does not depend on how many SDK
  // calls come before it.
  sdkControl()->failOperation("IFXAuthorCLODMesh::SetFaceMaterial", IFX_E_UNDEFINED);
  EXPECT_EQ(exportFixture("two_parts.gca"), IFX_E_UNDEFINED);
  sdkControl()->clearFailures();
  // The export ends without releasing the SDK: the case releases it.
  EXPECT_EQ(IFXCOMUninitialize(), IFX_OK);
  // Read after the release, so that the journal has the case's own IFXCOMUninitialize as its last
  // line, which the comparison below expects.
  const std::vector<std::string> lines = journal();
  size_t failed = 0;
  while (failed < lines.size() && lines[failed].rfind("IFXAuthorCLODMesh::SetFaceMaterial", 0) != 0) ++failed;
  ASSERT_LT(failed, lines.size());
  EXPECT_EQ(lines[failed],
            "IFXAuthorCLODMesh::SetFaceMaterial(0) = " + std::to_string(IFX_E_UNDEFINED) + " injected");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(failed) + 1, lines.end()),
            std::vector<std::string>{"IFXCOMUninitialize() = 0"})
      << "no SDK call after the failure but the case's release";
  EXPECT_FALSE(std::filesystem::exists(scenePath_));

  const std::string report =
      "call pAuthorClodMesh->SetFaceMaterial(i, materialid) failed with " + std::to_string(IFX_E_UNDEFINED);
  const logS entries = log();
  EXPECT_EQ(entries.textsAt(40000), std::vector<std::string>{report});
  EXPECT_EQ(entries.checkpoints, std::vector<std::string>{report});
  // The expected texts are made from those of a clean run and then changed, which shows exactly
  // what the failure alters.
  std::vector<std::string> parts = partTexts(0, 2, "Bolt", 2);
  // Bolt's model building from the failure on, then Nut's without SDK calls.
  const auto readMeshEnd = std::find(parts.begin(), parts.end(), "readMesh() OK");
  *readMeshEnd = "readMesh() ERROR";
  // Replaces from the end of the mesh reading onward. The "res ok" that stands before readMesh was
  // logged ahead of the failure and stays.
  std::replace(readMeshEnd, parts.end(), std::string("res ok"), std::string("res fail"));
  std::vector<std::string> nut = partTexts(1, 2, "Nut", 2);
  // Nut's author mesh is never read: its creation is skipped.
  nut.erase(std::find(nut.begin(), nut.end(), "readMesh"),
            std::find(nut.begin(), nut.end(), "readMesh() OK") + 1);
  // The erased range covers the 15 texts from "readMesh" to "readMesh() OK". The getFaceToColorMap
  // texts of Nut's shading stay, because the shading still runs. All of Nut's status texts turn to
  // failure, as the code was negative before it began.
  std::replace(nut.begin(), nut.end(), std::string("res ok"), std::string("res fail"));
  parts.insert(parts.end(), nut.begin(), nut.end());
  std::vector<std::string> texts = exportTexts(parts, "U3DAPI Initialization OK", "res fail");
  // The last text: after a failed scene there is no "U3DAPI Release", in keeping with the SDK
  // being left for the caller to release.
  texts.push_back("createScene() ERROR");
  EXPECT_EQ(entries.textsAt(5000), texts);
}

// ---- the shading ----

using rgbT = std::array<uint8_t, 3>;

// What a written file holds of the shading: the model node chains in file order, the shaders,
// materials and textures by name with their counts in the file, the textures' declaration order
// and their images' PNG readings.
struct shadedFileS {
  // Shaders, materials and textures refer to each other by name in the file, so the maps below are
  // keyed by name to let the checks follow those references.
  std::vector<u3dread::chainT> models;
  std::map<std::string, u3dread::meshT> meshes;
  std::map<std::string, u3dread::litTextureShaderT> shaders;
  std::map<std::string, u3dread::materialT> materials;
  std::map<std::string, u3dread::textureDeclarationT> textures;
  // The order matters because a texture's place in it, counted from 1, has to equal the original
  // shading id of the faces that use it.
  std::vector<std::string> textureOrder;
  std::map<std::string, u3dread::textureContinuationT> images;
  // Counted beside the maps because a map keeps one entry per name: a name written twice gives two
  // blocks but one entry. The tests compare both numbers to detect such a collision.
  size_t shaderBlocks = 0, materialBlocks = 0, imageBlocks = 0;
};

// Goes once through the top-level blocks and sorts them by type. Chains have to be opened first,
// as model nodes and textures are both stored in chains; shaders, materials and image data are
// blocks of their own.
shadedFileS readShading(const std::string& path) {
  const u3dread::fileT file = u3dread::readFile(path);
  shadedFileS out;
  for (const u3dread::blockT& block : file.blocks) {
    switch (block.type) {
      case 0xFFFFFF14: {
        u3dread::chainT chain = u3dread::readChain(block);
        // Camera and light are node chains too, so the chain type alone is not enough. The type of
        // the first block inside separates the models, which are kept in file order and so can be
        // indexed by part number.
        if (chain.type == 0 && chain.blocks.at(0).type == 0xFFFFFF22) out.models.push_back(std::move(chain));
        if (chain.type == 2) {
          // The declaration in the chain gives the size and format of a texture; its image bytes
          // come in a separate block further on, joined to it by name.
          const u3dread::textureDeclarationT texture = u3dread::readTextureDeclaration(chain.blocks.at(0));
          out.textureOrder.push_back(texture.name);
          out.textures[texture.name] = texture;
        }
        break;
      }
      case 0xFFFFFF53: {
        const u3dread::litTextureShaderT shader = u3dread::readLitTextureShader(block);
        out.shaders[shader.name] = shader;
        ++out.shaderBlocks;
        break;
      }
      case 0xFFFFFF54: {
        const u3dread::materialT material = u3dread::readMaterial(block);
        out.materials[material.name] = material;
        ++out.materialBlocks;
        break;
      }
      case 0xFFFFFF5C: {
        const u3dread::textureContinuationT image = u3dread::readTextureContinuation(block);
        out.images[image.name] = image;
        ++out.imageBlocks;
        break;
      }
      default:
        break;
    }
  }
  out.meshes = u3dread::readMeshes(file);
  return out;
}

// The underscore keeps the two numbers apart: part 1 with colour 11 gives Texture1_11 and part 11
// with colour 1 gives Texture11_1. Without it both would be Texture111.
std::string indexedName(const std::string& base, size_t n, size_t k) {
  return base + std::to_string(n) + "_" + std::to_string(k);
}

const u3dread::matrixT identityMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Checks part n's shading against its colours in shader order: its node chain holds the node,
// the shading modifier (list k naming shader k) and the CLOD modifier; shader k lights material
// k and lays texture k, a 32 x 32 PNG of colour k, over it; its mesh has one shading per colour.
void expectShading(const shadedFileS& file, size_t n, const std::string& resource,
                   const std::vector<rgbT>& colours, const std::string& what) {
  // Follows the references as a viewer would: from the modifier's list to the shader, from there
  // to material and texture, and from the texture to its image. The ASSERTs stand before each
  // lookup whose failure would make the following lines throw or read past an end.
  ASSERT_LT(n, file.models.size()) << what;
  const u3dread::chainT& chain = file.models[n];
  ASSERT_EQ(chain.blocks.size(), 3u) << what << ": node, shading and CLOD modifier";
  ASSERT_EQ(chain.blocks[1].type, 0xFFFFFF45u) << what;
  const u3dread::shadingModifierT shading = u3dread::readShadingModifier(chain.blocks[1]);
  EXPECT_EQ(shading.chainIndex, 1u) << what;
  EXPECT_EQ(shading.attributes, 1u) << what << ": the mesh";
  EXPECT_EQ(u3dread::readClodModifier(chain.blocks[2]).chainIndex, 2u) << what;
  // List k must hold shader k and nothing else. A part without colours expects no lists at all,
  // and likewise no shadings in its mesh declaration.
  std::vector<std::vector<std::string>> lists;
  for (size_t k = 0; k < colours.size(); ++k) lists.push_back({indexedName("ShaderLitTexture", n, k)});
  EXPECT_EQ(shading.shaderLists, lists) << what;
  ASSERT_EQ(file.meshes.count(resource), 1u) << what;
  EXPECT_EQ(file.meshes.at(resource).declaration.shadings.size(), colours.size()) << what;
  for (size_t k = 0; k < colours.size(); ++k) {
    const std::string at = what + " colour " + std::to_string(k);
    const std::string shaderName = indexedName("ShaderLitTexture", n, k);
    const std::string textureName = indexedName("Texture", n, k);
    ASSERT_EQ(file.shaders.count(shaderName), 1u) << at;
    const u3dread::litTextureShaderT& shader = file.shaders.at(shaderName);
    EXPECT_EQ(shader.attributes, 1u) << at << ": lighting";
    EXPECT_EQ(shader.alphaFunction, 0x617u) << at << ": always";
    EXPECT_EQ(shader.colorBlend, 0x606u) << at;
    EXPECT_EQ(shader.renderPassFlags, 1u) << at;
    EXPECT_EQ(shader.channels, 1u) << at;
    EXPECT_EQ(shader.material, indexedName("Material", n, k)) << at;
    EXPECT_EQ(file.materials.count(shader.material), 1u) << at;
    ASSERT_EQ(shader.layers.size(), 1u) << at;
    const u3dread::textureLayerT& layer = shader.layers[0];
    EXPECT_EQ(layer.texture, textureName) << at;
    EXPECT_EQ(layer.intensity, 1.0f) << at;
    EXPECT_EQ(layer.blendFunction, 0u) << at << ": multiply";
    EXPECT_EQ(layer.blendSource, 1u) << at << ": constant";
    EXPECT_EQ(layer.blendConstant, 1.0f) << at;
    EXPECT_EQ(layer.mode, 0u) << at;
    EXPECT_EQ(layer.textureTransform, identityMatrix) << at;
    EXPECT_EQ(layer.wrapTransform, identityMatrix) << at;
    EXPECT_EQ(layer.repeat, 3u) << at;
    ASSERT_EQ(file.textures.count(textureName), 1u) << at;
    ASSERT_EQ(file.images.count(textureName), 1u) << at;
    const u3dread::textureDeclarationT& texture = file.textures.at(textureName);
    const u3dread::textureContinuationT& image = file.images.at(textureName);
    EXPECT_EQ(texture.width, 32u) << at;
    EXPECT_EQ(texture.height, 32u) << at;
    EXPECT_EQ(texture.imageType, 0x0Eu) << at;
    ASSERT_EQ(texture.images.size(), 1u) << at;
    EXPECT_EQ(texture.images[0].compression, 2u) << at << ": PNG";
    EXPECT_EQ(texture.images[0].channels, 0x0Eu) << at;
    // The byte count announced in the declaration must agree with the bytes that the image block
    // really holds.
    EXPECT_EQ(texture.images[0].byteCount, image.bytes.size()) << at;
    EXPECT_EQ(image.imageIndex, 0u) << at;
    // PNG is lossless, so the pixel can be compared exactly. One pixel is enough, because the even
    // fill of the whole image has a test of its own.
    const u3dread::pngT png = u3dread::readPng(image.bytes);
    EXPECT_EQ(png.width, 32u) << at;
    EXPECT_EQ(png.height, 32u) << at;
    EXPECT_EQ(png.firstPixel, colours[k]) << at;
  }
}

// Checks the shading of five fixtures: first each part's references and colours, then the totals
// over the file, which show that no entry was written twice or left over.
TEST_F(u3dExportTest, EachColourOfAPartGetsItsOwnMaterialShaderAndTextureInItsShadingModifier) {
  constexpr rgbT red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
  struct partS {
    std::string resource;
    std::vector<rgbT> colours;  // in shader order
  };
  struct caseS {
    const char* fixture;
    const char* what;
    std::vector<partS> parts;
  };
  std::vector<partS> twelve;
  // Part n has the colours 20 n, 20 j, 7 for j from 0 to 11. The largest channel is 20 * 11 = 220
  // and fits into a byte, and no two of the 144 colours are equal. Rising j means rising colour
  // keys, which is the order expected of the shaders.
  for (uint8_t n = 0; n < 12; ++n) {
    twelve.push_back({"P" + std::to_string(n) + " Resource " + std::to_string(n + 1), {}});
    for (uint8_t j = 0; j < 12; ++j)
      twelve.back().colours.push_back({static_cast<uint8_t>(20 * n), static_cast<uint8_t>(20 * j), 7});
  }
  // The part's own colour comes first, but just where some face is uncoloured; the face colours
  // follow by rising key. Blue is 0x0000FF, green 0x00FF00 and red 0xFF0000, hence blue, green,
  // red. The Nut has no uncoloured face and starts with blue at once.
  const caseS cases[] = {
      {"uncoloured.gca", "no coloured face: the part colour", {{"Plain Resource 1", {{7, 7, 7}}}}},
      {"two_parts.gca",
       "all coloured, no part colour (Nut); blue in both parts, one entry each",
       {{"Bolt Resource 1", {blue, red}}, {"Nut Resource 2", {blue, green}}}},
      {"three_colours.gca",
       "three colours and uncoloured faces: the part colour, then ascending keys",
       {{"Mixed Resource 1", {{9, 9, 9}, blue, green, red}}}},
      {"no_triangles.gca",
       "no triangles: no shader list entry, no material",
       {{"Empty Resource 1", {}}, {"Red Resource 2", {red}}, {"Void Resource 3", {}}}},
      {"twelve_parts.gca", "twelve parts of twelve colours: every name its own", twelve},
  };
  for (const caseS& c : cases) {
    std::filesystem::remove(scenePath_);
    ASSERT_EQ(exportFixture(c.fixture), IFX_OK) << c.what;
    const shadedFileS file = readShading(scenePath_);
    EXPECT_EQ(file.models.size(), c.parts.size()) << c.what;
    // Sums the colours of all parts, 144 for the last fixture, as the expected number of shaders,
    // materials, textures and images.
    size_t colours = 0;
    for (size_t n = 0; n < c.parts.size(); ++n) {
      expectShading(file, n, c.parts[n].resource, c.parts[n].colours,
                    c.what + (" part " + std::to_string(n)));
      colours += c.parts[n].colours.size();
    }
    // One block of each per colour, and names that never meet: as many entries as blocks.
    EXPECT_EQ(file.shaderBlocks, colours) << c.what;
    EXPECT_EQ(file.materialBlocks, colours) << c.what;
    EXPECT_EQ(file.textureOrder.size(), colours) << c.what;
    EXPECT_EQ(file.imageBlocks, colours) << c.what;
    EXPECT_EQ(file.shaders.size(), colours) << c.what;
    EXPECT_EQ(file.materials.size(), colours) << c.what;
    EXPECT_EQ(file.textures.size(), colours) << c.what;
    EXPECT_EQ(file.images.size(), colours) << c.what;
    EXPECT_TRUE(log().textsAt(40000).empty()) << c.what;
  }
}

// Starts from a face and follows the file to the colour a viewer would show, then compares it with
// the fixture's. This would reveal a shading index and a shader list that are each well formed but
// ordered differently.
TEST_F(u3dExportTest, EveryColouredFaceLeadsThroughItsShadingIdShaderAndTextureToItsColour) {
  ASSERT_EQ(exportFixture("two_parts.gca"), IFX_OK);
  const shadedFileS file = readShading(scenePath_);
  struct partS {
    std::string resource;
    std::vector<std::optional<rgbT>> faces;  // the fixture's face colours
  };
  const partS parts[] = {
      {"Bolt Resource 1", {rgbT{255, 0, 0}, std::nullopt}},
      {"Nut Resource 2", {rgbT{0, 255, 0}, rgbT{0, 0, 255}, rgbT{0, 255, 0}}},
  };
  ASSERT_EQ(file.models.size(), std::size(parts));
  for (size_t n = 0; n < std::size(parts); ++n) {
    const u3dread::meshT& mesh = file.meshes.at(parts[n].resource);
    ASSERT_TRUE(mesh.base);
    ASSERT_EQ(mesh.base->faces.size(), parts[n].faces.size());
    const u3dread::shadingModifierT shading = u3dread::readShadingModifier(file.models[n].blocks.at(1));
    for (size_t i = 0; i < parts[n].faces.size(); ++i) {
      // The Bolt's second face has no colour of its own and is shown in the part's colour, which
      // is not this test's subject.
      if (!parts[n].faces[i]) continue;
      const std::string what = parts[n].resource + " face " + std::to_string(i);
      const uint32_t k = mesh.base->faces[i].shading;
      ASSERT_LT(k, shading.shaderLists.size()) << what;
      ASSERT_EQ(shading.shaderLists[k].size(), 1u) << what;
      const u3dread::litTextureShaderT& shader = file.shaders.at(shading.shaderLists[k][0]);
      ASSERT_EQ(shader.layers.size(), 1u) << what;
      const std::string& texture = shader.layers[0].texture;
      EXPECT_EQ(u3dread::readPng(file.images.at(texture).bytes).firstPixel, *parts[n].faces[i]) << what;
      // The import finds a colour's texture by the original shading id: its place among the
      // texture declarations, from 1.
      const auto place = std::find(file.textureOrder.begin(), file.textureOrder.end(), texture);
      ASSERT_NE(place, file.textureOrder.end()) << what;
      // The Nut's green is its second colour and, after the Bolt's two textures and the Nut's
      // blue, the fourth declaration; its original shading id is therefore 4.
      EXPECT_EQ(mesh.declaration.shadings.at(k).originalShadingId,
                static_cast<uint32_t>(place - file.textureOrder.begin() + 1))
          << what;
    }
  }
}

// The number of the journal line's first call, counted from 1: a line of a run of calls counts
// each ("(0 to 5)" six).
uint64_t firstCallOf(const std::vector<std::string>& lines, const std::string& line) {
  // Counts the calls made before the line under test, so a match answers this number plus one.
  // After one plain line and one that ends in "(0 to 5)", the next line is call 1 + 6 + 1 = 8.
  uint64_t calls = 0;
  for (const std::string& text : lines) {
    if (text.rfind(line, 0) == 0) return calls + 1;
    const size_t to = text.find(" to ");
    const size_t open = text.rfind('(', to);
    // The bracket is sought backwards from " to ", so the one opening the range is found even when
    // the line has others before it. Without a range the search starts at the end, and its result
    // is not used.
    if (to != std::string::npos && open != std::string::npos) {
      // stoull stops at the first character that is no digit, so the closing bracket and the rest
      // of the line do no harm. The + 1 counts both ends of the range.
      calls += std::stoull(text.substr(to + 4)) - std::stoull(text.substr(open + 1)) + 1;
    } else {
      ++calls;
    }
  }
  // No call has the number 0, so it can stand for a line that was not found; the caller checks it
  // before use.
  return 0;
}

// Two exports: a clean one to learn the number of the modifier's creation, then one in which that
// call fails. At this point the part's shaders already exist and are held, which makes it a
// demanding place to check the releases.
TEST_F(u3dExportTest, AFailedShadingModifierCreationLeavesLaterPartsWithoutSdkCallsAndReleasesItsObjects) {
  ASSERT_EQ(exportFixture("two_parts.gca"), IFX_OK);
  // Class and interface identifier are one value, journaled by its first name.
  const std::string creation = "IFXCreateComponent(CID_IFXShadingModifier, CID_IFXShadingModifier)";
  const uint64_t call = firstCallOf(journal(), creation);
  ASSERT_NE(call, 0u);
  // Journal, log and file of the clean run are removed before the failing run, whose checks would
  // otherwise find the clean run's calls, texts and output.
  sdkControl()->clearJournal();
  std::ofstream(logPath_, std::ios::trunc);
  std::filesystem::remove(scenePath_);
  sdkControl()->failCall(call, IFX_E_UNDEFINED);
  EXPECT_EQ(exportFixture("two_parts.gca"), IFX_E_UNDEFINED);
  sdkControl()->clearFailures();
  // The export ends without releasing the SDK: the case's release answers 0 only when the shader
  // list, the shading modifier and every other object were released.
  EXPECT_EQ(IFXCOMUninitialize(), IFX_OK);
  const std::vector<std::string> lines = journal();
  const auto failed =
      std::find(lines.begin(), lines.end(), creation + " = " + std::to_string(IFX_E_UNDEFINED) + " injected");
  ASSERT_NE(failed, lines.end());
  // Objects are given up after the failure, as the release's answer shows, yet no line tells of
  // it: the journal does not record releases. An empty remainder therefore means no working call,
  // not that nothing was released.
  EXPECT_EQ(std::vector<std::string>(failed + 1, lines.end()),
            std::vector<std::string>{"IFXCOMUninitialize() = 0"})
      << "no SDK call after the failure but the case's release";
  EXPECT_FALSE(std::filesystem::exists(scenePath_));
  const logS entries = log();
  EXPECT_TRUE(entries.textsAt(40000).empty()) << "the shading reports no call text";
  const std::vector<std::string> texts = entries.textsAt(5000);
  // Bolt's shading ends in a failure; Nut's runs its texts without SDK calls.
  const auto boltEnd = std::find(texts.begin(), texts.end(), "setShader ok");
  // The first "setShader ok" is the Bolt's. It must have been found before the two texts in front
  // of it are read. The closing search starts behind it, so it proves that the export went on to
  // the Nut after the failure.
  ASSERT_NE(boltEnd, texts.end());
  EXPECT_EQ(*(boltEnd - 1), "res fail");
  EXPECT_EQ(*(boltEnd - 2), "createShader ok") << "every colour was shaded before the modifier";
  EXPECT_NE(std::find(boltEnd + 1, texts.end(), "partName: Nut"), texts.end());
}

// A failure at the very end: the scene succeeded and its file is whole, but the export still
// answers the code of the failed release instead of success.
TEST_F(u3dExportTest, AFailedReleaseOfTheSdkIsReportedAndIsTheExportsResult) {
  sdkControl()->failOperation("IFXCOMUninitialize", IFX_E_UNDEFINED);
  EXPECT_EQ(exportFixture("uncoloured.gca"), IFX_E_UNDEFINED);
  sdkControl()->clearFailures();
  EXPECT_EQ(readExport(scenePath_).models.size(), 1u) << "the file is written before the release";
  const logS entries = log();
  EXPECT_EQ(entries.textsAt(40000), std::vector<std::string>{"U3DAPI Release ERROR"});
  EXPECT_EQ(entries.checkpoints, std::vector<std::string>{"U3DAPI Release ERROR"});
  const std::vector<std::string> texts = entries.textsAt(5000);
  // Makes sure that stepping two back from the end stays inside the list. That the list ends with
  // "U3DAPI Release" shows that no "U3DAPI Release OK" follows.
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(texts.end() - 2, texts.end()),
            (std::vector<std::string>{"createScene() OK", "U3DAPI Release"}));
}

// A positive code is a warning, not a failure, since steps are skipped on negative codes alone.
// The start text reads ERROR nevertheless, while the export runs on, answers IFX_OK and releases
// its own start.
TEST_F(u3dExporterTest, APositiveStartOfTheSdkIsLoggedAsAnErrorAndTheExportGoesOn) {
  U3DExporterC exporter(PString(configuration(std::nullopt).c_str()));
  // The case's own start makes the export's a nested one, which warns.
  EXPECT_EQ(exporter.exportToFile(fixture("uncoloured.gca"), PString(scenePath_.c_str())), IFX_OK);
  EXPECT_EQ(readExport(scenePath_).models.size(), 1u);
  const std::vector<std::string> texts = log().textsAt(5000);
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 3),
            (std::vector<std::string>{"U3DAPI Initialization", "U3DAPI Initialization ERROR",
                                      "Call createScene()"}));
  EXPECT_EQ(texts.back(), "U3DAPI Release OK");
}

// Checks the numbering of face materials by itself: the function is called without an exporter
// object, a file or the SDK.
TEST(u3dExporterColourRanks, FollowTheSignedOrderOfTheColourKeys) {
  struct caseS {
    const char* what;
    uint32_t faces;
    QMap<int, int> faceColors;
    std::vector<uint32_t> expected;
  };
  // A rank is the colour's place in rising key order, moved up by one if any face is uncoloured,
  // as those take material 0. With 0xFF on face 1, 0x10 on face 2 and none on face 0 this gives 0,
  // 2, 1. Keys compare as signed numbers, so 0x80000001 is negative and comes before 0.
  const caseS cases[] = {
      {"no coloured face", 2, {}, {0, 0}},
      {"all coloured, ranks from 0", 3, {{0, 0x00FF00}, {1, 0xFF}, {2, 0x00FF00}}, {1, 0, 1}},
      {"some coloured, after the uncoloured material", 3, {{1, 0xFF}, {2, 0x10}}, {0, 2, 1}},
      {"a key with the highest bit set first",
       3,
       {{0, 0x7F000000}, {1, static_cast<int>(0x80000001u)}, {2, 0}},
       {2, 0, 1}},
      {"no faces", 0, {}, {}},
  };
  for (const caseS& c : cases) {
    // The second argument is the first one turned round, from colour to its faces. It is built
    // from the same data here because the function needs the two to agree.
    QMap<int, QList<int>> colorFaces;
    for (auto face = c.faceColors.cbegin(); face != c.faceColors.cend(); ++face)
      colorFaces[face.value()].append(face.key());
    EXPECT_EQ(U3DExporterC::faceMaterialIndices(c.faces, c.faceColors, colorFaces), c.expected) << c.what;
  }
}

// Without IFXCore.so beside the program the export ends before any scene: run by the case below
// in a copy of the program in a folder of its own.
TEST(u3dExportChild, WithoutTheCoreLibraryTheExportEndsBeforeAnyScene) {
  // The variable is set by the parent test alone. In an ordinary run of the whole program this
  // case is skipped, since the core library can then be loaded and the expected failure would not
  // occur.
  const char* path = std::getenv("U3D_EXPORT_CHILD_OUTPUT");
  if (!path) GTEST_SKIP() << "runs in a child process";
  U3DExporterC exporter(PString((std::string(path) + ".cfg").c_str()));
  EXPECT_EQ(exporter.exportToFile(fixture("two_parts.gca"), PString(path)), IFX_E_CANNOT_LOAD_LIBRARY);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Needs a process of its own, because the core library is looked for beside the running program.
// The program is copied into an empty folder and started there with a filter that selects the
// child case.
TEST(u3dExporterWithoutCore, TheExportAnswersTheFailedStartBeforeAnyScene) {
  const std::filesystem::path folder = testDir + "/without-core";
  // Starts from an empty folder, so that neither a library nor an output file from an earlier run
  // can lie beside the copy.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path program = folder / "u3dexporter_tests";
  std::filesystem::copy_file(testDir + "/u3dexporter_tests", program);
  const std::string output = (folder / "scene.u3d").string();
  // The copy finds the libraries of the installation tree by the library path, not beside itself.
  const std::string command = "LD_LIBRARY_PATH='" QUIL_INST_DIR "/bin/x86/64' U3D_EXPORT_CHILD_OUTPUT='" +
                              output + "' '" + program.string() + "' --gtest_filter=u3dExportChild.* >'" +
                              (folder / "child.log").string() + "' 2>&1";
  // system() returns a wait status and not the exit code, so it has to be taken apart: first
  // whether the child ended normally, then with which code. If either is wrong, the child's output
  // becomes the failure message.
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readText((folder / "child.log").string());
  // An exit code of 0 is not enough: the program also ends with 0 when the filter matches no test
  // or the case was skipped. The text with the number 1 shows that the case really ran and passed.
  EXPECT_NE(readText((folder / "child.log").string()).find("[  PASSED  ] 1 test"), std::string::npos);
  std::filesystem::remove_all(folder);
}

}  // namespace
