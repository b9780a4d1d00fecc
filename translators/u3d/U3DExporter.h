// The U3D exporter of u3dout: builds the scene of one export through the U3D SDK (core services,
// scene graph, camera, light, one model node per part with its model resource, its shading
// (materials, shaders and colour textures) and its CLOD modifier) and saves it as a U3D file. One exporter
// serves one export, on one thread.
//
// Every operation follows the SDK step convention: it logs its name on the channel
// "tavorin.libs.Translators.u3d" at 5000, makes an SDK step only while the result code is not
// negative and stores the step's result there; a failing step with a call text is reported as
// "call <text> failed with <result>" (a checkpoint and a log entry at 40000). Apart from the
// export's entries, no operation returns a value: the result code carries failure. exportToFile
// starts and releases the SDK (IFXCOMInitialize); the single steps need it started around them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <QList>
#include <QMap>
#include <QString>

#include "QuilMetaApi/math/matrixC4x4.h"
#include "quilcore/PString.h"
#include "quilcore/refHandle.h"
#include "u3d/IFXAuthorMesh.h"
#include "u3d/IFXCoreServices.h"
#include "u3d/IFXModifier.h"
#include "u3d/IFXNode.h"
#include "u3d/IFXPalette.h"
#include "u3d/IFXResources.h"
#include "u3d/IFXSceneGraph.h"
#include "u3d/IFXShading.h"
#include "u3d/IFXString.h"

class FEMeshAssemblyC;
class FEMeshPartC;
class FETriMesh;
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

  // One export: starts the SDK, builds the scene of the assembly and saves it into the file at
  // path, releases the SDK. Answers the start's result when it is negative, else the scene's
  // when that is negative (the SDK stays started then), else the release's.
  IFXRESULT exportToFile(refHandle<FEMeshAssemblyC> assembly, const PString& path);
  // Every stage of the scene in order: set-up, the models of the parts, saving, release. Answers
  // the result code.
  IFXRESULT createScene(const refHandle<FEMeshAssemblyC>& assembly, const PString& path);
  // Per part at position n: the model node "<name> n" with the part's placement, its model resource
  // "<name> Resource n+1", its shading and its CLOD modifier.
  void createModel(const refHandle<FEMeshAssemblyC>& assembly);
  // The part's author mesh compiled into the model resource of the name, put into the generator
  // palette (resourceIndex takes its entry id) and made the model node's resource.
  void createAuthorMeshComponent(const refHandle<FEMeshPartC>& part, U32& resourceIndex,
                                 const IFXString& resourceName);
  // Fills the author CLOD mesh member from the part; pointCount takes the part's point count.
  // Answers the last SDK result (IFX_E_INVALID_POINTER without an author mesh).
  IFXRESULT readMesh(const refHandle<FEMeshPartC>& part, U32& pointCount);
  // The coloured faces of the mesh: face index to colour key (the colour's RGBA integer) and colour
  // key to its faces in ascending order. Faces without a readable colour are in neither map.
  void getFaceToColorMap(const FETriMesh& mesh, QMap<int, int>& faceColors,
                         QMap<int, QList<int>>& colorFaces);
  // The material index of each of faces: 0 for a face without colour; for a coloured face its
  // colour's rank in ascending (signed) key order, plus 1 when some faces have no colour.
  static std::vector<U32> faceMaterialIndices(U32 faces, const QMap<int, int>& faceColors,
                                              const QMap<int, QList<int>>& colorFaces);
  // The shading of the part: per entry k of its colour list (the part colour first when some faces
  // have none, then the face colours in ascending signed key order) a material, a lit-texture
  // shader and a solid-colour texture named base name + "_" + k, shader k serving the faces of
  // material index k; a shading modifier with their list at the end of the model node's chain.
  // Takes the model node's modifier chain for the CLOD modifier and releases the model node.
  void setShader(const refHandle<FEMeshPartC>& part, const IFXString& shaderName,
                 const IFXString& materialName, const IFXString& textureName);
  // A lit-texture shader of the material and of a new texture of the colour, in the shader
  // palette as shaderName; shaderId takes its entry id. The caller releases shader.
  void createShader(IFXShaderLitTexture*& shader, U32& shaderId, U32 materialId, const IFXString& shaderName,
                    const IFXString& textureName, U32 channels, int32_t color);
  // A 32 x 32 texture of the colour in the texture palette as textureName; textureId takes its
  // entry id.
  void createTexture(IFXPalette* texturePalette, U32& textureId, const IFXString& textureName, int32_t color);
  // The colour list of setShader: the colour keys of the coloured faces, after the part colour
  // when some of the faces have none.
  static std::vector<int32_t> shadingColors(U32 faces, int32_t partColor,
                                            const QMap<int, QList<int>>& colorFaces);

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
  // Writes the marked scene into the file at path (the whole path, whatever its length), whole
  // or not at all; a failure leaves the file at path as it was and failure() says why.
  void saveModel(const PString& path);
  // Why the last export could not write its file; empty when it could or failed before.
  const QString& failure() const { return failure_; }
  // Releases the world node and the node palette.
  void releaseCamera();
  // Releases the scene graph and the core services.
  void releaseScene();

 protected:
  // Result of the last SDK step: negative, a step failed and later steps make no SDK call. The
  // export driver clears it before the scene set-up; it starts at 0.
  IFXRESULT result_ = IFX_OK;
  QString failure_;
  IFXCoreServices* coreServices_ = nullptr;
  IFXNode* worldNode_ = nullptr;
  IFXSceneGraph* sceneGraph_ = nullptr;
  IFXPalette* nodePalette_ = nullptr;
  // The current model node's chain, fetched by the shading, released by addCLODModifier.
  IFXModifierChain* modifierChain_ = nullptr;
  // The current part's objects, cleared by initModelNode.
  IFXModel* modelNode_ = nullptr;
  IFXAuthorCLODResource* authorClodResource_ = nullptr;
  IFXAuthorCLODMesh* authorClodMesh_ = nullptr;
  IFXPalette* generatorPalette_ = nullptr;
  IFXGeometryCompiler* geometryCompiler_ = nullptr;
  // Author materials written for all parts so far.
  U32 materialCount_ = 0;
  std::unique_ptr<PConfig> configuration_;
};
