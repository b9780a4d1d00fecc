// The connection-point iMates of a built catalog part.
#include "inventor/build3dassembly.h"

#include <cmath>
#include <utility>

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/mdoc/mDocClassifyList.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "inventor/invtools.h"

namespace ids = invcomtools;
using ids::dispPtrT;
namespace im = invcomtools::imates;

namespace {

// Compared with the absolute dot product of two directions taken as unit vectors, so opposite
// directions also count as parallel. 0.9999 allows about 0.8 degrees between them.
constexpr double parallelCosine = 0.9999;
// In centimetres, so 0.0001 is one micrometre; a face this close ends the search at once.
constexpr double exactDistance = 0.0001;
// The start value of the smallest distance. A face at 1000.0 or more never beats it and is not
// taken.
constexpr double farDistance = 1000.0;

// The component definition of a part document; a document without the part-document interface
// raises E_POINTER.
dispPtrT partDefinition(IDispatch* document) {
  const dispPtrT part = ids::asInterface(document, im::IID_PartDocument);
  return ids::getObject(part.get(), ids::document::componentDefinition);
}

// The centre of the connection point: its work point's, else the origin.
void connectionCentre(IDispatch* definition, const mzComStringC& name, double centre[3]) {
  // Zeroed first because the loop writes the centre only on a name match; without one the caller
  // goes on with the origin.
  centre[0] = centre[1] = centre[2] = 0.0;
  const dispPtrT points = ids::getObject(definition, im::workPoints);
  const int32_t count = ids::collection::countOf(points.get());
  for (int32_t k = 1; k <= count; ++k) {
    const dispPtrT point = ids::collection::itemOf(points.get(), k);
    if (QuilCadWin::text(ids::getText(point.get(), ids::workGeometry::name)) != name) continue;
    readInvCoordinates(ids::getObject(point.get(), im::workPointPoint).get(), centre);
    return;
  }
}

// The base point and axis direction of a cylindrical face, read through its cylinder geometry.
void cylinderPointAndAxis(IDispatch* face, double base[3], double axis[3]) {
  // The property is asked for with the cylinder type as its argument, so the caller must have
  // checked that the face's surface type is cylinderSurface.
  const dispPtrT cylinder = ids::asInterface(
      ids::dispatchOf(QuilCadWin::getPropertyAt(face, im::surfaceGeometry, im::cylinderSurface)).get(),
      im::IID_Cylinder);
  readInvCoordinates(ids::getObject(cylinder.get(), im::cylinderBasePoint).get(), base);
  readInvCoordinates(ids::getObject(cylinder.get(), im::cylinderAxis).get(), axis);
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The 3D id of a connection-point record: the text after the last "," of "ZKT_3DID"; false when
// the text has none.
bool connectionId(const mDocClassifyIdInfoC& record, mzComStringC& id) {
  // The fallback text holds no comma, so a record that yields it is turned down by the test below.
  const mzComStringC text = record.getVarValue(mzComStringC("ZKT_3DID"), mzComStringC(" "));
  const int32_t comma = text.lastIndexOf(mzComStringC(","));
  if (comma < 0) return false;
  // For "12,7,P1" the length is 7 and the last comma is at 4, so the right 7 - 4 - 1 = 2
  // characters give "P1". A text that ends in a comma gives an empty id and still returns true.
  id = text.right(text.length() - comma - 1);
  return true;
}

}  // namespace

// Walks bodies, shells and faces with 1-based indices and keeps the best cylinder so far in the
// two output arguments. distance is set before the search starts, but face is written only on a
// hit, so the caller should pass it in empty.
bool findCenterCylinder(IDispatch* document, const mzComStringC& id, dispPtrT& face, double& distance) {
  const dispPtrT definition = partDefinition(document);
  double centre[3];
  connectionCentre(definition.get(), id + mzComStringC("_Center"), centre);
  distance = farDistance;
  bool found = false;
  const dispPtrT bodies = ids::getObject(definition.get(), ids::definition::surfaceBodies);
  const int32_t bodyCount = ids::collection::countOf(bodies.get());
  for (int32_t b = 1; b <= bodyCount; ++b) {
    const dispPtrT body = ids::collection::itemOf(bodies.get(), b);
    const dispPtrT shells = ids::getObject(body.get(), im::bodyFaceShells);
    const int32_t shellCount = ids::collection::countOf(shells.get());
    for (int32_t s = 1; s <= shellCount; ++s) {
      const dispPtrT shell = ids::collection::itemOf(shells.get(), s);
      const dispPtrT faces = ids::getObject(shell.get(), im::faces);
      const int32_t faceCount = ids::collection::countOf(faces.get());
      for (int32_t f = 1; f <= faceCount; ++f) {
        // Not const, because a face that wins is moved into the output argument.
        dispPtrT candidate = ids::collection::itemOf(faces.get(), f);
        if (ids::getLong(candidate.get(), im::surfaceType) != im::cylinderSurface) continue;
        double base[3], axis[3], direction[3];
        cylinderPointAndAxis(candidate.get(), base, axis);
        // Looked up only once a cylinder has turned up. Moved ahead of the loops, a missing axis
        // would raise even for a part without cylinders, which now simply returns false.
        const dispPtrT workAxis = findWorkAxisByName(document, id + mzComStringC("_Z"));
        readInvCoordinates(
            ids::getObject(ids::getObject(workAxis.get(), im::workAxisLine).get(), im::lineDirection).get(),
            direction);
        if (std::fabs(dot(direction, axis)) <= parallelCosine) continue;
        // Set before the distance is judged, so the result can be true while face was never
        // written, namely when the parallel cylinders all lie 1000.0 or more away.
        found = true;
        const double offset[3] = {centre[0] - base[0], centre[1] - base[1], centre[2] - base[2]};
        // The offset's share along the cylinder axis, without sign. With centre (0,0,5), base
        // (3,0,2) and axis (0,0,1) the offset is (-3,0,3) and the result 3; the sideways 3 does
        // not enter.
        const double axial = std::fabs(dot(offset, axis));
        if (axial < exactDistance) {
          face = std::move(candidate);
          distance = axial;
          return true;
        }
        // Strictly smaller, so the earlier face wins a tie: distances 5, 3, 3 end with the second
        // face.
        if (axial < distance) {
          face = std::move(candidate);
          distance = axial;
        }
      }
    }
  }
  return found;
}

int32_t getImateDefinitions(IDispatch* document, dispPtrT& collection) {
  // Emptied first so that the early return for other document types cannot leave a reference from
  // an earlier call in the caller's variable.
  collection = dispPtrT();
  const int32_t type = ids::getLong(document, ids::document::type);
  // The document type picks the interface to query, since the component definition is read through
  // the part or the assembly interface; null stands for a document that has neither.
  const IID* kind = type == ids::document::partType       ? &im::IID_PartDocument
                    : type == ids::document::assemblyType ? &im::IID_AssemblyDocument
                                                          : nullptr;
  if (!kind) return 0;
  const dispPtrT typed = ids::asInterface(document, *kind);
  const dispPtrT definition = ids::getObject(typed.get(), ids::document::componentDefinition);
  collection = ids::getObject(definition.get(), im::iMateDefinitions);
  return collection ? ids::collection::countOf(collection.get()) : 0;
}

// Reads the classification list from the node's document attributes, then takes each record
// through id, face and iMate. A record that fails one of these steps is passed over, and the
// result stays true once a single iMate was made.
bool invImateCreatorC::createImates(IDispatch* document, metaTreePtrT node, const mzComStringC& /*text*/) {
  metaObjectC::attrStateE state = metaObjectC::attrNotFound;
  const mzComStringC info = m3dDocumentC(node, false).getDocAttr().getClassificationInfo(state);
  const metaObjectC tree = metaObjectC::createFromString(info, true, 0);
  // Only the first tree of the text is the list.
  if (tree.isValidObj()) metaops::releaseChain(metaops::nextSibling(tree.getThis()));
  const mDocClassifyInfoC classification =
      mDocClassifyListC(tree.getThis(), false).getClassificationByName(mzComStringC("zkt"));
  // state is not looked at after the read; whether there is anything to do is decided here, by
  // whether the "zkt" classification was found.
  if (!classification.isValidObj()) return false;
  const mDocClassifyIdInfoListT records = classification.getClassesByClassId(mzComStringC("ZKT_CP_PLACE_PA"));
  bool made = false;
  for (uint32_t k = 0; k < records.count(); ++k) {
    mzComStringC id;
    if (!connectionId(records[k], id)) continue;
    dispPtrT face;
    double distance = 0.0;
    // True may come with an empty face, which the try block below then deals with. This call
    // stands outside that block, so its own errors end the whole run.
    if (!findCenterCylinder(document, id, face, distance)) continue;
    dispPtrT definitions;
    (void)getImateDefinitions(document, definitions);
    if (!definitions) continue;
    // The try block covers one record, so a refusal costs that iMate and leaves those already made
    // in place.
    try {
      const dispPtrT body = ids::getObject(face.get(), im::faceSurfaceBody);
      const _variant_t added = ids::callById(definitions.get(), im::addInsertImate, DISPATCH_METHOD,
                                             {_variant_t(face.get()), ids::vbool(true), _variant_t(distance),
                                              _variant_t(body.get()), _variant_t(id.toBSTR()), _variant_t()});
      // A call that returns without an object does not count as an iMate made.
      if (ids::dispatchOf(added)) made = true;
    } catch (const _com_error&) {
      // Inventor refused this iMate (an empty face among others): the next record follows.
    }
  }
  return made;
}

// ---- the assembly build state and its members ----

using invlink::errorC;
namespace as = invcomtools::assembly;

namespace {

// Values below this in magnitude are taken as 0 when a refused placement is tried again.
constexpr double placementNoise = 0.00001;
// Within this per element an occurrence still stands where it was placed.
constexpr double placementTolerance = 0.0001;

// Turns a failed add into an exception. Were it ignored, the parallel lists would differ in length
// and entry i would no longer mean the same member in each.
template <class T>
void append(pageMemC<T, 8>& list, const T& value) {
  if (!list.add(value)) throw errorC(mzComStringC("out of memory"));
}

// The member file opened in Inventor; when it is modified, saved with the silent operation on (off
// again whatever the save answers) and closed.
void saveModifiedMember(IDispatch* application, IDispatch* documents, const mzComStringC& file) {
  const dispPtrT document = ids::dispatchOf(ids::callById(documents, ids::documents::open, DISPATCH_METHOD,
                                                          {_variant_t(file.toBSTR()), ids::vbool(true)}));
  // An unmodified document returns here, before the silent operation is touched, and stays open.
  if (!static_cast<bool>(ids::getProperty(document.get(), ids::document::dirty))) return;
  // Keeps Inventor from stopping the build with a dialog during the save. It is a setting of the
  // whole application, so both ways out of the save must switch it off again.
  ids::putProperty(application, ids::application::silentOperation, ids::vbool(true));
  try {
    (void)ids::callById(document.get(), ids::document::save, DISPATCH_METHOD);
  } catch (...) {
    // Switched off before the error travels on; otherwise the user's Inventor would stay silent
    // after the failed build.
    ids::putProperty(application, ids::application::silentOperation, ids::vbool(false));
    throw;
  }
  ids::putProperty(application, ids::application::silentOperation, ids::vbool(false));
  (void)ids::callById(document.get(), ids::document::close, DISPATCH_METHOD, {ids::vbool(true)});
}

// The placement tried again after a refusal: values below the noise zeroed, the axes made unit
// and Z := X × Y.
matrixC4x4<double> cleanedPlacement(matrixC4x4<double> matrix) {
  // Runs over the whole matrix, so the origin is cleaned as well as the axes: an axis (1,
  // 0.000004, 0) becomes (1, 0, 0).
  for (double& value : matrix.m) {
    if (std::fabs(value) < placementNoise) value = 0.0;
  }
  // Comes after the zeroing so that the unit axes are computed from the cleaned values.
  matrix.orthonormalize();
  return matrix;
}

}  // namespace

// The node is taken as a view, so the tree must outlive this object, while the document reference
// is moved in and held.
invAsmC::invAsmC(metaTreePtrT assemblyNode, dispPtrT assemblyDocument)
    : document(std::move(assemblyDocument)) {
  ovrThis(assemblyNode, false);
}

invAsmC::~invAsmC() { document.reset(); }

meta3dComAssC::meta3dComAssC() : metaComC(mzComStringC("ASSEMBLY")) {}

meta3dComAssC::~meta3dComAssC() = default;

// Member builds re-enter the reader and with it the commands, this one too for a nested assembly.
// Results come back through shared state: file names through the context's list, the colour
// through data.
void meta3dComAssC::createAssemblyMembers(const m3dMembersC& members, invFileListT& files,
                                          invMatrixListT& matrices, invColorListT& colours,
                                          metaReaderC& reader, invReaderDataC& data) {
  mzComTraceOperation("meta3dComAssC::createAssemblyMembers", [&] {
    creation3dS& context = *data.context;
    IDispatch* application = context.application.get();
    const dispPtrT documents = ids::getObject(application, ids::application::documents);
    // A reference to the shared list, not a copy, so the entries appended by the member builds
    // show up here.
    pageMemC<mzComStringC, 8>& built = context.createdFileNames;
    const int32_t count = members.countMembers();
    for (int32_t i = 0; i < count; ++i) {
      const m3dMemberC member = members.getItem(i);
      // Skipped members leave no gap in the lists: with members 0, 1 and 2 and 1 negative, list
      // entries 0 and 1 belong to members 0 and 2.
      if (member.isNegative()) continue;
      // Marks where this member starts. Without it, a member that builds nothing would leave the
      // previous member's file as the last entry, and that file would be placed a second time.
      append(built, mzComStringC());
      // A member without a document builds nothing, which the check below reports.
      if (const metaTreePtrT document = member.getDocument().getThis()) reader.exeNode(document, nullptr, 0);
      // The member's build appends its file last; an empty last entry is the one made above.
      const mzComStringC file = built[built.count() - 1];
      if (file.isEmpty()) throw errorC(mzComStringC("build error"));
      // A nested assembly's build may have changed the flag: its value counts from now on.
      if (catalogParts != 0) saveModifiedMember(application, documents.get(), file);
      // The three appends belong together, one entry each per member, because placeAssemblyMembers
      // pairs file and matrix by index.
      append(files, mzComPathC(file).toString());
      append(matrices, member.getMatrix());
      append(colours, invColorS{static_cast<double>(data.red), static_cast<double>(data.green),
                                static_cast<double>(data.blue)});
      // Cleared after being recorded, so that a following member whose build sets no colour does
      // not inherit this one.
      data.red = data.green = data.blue = -1;
    }
  });
}

dispPtrT meta3dComAssC::insertAssemblyMember(IDispatch* transientGeometry, IDispatch* occurrences,
                                             const mzComStringC& file, const matrixC4x4<double>& matrix) {
  return mzComTraceOperation("meta3dComAssC::insertAssemblyMember", [&] {
    // Caught inside the traced operation, so a refusal leaves it as an ordinary empty result. That
    // lets the caller tell a refused placement by testing the pointer.
    try {
      dispPtrT placement;
      metaMatrixToInv(placement, matrix, transientGeometry);
      return ids::dispatchOf(ids::callById(occurrences, as::addOccurrence, DISPATCH_METHOD,
                                           {_variant_t(file.toBSTR()), _variant_t(placement.get())}));
    } catch (...) {
      // Refused: the caller tries another placement or gives up.
      return dispPtrT();
    }
  });
}

void meta3dComAssC::placeAssemblyMembers(const invBuildContextC& context, const m3dMembersC& /*members*/,
                                         const invFileListT& files, const invMatrixListT& matrices,
                                         IDispatch* definition, invMatrixListT& placedMatrices,
                                         invOccurrenceListT& placedOccurrences, metaReaderC& /*reader*/) {
  mzComTraceOperation("meta3dComAssC::placeAssemblyMembers", [&] {
    const dispPtrT geometry = ids::getObject(context.application.get(), ids::application::transientGeometry);
    const dispPtrT occurrences = ids::getObject(definition, ids::definition::occurrences);
    // Only the file count bounds the loop, so matrices must hold at least as many entries.
    for (uint32_t i = 0; i < files.count(); ++i) {
      // A copy, since the second attempt may change it while the member list keeps the original.
      matrixC4x4<double> matrix = matrices[i];
      const mzComStringC file = mzComPathC(files[i]).toString();
      dispPtrT occurrence = insertAssemblyMember(geometry.get(), occurrences.get(), file, matrix);
      if (!occurrence) {
        // Overwrites the local matrix on purpose: what is appended below must be the placement
        // that went in, as restoreAssemblyMembers later compares against it.
        matrix = cleanedPlacement(matrix);
        occurrence = insertAssemblyMember(geometry.get(), occurrences.get(), file, matrix);
      }
      if (!occurrence) {
        // Going on would save the assembly without this member.
        mzLogMessage(mzComStringC("Error while adding component ") + file);
        throw errorC(mzComStringC("Error while adding components to assembly"));
      }
      // Fixes the occurrence where it was inserted. restoreAssemblyMembers passes over those still
      // grounded, so it touches only occurrences released in between.
      ids::putProperty(occurrence.get(), as::grounded, ids::vbool(true));
      append(placedOccurrences, occurrence);
      append(placedMatrices, matrix);
    }
  });
}

// Walks both lists in step and stops at the shorter one, so with fewer than two entries nothing is
// moved.
void meta3dComAssC::restoreAssemblyMembers(const invBuildContextC& context,
                                           const invOccurrenceListT& occurrences,
                                           const invMatrixListT& matrices) {
  const dispPtrT geometry = ids::getObject(context.application.get(), ids::application::transientGeometry);
  // The first occurrence stays where the constraints put it.
  for (uint32_t i = 1; i < occurrences.count() && i < matrices.count(); ++i) {
    IDispatch* occurrence = occurrences[i].get();
    if (static_cast<bool>(ids::getProperty(occurrence, as::grounded))) continue;
    matrixC4x4<double> now;
    invMatrixToMeta(now, ids::getObject(occurrence, as::transformation).get());
    // Leaves tiny deviations alone: a placed x of 12.0 that now reads 12.00005 stays, while 12.3
    // is put back.
    if (now.isEqual(matrices[i], placementTolerance)) continue;
    dispPtrT placement;
    // The stored matrix is turned into a new Inventor matrix, because the property takes an
    // Inventor object and not the neutral model's matrix.
    metaMatrixToInv(placement, matrices[i], geometry.get());
    ids::putProperty(occurrence, as::transformation, _variant_t(placement.get()));
  }
}
