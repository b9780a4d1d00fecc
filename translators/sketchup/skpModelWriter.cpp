/*
 * Turns one mesh document into a SketchUp model file through an entry point looked up in a library
 * loaded at run time. writeSkpFile gets the application, document and model, transforms the mesh,
 * opens an operation, writes the groups, commits and saves. A single part gives one group; an
 * assembly is walked recursively, with the accumulated placement handed down and applied just
 * before a part's faces are read. addMeshPartFaces reads points and corners straight from the
 * store and passes the library one array of faces. A call that yields no object ends the run with
 * 0, while a failed result code is only logged, except that of the save.
 */
#include "sketchup/skpModelWriter.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/mesh/mMeshAsm.h"
#include "QuilMetaApi/mesh/mMeshLists.h"
#include "QuilMetaApi/mesh/mMeshPatch.h"
#include "QuilMetaApi/mesh/mMeshSize.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "outfile/outputFile.h"
#include "sketchup/skpFaces.h"
#include "win32/libloader.h"

namespace {

using namespace atlast::sketchup;

constexpr double kDegree = 0.017453292519943295;

// The entry point of the library in folder, or null (logged).
GetSkpApplicationF loadWriterLibrary(const mzComStringC& folder) {
  std::wstring path = folder.toStdWString();
  // This check has to come before path.back(), which needs a non-empty string.
  if (path.empty()) {
    mzLogMessage("SketchUp writer: no folder of SkpWriter.dll given");
    return nullptr;
  }
  if (path.back() != L'/' && path.back() != L'\\') path += L'/';
  path += skpWriterLibraryName;
  // The altered search path makes Windows look for the library's own dependencies beginning in the
  // library's folder instead of the program's. The module is not freed, so the returned entry
  // point stays valid.
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) {
    mzLogMessage(mzComStringC("SketchUp writer: cannot load %1").arg(mzComStringC(path.c_str())));
    return nullptr;
  }
  auto entry = reinterpret_cast<GetSkpApplicationF>(GetProcAddress(module, "GetSkpApplication"));
  if (!entry)
    mzLogMessage(
        mzComStringC("SketchUp writer: %1 has no GetSkpApplication").arg(mzComStringC(path.c_str())));
  return entry;
}

// The lists of a part are read in one pass each over the store, as the views read them but without
// building their child caches: the points in the order of the "POINT3D" children (one that does
// not hold exactly three numbers reads as the origin), and items 0, 1 and 2 of a patch's point
// numbers, each truncated toward zero (a missing item or one that is no number reads as 0).
std::vector<double> readPoints(const mMeshPartPointsC& list) {
  IMetaTreeApi* api = metaops::api();
  std::vector<double> points;
  std::string key;
  for (metaTreePtrT child = metaops::firstChild(list.getThis()); child; child = metaops::nextSibling(child)) {
    // Children with another key get no point number: the numbers count the POINT3D children alone.
    if (!metaops::keyTextInto(child, key) || key != "POINT3D") continue;
    double xyz[3] = {0, 0, 0};
    int32_t count = 0;
    bool numbers = true;
    // Counting goes one past three so that a longer list can be told from an exact one. With five
    // numbers the loop ends at count 4, and the point becomes the origin.
    for (metaTreePtrT v = metaops::firstChild(child); v && count <= 3; v = metaops::nextSibling(v), ++count) {
      if (count < 3) numbers = numbers && api->getNumber(v, &xyz[count]) == 0;
    }
    // A malformed point still takes its three slots. Dropping it would shift the number of every
    // later point, and the patches would then name the wrong corners.
    if (count != 3 || !numbers) xyz[0] = xyz[1] = xyz[2] = 0;
    points.insert(points.end(), xyz, xyz + 3);
  }
  return points;
}

// Entries of out without a readable number keep what the caller put there, so the caller must set
// them to 0 first.
void readFirstThree(metaTreePtrT list, int32_t (&out)[3]) {
  IMetaTreeApi* api = metaops::api();
  metaTreePtrT item = metaops::firstChild(list);
  for (int32_t k = 0; k < 3 && item; ++k, item = metaops::nextSibling(item)) {
    double value = 0;
    if (api->getNumber(item, &value) == 0) out[k] = metaNumberToInt(value);
  }
}

// Logs a call whose result the writer does not act on when it failed.
void logFailure(SkpResult result, const char* call) {
  if (result != SKP_OK)
    mzLogMessage(mzComStringC("SketchUp writer: %1 failed with %2")
                     .arg(mzComStringC(call))
                     .arg(mzComStringC::number(result)));
}

// Answers whether the call yielded an object; logs the call that did not.
template <class I>
bool yielded(const SmartPtr<I>& object, const char* call) {
  // Only the returned pointer decides here; the result codes of the calls that hand out objects
  // are not looked at.
  if (object) return true;
  mzLogMessage(mzComStringC("SketchUp writer: %1 yielded no object").arg(mzComStringC(call)));
  return false;
}

// A group named name in entities, holding part placed by placement (none: where it is).
bool writePartGroup(const SmartPtr<ISketchUpDocument>& document,
                    const SmartPtr<ISketchUpEntityContainer>& entities, const std::wstring& name,
                    const mMeshPartC* part, const matrixC4x4<double>* placement) {
  SmartPtr<ISketchUpGroup> group;
  entities->addGroup(group);
  if (!yielded(group, "ISketchUpEntityContainer::addGroup")) return false;
  logFailure(group->setName(name.c_str()), "ISketchUpGroup::setName");
  SmartPtr<ISketchUpEntityContainer> groupEntities;
  group->getEntities(groupEntities);
  if (!yielded(groupEntities, "ISketchUpGroup::getEntities")) return false;
  // The group is already made and named at this point, so a member without a part still appears in
  // the model, as an empty group.
  if (!part) return true;
  // This changes the part's stored points in place and must run before addMeshPartFaces, which
  // reads them from the store.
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
    // The member's own matrix acts first, then everything above it. For example, a member moved by
    // (1, 0, 0) inside an assembly moved by (10, 0, 0) ends up moved by (11, 0, 0).
    const matrixC4x4<double> placement = matrixC4x4<double>::applyThen(member.getMatrix(), outer);
    if (member.hasAsm()) {
      const mMeshAsmC nested(member.getDocument().getThis(), false);
      // The recursion passes the same entities and name, so the parts of nested assemblies become
      // groups side by side at one level, not groups within groups. The first failure ends the
      // whole walk.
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
  // Only the upper 3x3 block is set below; the rest stays identity, so the origin does not move.
  // Row i is the image of axis i: for a = 90 and b = c = 0, row 1 is (0, 0, 1), which means y
  // turns to z.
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
  // A minimum of -5 gives a move of +5 along y, which brings the lowest point to 0.
  m.setTranslation({0.0, -minimumY, 0.0});
  return m;
}

bool addMeshPartFaces(const SmartPtr<ISketchUpDocument>& document, const mMeshPartC& part,
                      const SmartPtr<ISketchUpEntityContainer>& entities) {
  const std::vector<double> points = readPoints(part.getPoints());
  const auto n = static_cast<int32_t>(points.size() / 3);
  const skpFixedEdgesC fixedEdges(part.getEdgeInfo().getFixedEdges(), n);

  // The corners of the patches whose point numbers all lie in the points.
  struct cornersS {
    int32_t values[3];
  };
  std::vector<cornersS> corners;
  // Counts every MESHPATCH child, skipped ones included, so the number in the log is the patch's
  // position in the list, from 0.
  int32_t j = -1;
  std::string key;
  for (metaTreePtrT patch = metaops::firstChild(part.getMeshPatches().getThis()); patch;
       patch = metaops::nextSibling(patch)) {
    if (!metaops::keyTextInto(patch, key) || key != mMeshPatchC::classKey) continue;
    ++j;
    // The zeros stand for missing numbers. A patch with too few numbers therefore refers to point
    // 0 and is kept if the part has points.
    int32_t corner[3] = {0, 0, 0};
    readFirstThree(metaops::chainByKey(metaops::firstChild(patch), mMeshPointNumbersC::classKey), corner);
    // isFixed needs both numbers within 0 to n - 1, so the check comes before any edge lookup.
    // Without points n is 0 and every patch is skipped, even one of all zeros.
    if (corner[0] < 0 || corner[0] >= n || corner[1] < 0 || corner[1] >= n || corner[2] < 0 ||
        corner[2] >= n) {
      mzLogMessage(
          mzComStringC("SketchUp writer: MESHPATCH %1 of \"%2\" is skipped: its point numbers %3 %4 %5 are "
                       "not all from 0 to %6")
              .arg(mzComStringC::number(j))
              .arg(part.getGenericName(-1))
              .arg(mzComStringC::number(corner[0]))
              .arg(mzComStringC::number(corner[1]))
              .arg(mzComStringC::number(corner[2]))
              .arg(mzComStringC::number(n - 1)));
      continue;
    }
    corners.push_back({{corner[0], corner[1], corner[2]}});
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
  // The colour is taken as 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0. Bits above the
  // lowest 24 are dropped.
  const auto color = static_cast<uint32_t>(part.getColor(metaObjectVirtualDataBaseC::ATTRVALUEREF));
  logFailure(
      material->setColor(static_cast<int32_t>((color >> 16) & 0xFF),
                         static_cast<int32_t>((color >> 8) & 0xFF), static_cast<int32_t>(color & 0xFF), 0),
      "ISketchUpMaterial::setColor");
  // The faces only borrow a pointer to this descriptor, so it must live until addFaces has
  // returned. Declared before the array, it is also destroyed after it.
  MaterialDescriptor front;
  front.material = material;

  const auto kept = static_cast<int32_t>(corners.size());
  const std::unique_ptr<MyFaceDescriptor[]> faces(new MyFaceDescriptor[corners.size()]);
  for (int32_t f = 0; f < kept; ++f) {
    const int32_t(&corner)[3] = corners[static_cast<size_t>(f)].values;
    // Entry k belongs to the edge from corner k to the next one, the last wrapping round to corner
    // 0. For corners 0, 1, 2 and the fixed pair (2, 1) the result is false, true, false, since
    // isFixed accepts either direction.
    const bool fixed[3] = {fixedEdges.isFixed(corner[0], corner[1]), fixedEdges.isFixed(corner[1], corner[2]),
                           fixedEdges.isFixed(corner[2], corner[0])};
    faces[static_cast<size_t>(f)].setTriangle(corner, fixed, &front);
  }
  // A failure here leaves the group without faces but does not stop the run: the answer is still
  // true and the model is saved.
  logFailure(entities->addFaces(points.data(), n, faces.get(), kept, 0),
             "ISketchUpEntityContainer::addFaces");
  return true;
}

int32_t writeSkpFile(const mzComStringC& libraryFolder, const mzComStringC& outputLocation,
                     const mMeshDocC& document, double angleX, double angleY, double angleZ, bool adjust,
                     mzComStringC* saveFailure) {
  // The library and its objects are obtained before the mesh is touched, so a failure up to the
  // model leaves the mesh document unchanged.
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

  // The stored minimum belongs to the unrotated mesh, so the move comes first. A point at y = -4
  // with the minimum at -5 moves to y = 1, and a turn of 90 about x then takes it to z = 1.
  if (adjust) document.transf(skpAdjustMatrix(document.getMeshSize().getMinPk().y));
  if (angleX != 0 || angleY != 0 || angleZ != 0) document.transf(skpRotationMatrix(angleX, angleY, angleZ));

  logFailure(skpDocument->startOperation(L"Generate"), "ISketchUpDocument::startOperation");
  SmartPtr<ISketchUpEntityContainer> top;
  model->getEntities(top);
  if (!yielded(top, "ISketchUpModel::getEntities")) return 0;

  // Any document that is not a part is read as an assembly. A lone part gets no placement and
  // stays where the transforms above put it.
  if (mMeshPartC::isValidClass(document)) {
    const mMeshPartC part(document.getThis(), false);
    if (!writePartGroup(skpDocument, top, document.getGenericName(-1).toStdWString(), &part, nullptr))
      return 0;
  } else {
    const mMeshAsmC assembly(document.getThis(), false);
    if (!writeAssemblyMembers(skpDocument, top, document.getGenericName(-1).toStdWString(), assembly,
                              matrixC4x4<double>::identity()))
      return 0;
  }

  // The commit must come before saveAs, so that the saved model has the finished operation. Its
  // failure is logged and the save is still tried.
  logFailure(skpDocument->commitOperation(), "ISketchUpDocument::commitOperation");
  // The writer saves a new file beside the location, which replaces the location once whole: a
  // failed save leaves the file there as it was.
  QString failure;
  const bool saved = makeFileWhole(
      QString::fromStdWString(outputLocation.toStdWString()),
      [&](const QString& beside, QString& why) {
        // The library writes to the path beside the location, not to the location itself.
        // Returning false passes the reason on through why into failure.
        const SkpResult result = skpDocument->saveAs(beside.toStdWString().c_str(), -1);
        if (result == SKP_OK) return true;
        why = QStringLiteral("the SketchUp writer answered %1").arg(result);
        return false;
      },
      &failure);
  if (!saved) {
    const mzComStringC why(failure.toStdWString().c_str());
    mzLogMessage(mzComStringC("SketchUp writer: saving %1 failed: %2").arg(outputLocation).arg(why));
    if (saveFailure) *saveFailure = why;
    return 0;
  }
  return 1;
}
