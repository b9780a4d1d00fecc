// The U3D exporter's scene set-up and saving.
#include "translators/u3d/U3DExporter.h"

#include <algorithm>
#include <array>
#include <utility>

#include <vector>

#include <QHash>

#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComString.h"
#include "geomcore/FEMeshAssemblyC.h"
#include "geomcore/FEMeshPartC.h"
#include "geomcore/FETriMesh.h"
#include "geomcore/Math3D.h"
#include "outfile/outputFile.h"
#include "quilcore/PConfig.h"
#include "quilcore/PProgress.h"
#include "translators/jt/faceColor.h"
#include "translators/u3d/u3dSdkSteps.h"
#include "u3d/IFXCOM.h"
#include "u3d/IFXIdentifiers.h"
#include "u3d/IFXWriteManager.h"

namespace {

using u3dsteps::destinationLevel;
using u3dsteps::progressLevel;
using u3dsteps::sdkStepsC;
using u3dsteps::slot;

// The camera and the light: fixed, whatever the exported assembly.
constexpr F32 viewFieldOfView = 34.515877f;
constexpr IFXF32Rect viewport{0, 0, 200.0f, 200.0f};
constexpr F32 lightPlace[3] = {31.295425f, -134.06844f, 19.701351f};
// Palette entry 0 is used in two places: initCamera fetches the world node from it, and the view
// resource gets the same number as its root node, so the camera looks at the tree under which the
// parts are hung.
constexpr U32 worldNodeId = 0;

// The keys of block "Material" in the order they are read: ambient, diffuse, specular and
// emission, red, green and blue each.
struct colourKeyS {
  const char* key;
  // Kept as text because the configuration lookup takes it in this form; createMaterial turns the
  // answer into a number with GetDouble.
  const char* defaultValue;
};
// createMaterial addresses this table by position: entries 0 to 2 are ambient, 3 to 5 diffuse, 6
// to 8 specular and 9 to 11 emission. Moving a row changes which colour a key feeds.
constexpr colourKeyS materialKeys[12] = {
    {"AmbientR", "1.0"},  {"AmbientG", "1.0"},  {"AmbientB", "1.0"},  {"DiffuseR", "1.0"},
    {"DiffuseG", "1.0"},  {"DiffuseB", "1.0"},  {"SpecularR", "1.0"}, {"SpecularG", "1.0"},
    {"SpecularB", "1.0"}, {"EmissionR", "0.5"}, {"EmissionG", "0.5"}, {"EmissionB", "0.5"},
};
constexpr U32 materialQuality = 250;
// Shaders and their textures: 32 x 32 pixels of one colour.
constexpr U32 textureQuality = 250;
constexpr U32 textureSide = 32;

// A part's meshes.
constexpr int meshSizeHint = 16384;
constexpr U32 meshQuality = 250;
// Every face of every part uses texture coordinates 0, 1 and 2 of the four on layer 1.
constexpr IFXVector4 texCoords[4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0}};
// The names readMesh gives to its SetTexCoord steps. One loop index selects both the name and the
// coordinate, so this array must keep the length and order of texCoords.
constexpr const char* texCoordCalls[4] = {
    "pAuthorClodMesh->SetTexCoord(0, &tc1)", "pAuthorClodMesh->SetTexCoord(1, &tc2)",
    "pAuthorClodMesh->SetTexCoord(2, &tc3)", "pAuthorClodMesh->SetTexCoord(3, &tc4)"};
constexpr U32 texFaceLayer = 1;
// The three numbers are positions in texCoords, giving the corners (0,0), (1,0) and (1,1). One
// triple can serve all faces because a texture has the same colour in each pixel.
constexpr IFXAuthorFace texFace{0, 1, 2};

// A name for the SDK: the text's characters, as the local 8-bit form (UTF-8 here) holds them all.
IFXString sdkString(const QString& text) { return IFXString(text.toStdWString()); }

mzComStringC logText(const QString& text) { return mzComStringC(text.toStdWString().c_str()); }

// Narrows the coordinates to the SDK's 32-bit floats. convertMetaTree asks unwritableCoordinateIn
// about the meshes before it starts the exporter, and gives up when that returns a reason.
IFXVector3 vectorOf(const FETriMeshVertexC& vertex) {
  return {static_cast<F32>(vertex.GetX()), static_cast<F32>(vertex.GetY()), static_cast<F32>(vertex.GetZ())};
}

}  // namespace

// Brackets the export between the SDK's start and its release. The answer is the first failure
// code of start or scene; when neither failed it is what IFXCOMUninitialize returned, so a zero
// here means that the release went well too.
IFXRESULT U3DExporterC::exportToFile(refHandle<FEMeshAssemblyC> assembly, const PString& path) {
  const sdkStepsC steps(result_, nullptr, __PRETTY_FUNCTION__);
  steps.log("U3DAPI Initialization");
  const IFXRESULT started = IFXCOMInitialize();
  // Two different tests follow: whatever differs from IFX_OK is logged as an error, but only a
  // code that IFXFAILURE recognises ends the export. A success code other than IFX_OK is therefore
  // logged and the work goes on.
  if (started != IFX_OK) steps.log("U3DAPI Initialization ERROR");
  if (IFXFAILURE(started)) return started;
  if (started == IFX_OK) steps.log("U3DAPI Initialization OK");

  steps.log("Call createScene()");
  const IFXRESULT scene = createScene(assembly, path);
  if (scene != IFX_OK) steps.log("createScene() ERROR");
  // The code returned here is result_ as createScene left it; a text reason, if saveModel had one,
  // is found in failure_.
  if (IFXFAILURE(scene)) return scene;
  if (scene == IFX_OK) steps.log("createScene() OK");

  steps.log("U3DAPI Release");
  const IFXRESULT released = IFXCOMUninitialize();
  if (released != IFX_OK) {
    steps.report(mzComStringC("U3DAPI Release ERROR"));
  } else {
    steps.log("U3DAPI Release OK");
  }
  return released;
}

// Builds the scene, saves it and lets it go. The helpers share their objects through members and
// their status through result_, on which each of them sets up its own sdkStepsC. There is no early
// return between them, so the releases at the end are also reached after a failed step.
IFXRESULT U3DExporterC::createScene(const refHandle<FEMeshAssemblyC>& assembly, const PString& path) {
  sdkStepsC steps(result_, nullptr, __PRETTY_FUNCTION__);
  steps.logAt(destinationLevel,
              [&] { return mzComStringC("Destination u3d file: %1").arg(logText(path.toQString())); });
  // An exporter can be used again: the status and the reason of an earlier export must not colour
  // this one. The scene objects still held are dropped here, while nodePalette_, modifierChain_
  // and the objects of a part are dropped by the helpers that fill them anew.
  result_ = IFX_OK;
  failure_.clear();
  IFXRELEASE(coreServices_);
  IFXRELEASE(worldNode_);
  IFXRELEASE(sceneGraph_);
  // The order is fixed by what the helpers hand on: initScene provides sceneGraph_, initCamera
  // takes nodePalette_ and worldNode_ from it, and initLight and createModel hang their nodes
  // below that world node.
  initScene();
  initCamera(assembly);
  initLight();
  createModel(assembly);
  steps.logStatus();
  // Must come before the two releases: saving marks and writes sceneGraph_ and initialises the
  // write manager with coreServices_.
  saveModel(path);
  steps.log("begin release");
  releaseCamera();
  steps.logStatus();
  releaseScene();
  steps.logStatus();
  steps.log("Finished Export");
  return result_;
}

// Takes the parts one after another through node, placement, geometry, shaders and level-of-detail
// modifier. modelNode_ lives from initModelNode to the end of setShader, and modifierChain_ from
// there to the end of addCLODModifier, so these calls cannot change places.
void U3DExporterC::createModel(const refHandle<FEMeshAssemblyC>& assembly) {
  const sdkStepsC steps(result_, "createModel", __PRETTY_FUNCTION__);
  IFXRELEASE(modifierChain_);
  // A null assembly is treated like one without parts: the loop does not run, and the scene holds
  // just the camera and the light.
  const QList<refHandle<FEMeshPartC>> parts =
      assembly.isNull() ? QList<refHandle<FEMeshPartC>>() : assembly->GetParts();
  const int count = parts.size();
  // Not advanced: the scope only frames the parts' work. An assembly without parts takes a whole step.
  const PProgress progress(0, 100, count > 0 ? 100.0 / count : 100.0, false);
  for (int n = 0; n < count; ++n) {
    const refHandle<FEMeshPartC>& part = parts[n];
    const QString name = part->GetName().toQString();
    steps.logAt(progressLevel, [&] { return mzComStringC("Part: %1/%2").arg(n + 1).arg(count); });
    steps.logAt(progressLevel, [&] { return mzComStringC("partName: %1").arg(logText(name)); });
    // The placement passes through a double matrix unchanged; the step down to 32-bit floats is
    // made in setTranslationMatrix.
    Math3DMatrix placement;
    Math3DCopyMatrix(placement, part->GetMatrix());
    matrixC4x4<double> matrix;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) matrix.at(r, c) = placement[r][c];
    // The part's number ends each name, so parts with equal names still get palette entries of
    // their own. Nodes count from 0 and resources from 1: a first part called Bolt gives the node
    // "Bolt 0", the resource "Bolt Resource 1" and the shader base name "ShaderLitTexture0".
    const QString number = QString::number(n);
    const QString nodeName = name + QStringLiteral(" ") + number;
    const QString resourceName = name + QStringLiteral(" Resource ") + QString::number(n + 1);
    steps.logAt(progressLevel,
                [&] { return mzComStringC("modelNodeName: %1 %2").arg(logText(name)).arg(n); });
    steps.logAt(progressLevel, [&] {
      return mzComStringC("modelResourceName: %1 Resource %2").arg(logText(name)).arg(n + 1);
    });
    initModelNode(static_cast<U32>(n), sdkString(nodeName));
    setTranslationMatrix(matrix);
    // A variable of its own, since createAuthorMeshComponent takes it by reference and lets the
    // generator palette write to it.
    U32 resourceIndex = static_cast<U32>(n + 1);
    createAuthorMeshComponent(part, resourceIndex, sdkString(resourceName));
    // Lets go of the mesh, compiler, palette and resource of this part but not of modelNode_,
    // which setShader still needs.
    releaseModelNode();
    const QString shaderName = QStringLiteral("ShaderLitTexture") + number;
    const QString materialName = QStringLiteral("Material") + number;
    const QString textureName = QStringLiteral("Texture") + number;
    steps.logAt(progressLevel, [&] {
      return mzComStringC("setShader shaderName:%1, matName=%2, textureName=%3")
          .arg(logText(shaderName))
          .arg(logText(materialName))
          .arg(logText(textureName));
    });
    // Besides attaching the shaders this fetches modifierChain_, to which addCLODModifier then
    // appends.
    setShader(part, sdkString(shaderName), sdkString(materialName), sdkString(textureName));
    addCLODModifier();
  }
}

// Turns a part into a geometry resource and ties it to the current model node: readMesh fills the
// author mesh, the compiler makes authorClodResource_ from it, the generator palette stores that
// resource, and the node refers to it by its index. initModelNode must have run for the part.
void U3DExporterC::createAuthorMeshComponent(const refHandle<FEMeshPartC>& part, U32& resourceIndex,
                                             const IFXString& resourceName) {
  sdkStepsC steps(result_, "createAuthorMeshComponent", __PRETTY_FUNCTION__);
  steps.logStatus();
  steps.quietCall([&] {
    return IFXCreateComponent(CID_IFXAuthorCLODMesh, IID_IFXAuthorCLODMesh, slot(authorClodMesh_));
  });
  // Set by readMesh to the number of positions; it stays 0 when there is no author mesh to fill.
  U32 points = 0;
  // readMesh keeps a status of its own and returns it, so its outcome enters this method as the
  // result of one step.
  steps.quietCall([&] { return readMesh(part, points); });
  steps.quietCall([&] {
    return IFXCreateComponent(CID_IFXGeometryCompiler, IID_IFXGeometryCompiler, slot(geometryCompiler_));
  });
  steps.logStatus();
  steps.quietCall(geometryCompiler_,
                  [&](IFXGeometryCompiler& compiler) { return compiler.SetSceneGraph(sceneGraph_); });
  steps.logStatus();
  IFXGeometryCompilerParams params;
  params.compression.defaultQuality = {1, meshQuality};
  // The minimum resolution is the part's full number of positions, not a reduced one. points is
  // known only after readMesh, which is why the parameters are filled in this late.
  params.compression.minimumResolution = {1, points};
  steps.quietCall(geometryCompiler_, [&](IFXGeometryCompiler& compiler) {
    return compiler.Compile(resourceName, authorClodMesh_, &authorClodResource_, 0, &params);
  });
  steps.logStatus();
  steps.quietCall(sceneGraph_, [&](IFXSceneGraph& graph) {
    return graph.GetPalette(IFXSceneGraph::GENERATOR, &generatorPalette_);
  });
  // Add receives the address of resourceIndex, so the two steps below work with the index the
  // palette gives and do not rely on the n + 1 that came from createModel.
  steps.quietCall(generatorPalette_,
                  [&](IFXPalette& generators) { return generators.Add(resourceName, &resourceIndex); });
  steps.quietCall(generatorPalette_, [&](IFXPalette& generators) {
    return generators.SetResourcePtr(resourceIndex, authorClodResource_);
  });
  // The link between node and geometry is this index into the generator palette, not a pointer, so
  // the resource has to be registered first.
  steps.quietCall(modelNode_, [&](IFXModel& model) { return model.SetResourceIndex(resourceIndex); });
  steps.logStatus();
  steps.log("createAuthorMeshComponent end");
}

// Copies the part's triangles into the author mesh. Everything is first gathered in vectors,
// because the SDK wants the final counts before the first element is set. Faces are numbered in
// the order of the triangle iterator, and the positions, normals and materials of a face all rely
// on that number.
IFXRESULT U3DExporterC::readMesh(const refHandle<FEMeshPartC>& part, U32& pointCount) {
  IFXRESULT last = IFX_OK;
  sdkStepsC steps(last, "readMesh", __PRETTY_FUNCTION__);
  // Leaves pointCount untouched.
  if (!authorClodMesh_) return IFX_E_INVALID_POINTER;
  IFXAuthorCLODMesh& mesh = *authorClodMesh_;
  FETriMesh triangles(meshSizeHint);
  part->GetTriMesh(triangles);
  // Gives the vertices the numbers that the position faces read below through GetNumber. These
  // numbers have to agree with the order in which the point list is walked, since a position's
  // index is its place in that walk.
  triangles.ReNumber();
  FETriMeshVertexListC& points = triangles.GetPointList();
  steps.log("readMesh1");

  const U32 positionCount = static_cast<U32>(points.GetCount());
  pointCount = positionCount;
  std::vector<IFXVector3> positions;
  positions.reserve(positionCount);
  // The list carries its own iteration state, so the walk has to be set to the start before the
  // first NextIteration.
  points.StartIteration();
  while (const FETriMeshVertexC* point = points.NextIteration()) positions.push_back(vectorOf(*point));
  steps.log("readMesh2");

  const U32 faces = static_cast<U32>(triangles.GetTriangleCount());
  QMap<int, int> faceColors;
  QMap<int, QList<int>> colorFaces;
  getFaceToColorMap(triangles, faceColors, colorFaces);
  steps.log("readMesh2: after getFaceToColorMap");
  // One material for each distinct colour, and one more when some face has none. With 10 faces of
  // which 7 carry 2 colours this gives 3; with all 10 coloured it gives 2. shadingColors must
  // arrive at the same number, as material k of the mesh is drawn with entry k of the shader list.
  const U32 materials =
      static_cast<U32>(colorFaces.size()) + (static_cast<U32>(faceColors.size()) < faces ? 1 : 0);
  steps.log("readMesh2: after materialCount");

  std::vector<IFXVector3> normals;
  std::vector<IFXAuthorFace> positionFaces, normalFaces;
  normals.reserve(3 * size_t{faces});
  positionFaces.reserve(faces);
  normalFaces.reserve(faces);
  steps.log("readMesh3");
  FETriMeshTriangleIteratorC walk = triangles.GetTriangleIterator();
  while (const FETriMeshTriangleS* triangle = walk.Next()) {
    // Positions are shared between faces but normals are not: each triangle appends its own, so
    // the third triangle (face 2) refers to normals 6, 7 and 8.
    const U32 first = static_cast<U32>(normals.size());
    positionFaces.push_back({static_cast<U32>(triangle->vertices[0]->GetNumber()),
                             static_cast<U32>(triangle->vertices[1]->GetNumber()),
                             static_cast<U32>(triangle->vertices[2]->GetNumber())});
    normalFaces.push_back({first, first + 1, first + 2});
    // Must add exactly three normals per triangle, because the description below announces 3 *
    // faces and the SetNormal loop reads that many.
    for (const FETriMeshVertexC* normal : triangle->normals) normals.push_back(vectorOf(*normal));
  }
  steps.log("readMesh4");

  // The counts announced here bound the loops that follow; a count that differs from the vectors
  // would make a loop read past their end or leave elements unset.
  IFXAuthorMeshDesc desc;
  desc.NumFaces = faces;
  desc.NumPositions = positionCount;
  desc.NumNormals = 3 * faces;
  desc.NumTexCoords = static_cast<U32>(std::size(texCoords));
  desc.NumMaterials = materials;
  // Allocate fixes the largest sizes the mesh can hold and SetMeshDesc the sizes in use; here they
  // are the same.
  steps.quietCall([&] { return mesh.Allocate(&desc); });
  steps.quietCall([&] { return mesh.SetMeshDesc(&desc); });
  steps.log("readMesh5");
  // The loops test ok() so that a failed element ends the copying instead of running through the
  // rest of a large mesh.
  for (U32 p = 0; p < positionCount && steps.ok(); ++p)
    steps.quietCall([&] { return mesh.SetPosition(p, &positions[p]); });
  for (U32 f = 0; f < faces && steps.ok(); ++f)
    steps.quietCall([&] { return mesh.SetPositionFace(f, &positionFaces[f]); });
  for (U32 v = 0; v < desc.NumNormals && steps.ok(); ++v)
    steps.quietCall([&] { return mesh.SetNormal(v, &normals[v]); });
  steps.log("readMesh6");
  for (U32 f = 0; f < faces && steps.ok(); ++f)
    steps.quietCall([&] { return mesh.SetNormalFace(f, &normalFaces[f]); });
  // One record serves all materials of the part, with just its id changed. It announces normals
  // and one texture layer but no diffuse or specular colours, as a face gets its colour from the
  // texture that setShader makes.
  IFXAuthorMaterial record;
  record.NumTextureLayers = 1;
  record.DiffuseColors = 0;
  record.SpecularColors = 0;
  record.Normals = 1;
  for (U32 j = 0; j < materials && steps.ok(); ++j) {
    // Ids run on across the parts. When earlier parts have brought materialCount_ to 3, the two
    // materials of this part get 4 and 5.
    record.OriginalMaterialID = materialCount_ + j + 1;
    steps.quietCall([&] { return mesh.SetMaterial(j, &record); });
  }
  steps.log("readMesh7");
  // Raised after the loop, which still needs the old value for its ids, and by the announced
  // number of materials even when a step failed.
  materialCount_ += materials;

  for (U32 t = 0; t < std::size(texCoords); ++t)
    steps.call(texCoordCalls[t], [&] { return mesh.SetTexCoord(t, &texCoords[t]); });
  steps.log("readMesh8");
  for (U32 f = 0; f < faces && steps.ok(); ++f)
    steps.call("pAuthorClodMesh->SetTexFace(1, i, &texFace)",
               [&] { return mesh.SetTexFace(texFaceLayer, f, &texFace); });
  // Positions in this vector are face numbers and its values are material numbers below the count
  // computed above.
  const std::vector<U32> faceMaterials = faceMaterialIndices(faces, faceColors, colorFaces);
  for (U32 f = 0; f < faces && steps.ok(); ++f) {
    steps.call("pAuthorClodMesh->SetFaceMaterial(i, materialid)",
               [&] { return mesh.SetFaceMaterial(f, faceMaterials[f]); });
  }
  steps.log("readMesh9");
  steps.log(last != IFX_OK ? "readMesh() ERROR" : "readMesh() OK");
  return last;
}

// Sorts the faces by colour in two directions: face to colour, and colour to its faces in
// ascending order. Faces without a usable colour appear in neither map, which is how the callers
// notice that the part's own colour is needed. Both maps must be empty on entry.
void U3DExporterC::getFaceToColorMap(const FETriMesh& mesh, QMap<int, int>& faceColors,
                                     QMap<int, QList<int>>& colorFaces) {
  const sdkStepsC steps(result_, "getFaceToColorMap", __PRETTY_FUNCTION__);
  // The faces of a part share few colour texts: each distinct one is parsed once (up to a bound).
  constexpr int parsedTexts = 4096;
  // Keyed by the colour text. Once the bound is reached, further new texts are parsed each time
  // they occur, with the same result. A text whose parsing throws is not stored either.
  QHash<QString, PColorF> parsed;
  FETriMeshTriangleIteratorC walk = mesh.GetTriangleIterator();
  int face = 0;
  // The count is raised in the loop header, so that the continue below also moves on to the next
  // number. Otherwise the faces after an uncoloured one would get the colour of a neighbour.
  for (; const FETriMeshTriangleS* triangle = walk.Next(); ++face) {
    PColorF colour = noFaceColor;
    try {
      // A triangle without an attribute keeps noFaceColor and is left out of both maps.
      if (triangle->attribute) {
        const QString text = triangle->attribute->GetText().toQString();
        const auto known = parsed.constFind(text);
        if (known != parsed.constEnd()) {
          colour = *known;
        } else {
          colour = parseFaceColorText(PString(text));
          if (parsed.size() < parsedTexts) parsed.insert(text, colour);
        }
      }
    } catch (...) {
      // An unreadable colour: the face has none.
    }
    if (colour == noFaceColor) continue;
    // As a signed number a colour with its top bit set is negative and sorts first in the map. The
    // order itself does not matter, but faceMaterialIndices and shadingColors both depend on
    // walking the keys in the same one.
    const int key = static_cast<int>(colour.getRGBAint());
    faceColors.insert(faceColors.constEnd(), face, key);  // faces ascend: at the end
    colorFaces[key].append(face);
  }
  steps.log("end getFaceToColorMap");
}

// Gives each face its material number. With 5 faces, faces 1 and 3 in colour A, face 4 in colour B
// and A sorting before B, the result is 0, 1, 0, 1, 2: number 0 is kept for the uncoloured faces,
// and the colours follow in key order.
std::vector<U32> U3DExporterC::faceMaterialIndices(U32 faces, const QMap<int, int>& faceColors,
                                                   const QMap<int, QList<int>>& colorFaces) {
  std::vector<U32> materials(faces, 0);
  // When all faces are coloured no number is kept back, and the first colour itself gets 0.
  const U32 first = static_cast<U32>(faceColors.size()) < faces ? 1 : 0;
  U32 rank = 0;
  for (auto colour = colorFaces.cbegin(); colour != colorFaces.cend(); ++colour, ++rank) {
    for (const int face : colour.value()) {
      // Face numbers outside the mesh are passed over, so a map that does not fit the face count
      // cannot write beyond the vector.
      if (face >= 0 && static_cast<U32>(face) < faces) materials[static_cast<size_t>(face)] = first + rank;
    }
  }
  return materials;
}

// Lists the colours in the order of the material numbers from faceMaterialIndices. In the example
// given there the list is the part's colour, A, B; with all five faces coloured it would be A, B.
// A part without faces gives an empty list.
std::vector<int32_t> U3DExporterC::shadingColors(U32 faces, int32_t partColor,
                                                 const QMap<int, QList<int>>& colorFaces) {
  // Adding up the lists gives the number of coloured faces. It equals the size of the face map,
  // since getFaceToColorMap enters a face once in each, so this test and the one in
  // faceMaterialIndices agree.
  size_t coloured = 0;
  for (const QList<int>& list : colorFaces) coloured += static_cast<size_t>(list.size());
  std::vector<int32_t> colours;
  if (coloured < faces) colours.push_back(partColor);
  for (auto colour = colorFaces.cbegin(); colour != colorFaces.cend(); ++colour)
    colours.push_back(colour.key());
  return colours;
}

// Makes a material, a texture and a shader for each colour of the part and hangs them on the model
// node as one shading modifier. At the end modelNode_ is released, and modifierChain_ stays held
// for addCLODModifier.
void U3DExporterC::setShader(const refHandle<FEMeshPartC>& part, const IFXString& shaderName,
                             const IFXString& materialName, const IFXString& textureName) {
  sdkStepsC steps(result_, "setShader", __PRETTY_FUNCTION__);
  steps.logStatus();
  IFXShaderList* shaderList = nullptr;
  IFXShadingModifier* shadingModifier = nullptr;
  steps.quietCall([&] { return IFXCreateComponent(CID_IFXShaderList, IID_IFXShaderList, slot(shaderList)); });

  // The triangles are fetched anew, as readMesh keeps none. They are not renumbered here: the
  // colours depend on the order of the triangles and not on vertex numbers.
  FETriMesh triangles(meshSizeHint);
  part->GetTriMesh(triangles);
  const U32 faces = static_cast<U32>(triangles.GetTriangleCount());
  QMap<int, int> faceColors;
  QMap<int, QList<int>> colorFaces;
  getFaceToColorMap(triangles, faceColors, colorFaces);
  const std::vector<int32_t> colours =
      shadingColors(faces, static_cast<int32_t>(part->GetColor().getRGBAint()), colorFaces);
  const U32 count = static_cast<U32>(colours.size());
  // The list gets its size before the loop, which then fills the places 0 to count - 1.
  steps.quietCall(shaderList, [&](IFXShaderList& list) { return list.Allocate(count, 0); });

  // Base name and colour index joined by "_": part 1 with colour 11 and part 11 with colour 1
  // would otherwise share one name, and a palette answers a taken name with its entry.
  const auto indexed = [](const IFXString& base, U32 k) {
    return IFXString(std::wstring(base.Raw()) + L"_" + std::to_wstring(k));
  };
  for (U32 k = 0; k < count; ++k) {
    const int32_t colour = colours[k];
    U32 materialId = 0;
    IFXMaterialResource* materialResource = nullptr;
    IFXPalette* materialPalette = nullptr;
    createMaterial(materialId, indexed(materialName, k), materialResource, materialPalette);
    IFXShaderLitTexture* shader = nullptr;
    U32 shaderId = 0;
    // The shader finds its material by materialId, so createMaterial has to run first for the same
    // k.
    createShader(shader, shaderId, materialId, indexed(shaderName, k), indexed(textureName, k), 1, colour);
    // Place k must hold the shader for colours[k], because the faces of the mesh refer to their
    // material by this position. The list stores the id from the shader palette, which is why the
    // pointers can be released right after.
    steps.quietCall(shaderList, [&](IFXShaderList& list) { return list.SetShader(k, shaderId); });
    IFXRELEASE(materialResource);
    IFXRELEASE(materialPalette);
    IFXRELEASE(shader);
  }

  steps.quietCall([&] {
    return IFXCreateComponent(CID_IFXShadingModifier, IID_IFXShadingModifier, slot(shadingModifier));
  });
  steps.quietCall(shadingModifier,
                  [&](IFXShadingModifier& modifier) { return modifier.SetSceneGraph(sceneGraph_); });
  steps.quietCall(shadingModifier, [&](IFXShadingModifier& modifier) {
    return modifier.SetElementShaderList(0, shaderList, 1);
  });
  // The chain is reached through the model node, so it has to be fetched before modelNode_ is
  // released below. It is kept in the member because the next modifier goes on the same chain.
  steps.quietCall(modelNode_, [&](IFXModel& model) { return model.GetModifierChain(&modifierChain_); });
  steps.quietCall(modifierChain_, [&](IFXModifierChain& chain) {
    return chain.AddModifier(*shadingModifier, IFXModifierChain::END, 1);
  });
  IFXRELEASE(modelNode_);
  IFXRELEASE(shaderList);
  IFXRELEASE(shadingModifier);
  steps.logStatus();
  steps.log("setShader ok");
}

// Makes a lit, textured shader, enters it in the shader palette and gives it a texture of one
// colour. The palette's id comes back in shaderId; the shader itself comes back as a reference
// that the caller has to release.
void U3DExporterC::createShader(IFXShaderLitTexture*& shader, U32& shaderId, U32 materialId,
                                const IFXString& shaderName, const IFXString& textureName, U32 channels,
                                int32_t color) {
  sdkStepsC steps(result_, "createShader", __PRETTY_FUNCTION__);
  steps.logStatus();
  IFXPalette* shaderPalette = nullptr;
  IFXPalette* texturePalette = nullptr;
  steps.log("createShader: GetPalette");
  steps.quietCall(sceneGraph_, [&](IFXSceneGraph& graph) {
    return graph.GetPalette(IFXSceneGraph::SHADER, &shaderPalette);
  });
  steps.log("createShader: IFXCreateComponent CID_IFXShaderLitTexture");
  steps.quietCall(
      [&] { return IFXCreateComponent(CID_IFXShaderLitTexture, IID_IFXShaderLitTexture, slot(shader)); });
  steps.log("createShader: SetSceneGraph");
  steps.quietCall(shader, [&](IFXShaderLitTexture& lit) { return lit.SetSceneGraph(sceneGraph_); });
  steps.log("createShader: SetQualityFactorX");
  if (steps.ok() && shader) shader->SetQualityFactorX(textureQuality, IFXQUALITY_ALL);
  steps.log("createShader: SetMaterialID");
  steps.quietCall(shader, [&](IFXShaderLitTexture& lit) { return lit.SetMaterialID(materialId); });
  steps.log("createShader:  pShaderPalette->Add");
  steps.quietCall(shaderPalette, [&](IFXPalette& shaders) { return shaders.Add(shaderName, &shaderId); });
  steps.log("createShader:  SetResourcePtr");
  steps.quietCall(shaderPalette,
                  [&](IFXPalette& shaders) { return shaders.SetResourcePtr(shaderId, shader); });
  steps.log("createShader:  SetChannels");
  // setShader passes 1 for channels, so the texture set further down goes to layer channels - 1,
  // which is 0.
  steps.quietCall(shader, [&](IFXShaderLitTexture& lit) { return lit.SetChannels(channels); });
  steps.log("createShader:  SetDrawFaces");
  steps.quietCall(shader, [](IFXShaderLitTexture& lit) { return lit.SetDrawFaces(1); });
  steps.log("createShader:  GetPalette IFXSceneGraph::TEXTURE");
  steps.quietCall(sceneGraph_, [&](IFXSceneGraph& graph) {
    return graph.GetPalette(IFXSceneGraph::TEXTURE, &texturePalette);
  });
  steps.log("createShader:  createTexture");
  U32 textureId = 0;
  // Comes before SetTextureID, because textureId gets its value from the texture palette in there.
  createTexture(texturePalette, textureId, textureName, color);
  steps.log("createShader:  SetTextureID");
  steps.quietCall(shader,
                  [&](IFXShaderLitTexture& lit) { return lit.SetTextureID(channels - 1, textureId); });
  steps.log("createShader:  release");
  IFXRELEASE(shaderPalette);
  IFXRELEASE(texturePalette);
  steps.logStatus();
  steps.log("createShader ok");
}

// Fills a raw image with the colour, hands it to a new texture object and enters that under
// textureName. The palette is borrowed from createShader, which also releases it; the texture
// object made here is released here.
void U3DExporterC::createTexture(IFXPalette* texturePalette, U32& textureId, const IFXString& textureName,
                                 int32_t color) {
  sdkStepsC steps(result_, "createTexture", __PRETTY_FUNCTION__);
  IFXTextureObject* texture = nullptr;
  steps.quietCall(
      [&] { return IFXCreateComponent(CID_IFXTextureObject, IID_IFXTextureObject, slot(texture)); });
  // Unchecked: the quality of a texture that was made.
  if (steps.ok() && texture) texture->SetQualityFactorX(textureQuality, IFXQUALITY_ALL);
  steps.quietCall(texture, [&](IFXTextureObject& object) { return object.SetSceneGraph(sceneGraph_); });
  // Sized with the same constant as the span's fixed extent, so the span covers the buffer
  // exactly.
  std::vector<U8> image(textureColorBytes);
  createTextureColor(color, std::span<U8, textureColorBytes>(image.data(), textureColorBytes));
  // Describes the raw bytes to the SDK. Sides and size have to fit together: at three bytes per
  // pixel, 32 x 32 pixels take 3072 bytes.
  STextureSourceInfo source;
  source.m_name = textureName;
  source.m_height = textureSide;
  source.m_width = textureSide;
  source.m_size = static_cast<U32>(textureColorBytes);
  steps.quietCall(texture,
                  [&](IFXTextureObject& object) { return object.SetRawImage(&source, image.data()); });
  steps.quietCall(texturePalette,
                  [&](IFXPalette& textures) { return textures.Add(textureName, &textureId); });
  steps.quietCall(texturePalette,
                  [&](IFXPalette& textures) { return textures.SetResourcePtr(textureId, texture); });
  IFXRELEASE(texture);
  steps.log("createTexture ok");
}

U3DExporterC::U3DExporterC(const PString& configurationPath)
    : configuration_(std::make_unique<PConfig>(configurationPath, true)) {}

// Defined here rather than in the class, because destroying the owned PConfig needs its complete
// type, which PConfig.h supplies to this source.
U3DExporterC::~U3DExporterC() = default;

// Fills coreServices_ and sceneGraph_, on which the other set-up steps and saveModel build.
// createScene has released the former ones by then.
void U3DExporterC::initScene() {
  sdkStepsC steps(result_, "initScene", __PRETTY_FUNCTION__);
  u3dsteps::createCoreServices(steps, coreServices_, sceneGraph_);
}

// Sets up the view node with its view resource, and on the way fetches nodePalette_ and
// worldNode_, which the light and the parts use later. Only the camera's own objects are released
// at the end; those two stay until releaseCamera.
void U3DExporterC::initCamera(const refHandle<FEMeshAssemblyC>& /*assembly*/) {
  sdkStepsC steps(result_, "initCamera", __PRETTY_FUNCTION__);
  IFXRELEASE(nodePalette_);
  IFXView* viewNode = nullptr;
  IFXViewResource* viewResource = nullptr;
  IFXPalette* viewPalette = nullptr;
  U32 viewNodeId = 0;
  U32 viewResourceId = 0;
  const IFXString viewNodeName(L"Camera1");
  const IFXString viewResourceName(L"CameraResource1");

  steps.call("IFXCreateComponent(CID_IFXView, IID_IFXView, (void**)&pViewNode)",
             [&] { return IFXCreateComponent(CID_IFXView, IID_IFXView, slot(viewNode)); });
  steps.call("pViewNode->SetSceneGraph(pSceneGraph)", viewNode,
             [&](IFXView& view) { return view.SetSceneGraph(sceneGraph_); });
  steps.call("pSceneGraph->GetPalette(IFXSceneGraph::NODE, &pNodePalette)", sceneGraph_,
             [&](IFXSceneGraph& graph) { return graph.GetPalette(IFXSceneGraph::NODE, &nodePalette_); });
  // Needs the node palette from the step before and has to come ahead of AddParent, which hangs
  // the camera below this node.
  steps.call(
      "pNodePalette->GetResourcePtr(0, IID_IFXNode, (void**)&pWorldNode)", nodePalette_,
      [&](IFXPalette& nodes) { return nodes.GetResourcePtr(worldNodeId, IID_IFXNode, slot(worldNode_)); });
  steps.call("pViewNode->AddParent(pWorldNode)", viewNode,
             [&](IFXView& view) { return view.AddParent(worldNode_); });
  steps.call("pNodePalette->Add(viewNodeName, &viewNodeID)", nodePalette_,
             [&](IFXPalette& nodes) { return nodes.Add(viewNodeName, &viewNodeId); });
  steps.call("pNodePalette->SetResourcePtr(viewNodeID, pViewNode)", nodePalette_,
             [&](IFXPalette& nodes) { return nodes.SetResourcePtr(viewNodeId, viewNode); });
  // The world node itself moves nothing, so the matrices of the light and the parts below it are
  // already their places in the scene.
  const IFXMatrix4x4 identity;
  steps.call("pWorldNode->SetMatrix(0, &matrix)", worldNode_,
             [&](IFXNode& world) { return world.SetMatrix(0, &identity); });
  steps.call("IFXCreateComponent(CID_IFXViewResource, IID_IFXViewResource,(void**)&pViewResource)", [&] {
    return IFXCreateComponent(CID_IFXViewResource, IID_IFXViewResource, slot(viewResource));
  });
  steps.call("pViewResource->SetSceneGraph(pSceneGraph)", viewResource,
             [&](IFXViewResource& resource) { return resource.SetSceneGraph(sceneGraph_); });
  steps.call("pSceneGraph->GetPalette((IFXSceneGraph::VIEW), &pViewPalette)", sceneGraph_,
             [&](IFXSceneGraph& graph) { return graph.GetPalette(IFXSceneGraph::VIEW, &viewPalette); });
  steps.call("pViewPalette->Add(viewResourceName, &viewResourceID)", viewPalette,
             [&](IFXPalette& views) { return views.Add(viewResourceName, &viewResourceId); });
  // The node knows its resource by the palette's id, so this has to follow the Add that supplies
  // it.
  steps.call("pViewNode->SetViewResourceID(viewResourceID)", viewNode,
             [&](IFXView& view) { return view.SetViewResourceID(viewResourceId); });
  steps.call("pViewPalette->SetResourcePtr(viewResourceID, pViewResource)", viewPalette,
             [&](IFXPalette& views) { return views.SetResourcePtr(viewResourceId, viewResource); });
  steps.call("pViewResource->SetRootNode(worldNodeID, 0)", viewResource,
             [&](IFXViewResource& resource) { return resource.SetRootNode(worldNodeId, 0); });
  steps.call("pViewNode->SetViewport(rect)", viewNode,
             [&](IFXView& view) { return view.SetViewport(viewport); });
  steps.call("pViewNode->SetProjection(viewProjection)", viewNode,
             [&](IFXView& view) { return view.SetProjection(viewFieldOfView); });
  // Unchecked, also after a failed step: the view's attributes, a three-point perspective.
  if (viewNode) viewNode->SetAttributes(0);

  IFXRELEASE(viewPalette);
  IFXRELEASE(viewResource);
  IFXRELEASE(viewNode);
}

// Makes a light node below the world node and a light resource it refers to by id, in the same
// pattern as the camera. It uses nodePalette_ and worldNode_ and therefore runs after initCamera.
void U3DExporterC::initLight() {
  sdkStepsC steps(result_, "initLight", __PRETTY_FUNCTION__);
  IFXLight* lightNode = nullptr;
  IFXLightResource* lightResource = nullptr;
  IFXPalette* lightPalette = nullptr;
  U32 lightNodeId = 0;
  U32 lightResourceId = 0;
  const IFXString lightNodeName(L"PointLight1");
  const IFXString lightResourceName(L"LightResource1");

  steps.call("IFXCreateComponent(CID_IFXLight, IID_IFXLight, (void**)&pLightNode)",
             [&] { return IFXCreateComponent(CID_IFXLight, IID_IFXLight, slot(lightNode)); });
  steps.call("pLightNode->SetSceneGraph(pSceneGraph)", lightNode,
             [&](IFXLight& light) { return light.SetSceneGraph(sceneGraph_); });
  steps.call("pLightNode->AddParent(pWorldNode)", lightNode,
             [&](IFXLight& light) { return light.AddParent(worldNode_); });
  steps.call("pNodePalette->Add(lightNodeName, &lightNodeID)", nodePalette_,
             [&](IFXPalette& nodes) { return nodes.Add(lightNodeName, &lightNodeId); });
  steps.call("pNodePalette->SetResourcePtr(lightNodeID, pLightNode)", nodePalette_,
             [&](IFXPalette& nodes) { return nodes.SetResourcePtr(lightNodeId, lightNode); });
  IFXMatrix4x4 place;
  // Elements 12, 13 and 14 of the SDK's matrix hold the translation; the rest stays the identity,
  // so the light is moved but not turned.
  std::copy(std::begin(lightPlace), std::end(lightPlace), place.m + 12);
  steps.call("pLightNode->SetMatrix(0, &matrix)", lightNode,
             [&](IFXLight& light) { return light.SetMatrix(0, &place); });
  steps.call("IFXCreateComponent(CID_IFXLightResource, IID_IFXLightResource,(void**)&pLightResource)", [&] {
    return IFXCreateComponent(CID_IFXLightResource, IID_IFXLightResource, slot(lightResource));
  });
  steps.call("pLightResource->SetSceneGraph(pSceneGraph)", lightResource,
             [&](IFXLightResource& resource) { return resource.SetSceneGraph(sceneGraph_); });
  // Unchecked, also after a failed step: a directional light (its attenuation has no effect),
  // white, at full intensity.
  if (lightResource) {
    const F32 attenuation[3] = {0.0f, 0.0f, 0.0f};
    lightResource->SetType(IFXLightResource::DIRECTIONAL);
    lightResource->SetAttenuation(attenuation);
    lightResource->SetColor(IFXVector4{1.0f, 1.0f, 1.0f, 1.0f});
    lightResource->SetIntensity(1.0f);
  }
  steps.call("pSceneGraph->GetPalette(IFXSceneGraph::LIGHT, &pLightPalette)", sceneGraph_,
             [&](IFXSceneGraph& graph) { return graph.GetPalette(IFXSceneGraph::LIGHT, &lightPalette); });
  steps.call("pLightPalette->Add(lightResourceName, &lightResourceID)", lightPalette,
             [&](IFXPalette& lights) { return lights.Add(lightResourceName, &lightResourceId); });
  steps.call("pLightPalette->SetResourcePtr(lightResourceID, pLightResource)", lightPalette,
             [&](IFXPalette& lights) { return lights.SetResourcePtr(lightResourceId, lightResource); });
  steps.call("pLightNode->SetLightResourceID(lightResourceID)", lightNode,
             [&](IFXLight& light) { return light.SetLightResourceID(lightResourceId); });

  IFXRELEASE(lightPalette);
  IFXRELEASE(lightResource);
  IFXRELEASE(lightNode);
}

// Starts a part: a new model node below the world node, entered in the node palette under its
// name. The later steps for the part find it in modelNode_.
void U3DExporterC::initModelNode(U32 nodeId, const IFXString& nodeName) {
  sdkStepsC steps(result_, "initModelNode", __PRETTY_FUNCTION__);
  // The previous part's objects are released by then; one still held is released, not lost.
  IFXRELEASE(modelNode_);
  IFXRELEASE(authorClodResource_);
  IFXRELEASE(authorClodMesh_);
  IFXRELEASE(generatorPalette_);
  IFXRELEASE(geometryCompiler_);
  // A copy that the palette can overwrite with the id it gives. The pointer is then stored under
  // that id, whatever number the part has.
  U32 entryId = nodeId;
  steps.quietCall([&] { return IFXCreateComponent(CID_IFXModel, IID_IFXModel, slot(modelNode_)); });
  steps.quietCall(modelNode_, [&](IFXModel& model) { return model.SetSceneGraph(sceneGraph_); });
  steps.quietCall(modelNode_, [&](IFXModel& model) { return model.AddParent(worldNode_); });
  steps.quietCall(nodePalette_, [&](IFXPalette& nodes) { return nodes.Add(nodeName, &entryId); });
  steps.quietCall(nodePalette_, [&](IFXPalette& nodes) { return nodes.SetResourcePtr(entryId, modelNode_); });
}

// Sets the whole placement of the current node and not just its translation: the first three
// values of all four rows are taken over, rotation and scale included.
void U3DExporterC::setTranslationMatrix(const matrixC4x4<double>& matrix) {
  sdkStepsC steps(result_, "setTranslationMatrix", __PRETTY_FUNCTION__);
  IFXMatrix4x4 transform;  // the identity: elements 3, 7 and 11 stay 0, 15 stays 1
  for (int r = 0; r < 4; ++r) {
    // Index 4 * r + c puts the last row at elements 12, 13 and 14, the place of the translation,
    // as in initLight. Values are narrowed to 32-bit floats here.
    for (int c = 0; c < 3; ++c) transform.m[4 * r + c] = static_cast<F32>(matrix.m[4 * r + c]);
  }
  steps.quietCall(modelNode_, [&](IFXModel& model) { return model.SetMatrix(0, &transform); });
}

// Drops the geometry objects of a part once its resource is in the generator palette. modelNode_
// is left alone for setShader, which releases it.
void U3DExporterC::releaseModelNode() {
  sdkStepsC steps(result_, "releaseModelNode", __PRETTY_FUNCTION__);
  IFXRELEASE(geometryCompiler_);
  IFXRELEASE(authorClodMesh_);
  IFXRELEASE(generatorPalette_);
  IFXRELEASE(authorClodResource_);
}

// Appends the level-of-detail modifier to the chain that setShader fetched for the same part, so
// it stands behind the shading modifier. Afterwards the chain is released and the next part brings
// its own.
void U3DExporterC::addCLODModifier() {
  sdkStepsC steps(result_, "addCLODModifier", __PRETTY_FUNCTION__);
  IFXCLODModifier* modifier = nullptr;
  steps.quietCall(
      [&] { return IFXCreateComponent(CID_IFXCLODModifier, IID_IFXCLODModifier, slot(modifier)); });
  steps.quietCall(modifier, [&](IFXCLODModifier& clod) { return clod.SetSceneGraph(sceneGraph_); });
  // Level 1.0 is the full mesh. With the screen space control switched off in the next step, the
  // level is not reduced with the size of the part on the screen.
  steps.quietCall(modifier, [](IFXCLODModifier& clod) { return clod.SetLevelOfDetail(1.0f); });
  steps.quietCall(modifier, [](IFXCLODModifier& clod) { return clod.SetScreenSpaceControl(0); });
  steps.quietCall(modifierChain_, [&](IFXModifierChain& chain) {
    return chain.AddModifier(*modifier, IFXModifierChain::END, 1);
  });
  IFXRELEASE(modifierChain_);
  IFXRELEASE(modifier);
  steps.log("addCLODModifier ok");
}

// Makes a material from the configured colours and enters it in the material palette. The resource
// and the palette come back as references that the caller has to release, also when a later step
// fails.
void U3DExporterC::createMaterial(U32& materialId, const IFXString& materialName,
                                  IFXMaterialResource*& materialResource, IFXPalette*& materialPalette) {
  sdkStepsC steps(result_, "createMaterial", __PRETTY_FUNCTION__);
  steps.logStatus();
  std::array<F32, std::size(materialKeys)> colours{};
  // The values come from block "Material" for each material alike, so materials of different faces
  // have equal colours; the difference between the faces lies in their textures.
  for (size_t n = 0; n < colours.size(); ++n) {
    const colourKeyS& entry = materialKeys[n];
    colours[n] = static_cast<F32>((*configuration_)(entry.key, "Material", entry.defaultValue).GetDouble());
  }
  // Picks three neighbouring values as red, green and blue and adds an alpha of 1. colour(3), for
  // example, takes DiffuseR, DiffuseG and DiffuseB.
  const auto colour = [&](size_t first) {
    return IFXVector4{colours[first], colours[first + 1], colours[first + 2], 1.0f};
  };

  steps.quietCall(sceneGraph_, [&](IFXSceneGraph& graph) {
    return graph.GetPalette(IFXSceneGraph::MATERIAL, &materialPalette);
  });
  steps.quietCall([&] {
    return IFXCreateComponent(CID_IFXMaterialResource, IID_IFXMaterialResource, slot(materialResource));
  });
  steps.quietCall(materialResource,
                  [&](IFXMaterialResource& material) { return material.SetSceneGraph(sceneGraph_); });
  // Unchecked, once the resource belongs to the scene graph.
  if (steps.ok()) materialResource->SetQualityFactorX(materialQuality);
  steps.quietCall(materialPalette,
                  [&](IFXPalette& materials) { return materials.Add(materialName, &materialId); });
  steps.quietCall(materialPalette, [&](IFXPalette& materials) {
    return materials.SetResourcePtr(materialId, materialResource);
  });
  steps.quietCall(materialResource,
                  [&](IFXMaterialResource& material) { return material.SetAmbient(colour(0)); });
  steps.quietCall(materialResource,
                  [&](IFXMaterialResource& material) { return material.SetDiffuse(colour(3)); });
  steps.quietCall(materialResource,
                  [&](IFXMaterialResource& material) { return material.SetSpecular(colour(6)); });
  steps.quietCall(materialResource,
                  [&](IFXMaterialResource& material) { return material.SetEmission(colour(9)); });
  steps.quietCall(materialResource, [](IFXMaterialResource& material) { return material.SetOpacity(1.0f); });
  steps.quietCall(materialResource,
                  [](IFXMaterialResource& material) { return material.SetReflectivity(0.5f); });
  steps.logStatus();
  steps.log("createMaterial ok");
}

// Repeats one pixel over the whole image. The length must be a multiple of three, as each round
// writes three bytes without looking at the rest.
void U3DExporterC::createTextureColor(int32_t color, std::span<U8, textureColorBytes> image) {
  const sdkStepsC steps(result_, "createTextureColor", __PRETTY_FUNCTION__);
  // Unsigned, so that shifting a colour with its top bit set brings in no sign bits.
  const auto bits = static_cast<uint32_t>(color);
  // Takes bits 16 to 23, then 8 to 15, then 0 to 7, and drops the top byte: 0x00FF8000 becomes the
  // bytes FF, 80, 00.
  const U8 pixel[3] = {static_cast<U8>(bits >> 16), static_cast<U8>(bits >> 8), static_cast<U8>(bits)};
  for (size_t at = 0; at < image.size(); at += std::size(pixel))
    std::copy(std::begin(pixel), std::end(pixel), &image[at]);
}

// Writes the scene through the SDK's write manager into a file buffer. The status stays in
// result_; failure_ gets a text when a named target could not be written.
void U3DExporterC::saveModel(const PString& path) {
  sdkStepsC steps(result_, "saveModel", __PRETTY_FUNCTION__);
  IFXWriteManager* writeManager = nullptr;
  IFXWriteBuffer* writeBuffer = nullptr;
  IFXFile* file = nullptr;
  steps.quietCall(
      [&] { return IFXCreateComponent(CID_IFXWriteManager, IID_IFXWriteManager, slot(writeManager)); });
  steps.quietCall(writeManager, [&](IFXWriteManager& manager) { return manager.Initialize(coreServices_); });
  steps.quietCall(
      [&] { return IFXCreateComponent(CID_IFXFileWriteBuffer, IID_IFXWriteBuffer, slot(writeBuffer)); });
  // Asks the buffer for its file interface: opening and closing go through file, while the write
  // manager is given writeBuffer, and both are the same object.
  steps.quietCall(writeBuffer,
                  [&](IFXWriteBuffer& buffer) { return buffer.QueryInterface(IID_IFXFile, slot(file)); });
  steps.log("open dest file");
  // The SDK writes a new file beside the target, which replaces the target once written and
  // closed: a failed write leaves the old file as it was.
  const auto write = [&](const QString& beside, QString& why) {
    // The local 8-bit form of file names is UTF-8 here, which holds every character: the SDK
    // gets the whole path, whatever its length.
    const IFXString destination(beside.toStdWString());
    steps.quietCall(file, [&](IFXFile& output) { return output.Open(destination.Raw()); });
    // Noted before marking and writing, as a failure there also clears ok() and would hide that
    // the file is open and has to be closed.
    const bool opened = steps.ok();
    steps.quietCall(sceneGraph_, [](IFXSceneGraph& graph) { return graph.Mark(); });
    steps.log("begin write");
    steps.quietCall(writeManager, [&](IFXWriteManager& manager) {
      return manager.Write(writeBuffer, IFXEXPORT_EVERYTHING);
    });
    steps.log("cleanup");
    // Closed also after a failed write, so that no descriptor stays on the file.
    if (opened) {
      // Remembers the state before closing. A failed Close becomes the result when the write had
      // succeeded; after a failed write the earlier code is the real cause and is kept.
      const bool written = steps.ok();
      const IFXRESULT closed = file->Close();
      if (written && IFXFAILURE(closed)) result_ = closed;
    }
    // The reason shows the code as eight hexadecimal digits. The cast to unsigned matters for
    // negative codes: -1 reads 0xffffffff.
    if (!steps.ok())
      why = QStringLiteral("the U3D writer answered 0x%1")
                .arg(static_cast<uint32_t>(result_), 8, 16, QLatin1Char('0'));
    return steps.ok();
  };
  QString error;
  if (!steps.ok() || path.toQString().isEmpty()) {
    // Nothing to write, or no file named: the SDK's own answer (a name it cannot open) stands.
    (void)write(path.toQString(), error);
  } else if (!makeFileWhole(path.toQString(), write, &error)) {
    // The SDK's steps all went well but the file could not be put in place, so result_ gets a
    // failure code here; without it createScene would report success. A failure of the SDK keeps
    // its own code.
    if (steps.ok()) result_ = IFX_E_CANNOT_OPEN_FILE;
    // convertMetaTree prefers this text to its general message with the number when it fills the
    // response.
    failure_ = error;
    steps.report(logText(error));
  }
  IFXRELEASE(file);
  IFXRELEASE(writeBuffer);
  IFXRELEASE(writeManager);
  steps.logStatus();
  steps.log("saveModel ok");
}

// Gives back the world node and the node palette that initCamera fetched. It runs after saving and
// before the scene graph they came from is released.
void U3DExporterC::releaseCamera() {
  const sdkStepsC steps(result_, "releaseCamera", __PRETTY_FUNCTION__);
  IFXRELEASE(worldNode_);
  IFXRELEASE(nodePalette_);
}

// The last SDK objects of the export, the graph before the core services. They have to be gone
// before exportToFile calls IFXCOMUninitialize.
void U3DExporterC::releaseScene() {
  const sdkStepsC steps(result_, "releaseScene", __PRETTY_FUNCTION__);
  IFXRELEASE(sceneGraph_);
  IFXRELEASE(coreServices_);
}
