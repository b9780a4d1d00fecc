#include "sketchup/skpModelWriter.h"

#include <cmath>
#include <memory>
#include <vector>

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/mesh/mMeshAsm.h"
#include "QuilMetaApi/mesh/mMeshLists.h"
#include "QuilMetaApi/mesh/mMeshPatch.h"
#include "QuilMetaApi/mesh/mMeshSize.h"
#include "sketchup/skpFaces.h"
#include "win32/libloader.h"

namespace {

using namespace atlast::sketchup;

constexpr double kDegree = 0.017453292519943295;

// The entry point of the library in folder, or null (logged).
GetSkpApplicationF loadWriterLibrary(const mzComStringC& folder) {
  std::wstring path = folder.toStdWString();
  if (path.empty()) {
    mzLogMessage("SketchUp writer: no folder of SkpWriter.dll given");
    return nullptr;
  }
  if (path.back() != L'/' && path.back() != L'\\') path += L'/';
  path += skpWriterLibraryName;
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) {
    mzLogMessage(mzComStringC("SketchUp writer: cannot load %1").arg(mzComStringC(path.c_str())));
    return nullptr;
  }
  auto entry = reinterpret_cast<GetSkpApplicationF>(GetProcAddress(module, "GetSkpApplication"));
  if (!entry) mzLogMessage(mzComStringC("SketchUp writer: %1 has no GetSkpApplication").arg(mzComStringC(path.c_str())));
  return entry;
}

// Answers whether the call yielded an object; logs the call that did not.
template <class I>
bool yielded(const SmartPtr<I>& object, const char* call) {
  if (object) return true;
  mzLogMessage(mzComStringC("SketchUp writer: %1 yielded no object").arg(mzComStringC(call)));
  return false;
}

// A group named name in entities, holding part placed by placement (none: where it is).
bool writePartGroup(const SmartPtr<ISketchUpDocument>& document, const SmartPtr<ISketchUpEntityContainer>& entities,
                    const std::wstring& name, const mMeshPartC* part, const matrixC4x4<double>* placement) {
  SmartPtr<ISketchUpGroup> group;
  entities->addGroup(group);
  if (!yielded(group, "ISketchUpEntityContainer::addGroup")) return false;
  group->setName(name.c_str());
  SmartPtr<ISketchUpEntityContainer> groupEntities;
  group->getEntities(groupEntities);
  if (!yielded(groupEntities, "ISketchUpGroup::getEntities")) return false;
  if (!part) return true;
  if (placement) part->transf(*placement);
  return addMeshPartFaces(document, *part, groupEntities);
}

// One group per member of assembly, each named name: a member's part placed by its matrix and
// then by outer; the parts of a nested assembly placed by their own matrices first.
bool writeAssemblyMembers(const SmartPtr<ISketchUpDocument>& document,
                          const SmartPtr<ISketchUpEntityContainer>& entities, const std::wstring& name,
                          const mMeshAsmC& assembly, const matrixC4x4<double>& outer) {
  const mMeshMembersC members = assembly.getMembers();
  const int32_t count = members.countItems();
  for (int32_t i = 0; i < count; ++i) {
    const mMeshMemberC member = members.getItem(i);
    const matrixC4x4<double> placement = matrixC4x4<double>::applyThen(member.getMatrix(), outer);
    if (member.hasAsm()) {
      const mMeshAsmC nested(member.getDocument().getThis(), false);
      if (!writeAssemblyMembers(document, entities, name, nested, placement)) return false;
      continue;
    }
    if (!member.hasPart()) {
      if (!writePartGroup(document, entities, name, nullptr, nullptr)) return false;
      continue;
    }
    const mMeshPartC part(member.getDocument().getThis(), false);
    if (!writePartGroup(document, entities, name, &part, &placement)) return false;
  }
  return true;
}

}  // namespace

matrixC4x4<double> skpRotationMatrix(double a, double b, double c) {
  const double ra = a * kDegree, rb = b * kDegree, rc = c * kDegree;
  const double cA = std::cos(ra), sA = std::sin(ra);
  const double cB = std::cos(rb), sB = std::sin(rb);
  const double cC = std::cos(rc), sC = std::sin(rc);
  matrixC4x4<double> m = matrixC4x4<double>::identity();
  m.at(0, 0) = cB * cC;
  m.at(0, 1) = cA * sC + sA * sB * cC;
  m.at(0, 2) = sA * sC - cA * sB * cC;
  m.at(1, 0) = -cB * sC;
  m.at(1, 1) = cA * cC - sA * sB * sC;
  m.at(1, 2) = cA * sB * sC + sA * cC;
  m.at(2, 0) = sB;
  m.at(2, 1) = -sA * cB;
  m.at(2, 2) = cA * cB;
  return m;
}

matrixC4x4<double> skpAdjustMatrix(double minimumY) {
  matrixC4x4<double> m = matrixC4x4<double>::identity();
  m.setTranslation({0.0, -minimumY, 0.0});
  return m;
}

bool addMeshPartFaces(const SmartPtr<ISketchUpDocument>& document, const mMeshPartC& part,
                      const SmartPtr<ISketchUpEntityContainer>& entities) {
  const mMeshPartPointsC pointList = part.getPoints();
  const int32_t n = pointList.countItems();
  const mMeshPatchesC patches = part.getMeshPatches();
  const int32_t m = patches.countItems();
  const skpFixedEdgesC fixedEdges(part.getEdgeInfo().getFixedEdges());

  std::vector<double> points(3 * static_cast<size_t>(n), 0.0);
  for (int32_t i = 0; i < n; ++i) {
    const vectorC3d<double> p = pointList.pointAt(i);
    points[3 * static_cast<size_t>(i)] = p.x;
    points[3 * static_cast<size_t>(i) + 1] = p.y;
    points[3 * static_cast<size_t>(i) + 2] = p.z;
  }

  SmartPtr<ISketchUpModel> model;
  document->getModel(model);
  if (!yielded(model, "ISketchUpDocument::getModel")) return false;
  SmartPtr<ISketchUpMaterials> materials;
  model->getMaterials(materials);
  if (!yielded(materials, "ISketchUpModel::getMaterials")) return false;
  SmartPtr<ISketchUpMaterial> material;
  materials->addMaterial(material, skpFrontMaterialName);
  if (!yielded(material, "ISketchUpMaterials::addMaterial")) return false;
  const auto color = static_cast<uint32_t>(part.getColor(metaObjectVirtualDataBaseC::ATTRVALUEREF));
  material->setColor(static_cast<int32_t>((color >> 16) & 0xFF), static_cast<int32_t>((color >> 8) & 0xFF),
                     static_cast<int32_t>(color & 0xFF), 0);
  MaterialDescriptor front;
  front.material = material;

  const std::unique_ptr<MyFaceDescriptor[]> faces(new MyFaceDescriptor[static_cast<size_t>(m)]);
  int32_t kept = 0;
  for (int32_t j = 0; j < m; ++j) {
    const vectorC<int32_t> numbers = patches.getItem(j).getPointNumbers().getItems();
    int32_t corner[3] = {0, 0, 0};
    for (uint32_t k = 0; k < 3 && k < numbers.count(); ++k) corner[k] = numbers[k];
    if (corner[0] < 0 || corner[0] >= n || corner[1] < 0 || corner[1] >= n || corner[2] < 0 || corner[2] >= n) {
      mzLogMessage(mzComStringC("SketchUp writer: MESHPATCH %1 of \"%2\" is skipped: its point numbers %3 %4 %5 are "
                                "not all from 0 to %6")
                       .arg(mzComStringC::number(j))
                       .arg(part.getGenericName(-1))
                       .arg(mzComStringC::number(corner[0]))
                       .arg(mzComStringC::number(corner[1]))
                       .arg(mzComStringC::number(corner[2]))
                       .arg(mzComStringC::number(n - 1)));
      continue;
    }
    MyFaceDescriptor& face = faces[static_cast<size_t>(kept++)];
    MyFaceLoop& loop = face.loop();
    auto* edges = new EdgeDescriptorVector(3);
    loop.edges = edges;
    for (int32_t k = 0; k < 3; ++k) {
      loop.vertexIndices[k] = static_cast<uint32_t>(corner[k]);
      const bool fixed = fixedEdges.isFixed(corner[k], corner[(k + 1) % 3]);
      (*edges)[k] = fixed ? EdgeDescriptor{0, 0, 0, 0} : EdgeDescriptor{1, 1, 0, 0};
    }
    face.frontMaterial = &front;
  }
  entities->addFaces(points.data(), n, faces.get(), kept, 0);
  return true;
}

int32_t writeSkpFile(const mzComStringC& libraryFolder, const mzComStringC& outputLocation, const mMeshDocC& document,
                     double angleX, double angleY, double angleZ, bool adjust) {
  const GetSkpApplicationF getApplication = loadWriterLibrary(libraryFolder);
  if (!getApplication) return 0;
  const SmartPtr<ISketchUpApplication> application = getApplication();
  if (!yielded(application, "GetSkpApplication")) return 0;
  SmartPtr<ISketchUpDocument> skpDocument;
  application->getActiveDocument(skpDocument);
  if (!yielded(skpDocument, "ISketchUpApplication::getActiveDocument")) return 0;
  SmartPtr<ISketchUpModel> model;
  skpDocument->getModel(model);
  if (!yielded(model, "ISketchUpDocument::getModel")) return 0;

  if (adjust) document.transf(skpAdjustMatrix(document.getMeshSize().getMinPk().y));
  if (angleX != 0 || angleY != 0 || angleZ != 0) document.transf(skpRotationMatrix(angleX, angleY, angleZ));

  skpDocument->startOperation(L"Generate");
  SmartPtr<ISketchUpEntityContainer> top;
  model->getEntities(top);
  if (!yielded(top, "ISketchUpModel::getEntities")) return 0;

  if (mMeshPartC::isValidClass(document)) {
    const mMeshPartC part(document.getThis(), false);
    if (!writePartGroup(skpDocument, top, document.getGenericName(-1).toStdWString(), &part, nullptr)) return 0;
  } else {
    const mMeshAsmC assembly(document.getThis(), false);
    if (!writeAssemblyMembers(skpDocument, top, document.getGenericName(-1).toStdWString(), assembly,
                              matrixC4x4<double>::identity()))
      return 0;
  }

  skpDocument->commitOperation();
  const SkpResult saved = skpDocument->saveAs(outputLocation.toStdWString().c_str(), -1);
  if (saved != SKP_OK) {
    mzLogMessage(mzComStringC("SketchUp writer: saving %1 failed with %2")
                     .arg(outputLocation)
                     .arg(mzComStringC::number(saved)));
    return 0;
  }
  return 1;
}
