// The U3D exporter of u3dout: builds the scene of one export through the U3D SDK (core services,
// scene graph, camera, light, one model node per part with its CLOD modifier, materials) and
// saves it as a U3D file. One exporter serves one export, on one thread.
//
// Every operation follows the SDK step convention: it logs its name on the channel
// "tavorin.libs.Translators.u3d" at 5000, makes an SDK step only while the result code is not
// negative and stores the step's result there; a failing step with a call text is reported as
// "call <text> failed with <result>" (a checkpoint and a log entry at 40000). No operation
// returns a value: the result code carries failure. The SDK must be started (IFXCOMInitialize)
// around the use of the exporter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "QuilMetaApi/math/matrixC4x4.h"
#include "quilcore/PString.h"
#include "quilcore/refHandle.h"
#include "u3d/IFXCoreServices.h"
#include "u3d/IFXModifier.h"
#include "u3d/IFXNode.h"
#include "u3d/IFXPalette.h"
#include "u3d/IFXResources.h"
#include "u3d/IFXSceneGraph.h"
#include "u3d/IFXString.h"

class FEMeshAssemblyC;
class PConfig;

class U3DExporterC {
 public:
  // The colour image of a texture: 32 x 32 pixels of 3 bytes.
  static constexpr size_t textureColorBytes = 32 * 32 * 3;

  // Opens the configuration file (read now; a missing file gives the defaults).
  explicit U3DExporterC(const PString& configurationPath);
  ~U3DExporterC();
  U3DExporterC(const U3DExporterC&) = delete;
  U3DExporterC& operator=(const U3DExporterC&) = delete;

  // Core services (base profile) and their scene graph.
  void initScene();
  // Node palette and world node (kept), view node "Camera1" with view resource "CameraResource1";
  // the camera is the same for every assembly.
  void initCamera(const refHandle<FEMeshAssemblyC>& assembly);
  // Light node "PointLight1" with light resource "LightResource1".
  void initLight();
  // A model node of the name in the node palette, child of the world node; nodeId is not changed.
  void initModelNode(U32 nodeId, const IFXString& nodeName);
  // The current model node's transform: elements 0 to 2 of each row of matrix (doubles 3, 7, 11
  // and 15 are not used; 12 to 14 are the translation).
  void setTranslationMatrix(const matrixC4x4<double>& matrix);
  // Releases the current part's geometry compiler, author CLOD mesh, generator palette and author
  // CLOD resource; the model node stays.
  void releaseModelNode();
  // Appends a CLOD modifier (level 1, no screen-space control) to the modifier chain member and
  // releases the chain.
  void addCLODModifier();
  // One material resource named materialName in the material palette, coloured from block
  // "Material" of the configuration (read on every call). The caller releases materialResource
  // and materialPalette, which are set as far as the steps got.
  void createMaterial(U32& materialId, const IFXString& materialName, IFXMaterialResource*& materialResource,
                      IFXPalette*& materialPalette);
  // Fills image with the colour's pixels: bits 16 to 23, 8 to 15 and 0 to 7 of color each.
  void createTextureColor(int32_t color, std::span<U8, textureColorBytes> image);
  // Writes the marked scene into the file at path (the whole path, whatever its length).
  void saveModel(const PString& path);
  // Releases the world node and the node palette.
  void releaseCamera();
  // Releases the scene graph and the core services.
  void releaseScene();

 protected:
  // Result of the last SDK step: negative, a step failed and later steps make no SDK call. The
  // export driver clears it before the scene set-up; it starts at 0.
  IFXRESULT result_ = IFX_OK;
  IFXCoreServices* coreServices_ = nullptr;
  IFXNode* worldNode_ = nullptr;
  IFXSceneGraph* sceneGraph_ = nullptr;
  IFXPalette* nodePalette_ = nullptr;
  // The current model node's chain, fetched by the shading, released by addCLODModifier.
  IFXModifierChain* modifierChain_ = nullptr;
  // The current part's objects, cleared by initModelNode.
  IFXModel* modelNode_ = nullptr;
  IFXUnknown* authorClodResource_ = nullptr;
  IFXUnknown* authorClodMesh_ = nullptr;
  IFXPalette* generatorPalette_ = nullptr;
  IFXUnknown* geometryCompiler_ = nullptr;
  // Author materials written for all parts so far.
  U32 materialCount_ = 0;
  std::unique_ptr<PConfig> configuration_;
};
