/*
 * Reads, scales and transforms annotation trees, and finds the annotations of a set by a class
 * reference stored as text. Scaling and transforming run down the tree: the set container and the
 * sets pass the call to their children, face, edge and point annotations change their point
 * element, and thread annotations pass it to the thread record in their container. Values are read
 * from and written back to stored elements, not kept in the views. The search turns "FACD" texts
 * into a keyed index, cached per thread and tied to the store's change stamp, so work that moves
 * the stamp must precede recording it.
 */
#include "QuilMetaApi/m3d/m3dAnnotation.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "QuilMetaApi/mRCClass.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

using matrix4 = matrixC4x4<double>;

// Goes through getSafeAttr, so asking for the point of an annotation without one adds an empty
// element.
mObjPoint3dC point3dOf(const m3dAnnotationC& annotation) {
  return mObjPoint3dC(annotation.getSafeAttr(mObjPoint3dC::getClassKey()), false);
}

int32_t scalePoint3d(const m3dAnnotationC& annotation, double factor) {
  point3dOf(annotation).scale(factor);
  return 1;
}

// A missing point reads as the origin, so after this call it holds the image of the origin: with a
// matrix that shifts by (5, 0, 0) it becomes (5, 0, 0).
int32_t transformPoint3d(const m3dAnnotationC& annotation, const matrix4& matrix) {
  const mObjPoint3dC point = point3dOf(annotation);
  point.set(matrix.transformPoint(point.get(metaObjectVirtualDataBaseC::ATTRVALUEREF)));
  return 1;
}

// The class reference search ---------------------------------------------------------------------

// The three texts of a class reference as one key: each text preceded by its length, so that
// different triples never meet.
std::u16string classRefKey(const mzComStringC& className, const mzComStringC& classId,
                           const mzComStringC& instId) {
  // The lengths keep the borders between the texts: "A", "BC", "" gives 0 1 A 0 2 B C 0 0, while
  // "AB", "C", "" gives 0 2 A B 0 1 C 0 0. Plain joining would turn both into "ABC".
  std::u16string key;
  for (const mzComStringC* part : {&className, &classId, &instId}) {
    const std::u16string text = part->toUtf16();
    const auto length = static_cast<uint32_t>(text.size());
    // A 32-bit length takes two 16-bit units, high half first. A text of 70000 units is stored as
    // 1 and 4464, since 65536 + 4464 = 70000.
    key += static_cast<char16_t>(length >> 16);
    key += static_cast<char16_t>(length & 0xFFFFu);
    key += text;
  }
  return key;
}

mzComStringC ownStringProperty(const mRCClassInstanceC& instance, const char* name) {
  // Stopping at the instance's own class keeps the search to its own properties.
  const mRCClassInstancePropertyC property =
      instance.findProperty(mzComStringC(name), instance.getName(), true, true);
  return mRCClassInstanceStringPropertyC(property.getThis(), false).getValue();
}

// The key of the class reference that a "FACD" text describes; false when the text is empty,
// longer than the bound or does not read, or its root is no instance named "ECLASSREF". The
// parsed tree is freed before the answer, a text of several trees with all of them.
bool readClassRef(const mzComStringC& text, std::u16string& key) {
  // The bound is inclusive and is tested before parsing: 65536 characters are still read, 65537
  // are not.
  if (text.isEmpty() || text.length() > m3dAnnotationSetC::kMaxClassRefText) return false;
  const metaObjectC tree = metaObjectC::createFromString(text, true, 0);
  if (!tree.isValidObj()) return false;
  // Further trees of the text hang on the first as siblings. They are released here, ahead of the
  // class and name checks, so that a rejected root does not leave them in the store.
  metaops::releaseChain(metaops::nextSibling(tree.getThis()));
  const mRCClassInstanceC instance = metaDynCast<mRCClassInstanceC>(tree);
  if (!instance.isValidObj() || instance.getName() != mzComStringC("ECLASSREF")) return false;
  // The key is assigned only after the last check, so on false the caller's string keeps its
  // former content and must not be used.
  key = classRefKey(ownStringProperty(instance, "CLASSNAME"), ownStringProperty(instance, "CLASSID"),
                    ownStringProperty(instance, "INSTID"));
  return true;
}

// The annotations of one set by the key of their class reference, each list in set order.
using classRefIndexT = std::unordered_map<std::u16string, std::vector<metaTreePtrT>>;

// Annotations without a readable reference get no entry, so a lookup can't return them. The index
// holds node handles, not views, and is therefore only as durable as those nodes.
classRefIndexT buildClassRefIndex(const m3dAnnotationSetC& set) {
  classRefIndexT index;
  std::u16string key;
  // Reading "FACD" may add the element and parsing builds temporary trees, so this loop can itself
  // move the change stamp. The caller has to read the stamp again afterwards.
  for (int32_t i = 0; i < set.countItems(); ++i) {
    bool found = false;
    const m3dAnnotationC annotation = set.getAnnotation(i, found);
    if (readClassRef(annotation.getFaceId(metaObjectVirtualDataBaseC::ATTRVALUEREF), key)) {
      // Annotations sharing one reference are all kept: if items 0 and 3 carry the same three
      // texts, the list under that key is item 0, then item 3.
      index[key].push_back(annotation.getThis());
    }
  }
  return index;
}

// The indexes of the sets queried on this thread, valid while the store's change stamp is the
// one they were built under. Keeping the set's node handles is sound for that long: a released
// node moves the stamp.
struct classRefCacheS {
  // The limit is tested before a set is added, so the cache holds at most 256 sets. Reaching it
  // drops them all, with no ranking by age or use.
  static constexpr size_t kMaxSets = 256;
  bool stamped = false;
  int64_t stamp = 0;
  std::unordered_map<metaTreePtrT, classRefIndexT> sets;
};

// False means that no stamp could be had, either because there is no store interface or because
// the call answered non-zero. The cache then counts as unstamped and is rebuilt on the next query.
bool readChangeStamp(int64_t& stamp) {
  IMetaTreeApi* api = metaops::api();
  return api && api->getChangeStamp(&stamp) == 0;
}

// The reference points into this thread's cache. A later call on the same thread may clear the
// cache, so use the result before calling again and don't store it.
const classRefIndexT& classRefIndexOf(const m3dAnnotationSetC& set) {
  // One cache per thread means no lock is needed around the maps; the price is that two threads
  // querying the same set each parse its texts.
  thread_local classRefCacheS cache;
  int64_t now = 0;
  const bool stamped = readChangeStamp(now);
  // Any doubt about the stamp clears everything, since old handles might name released nodes.
  // Example: set A is indexed under stamp 10, and building set B moves the stamp to 14, which is
  // recorded. A query of A at 14 is a hit; after an edit moves the stamp to 15, both indexes go.
  if (!stamped || !cache.stamped || now != cache.stamp || cache.sets.size() >= classRefCacheS::kMaxSets) {
    cache.sets.clear();
  }
  // This must follow the clearing above, which would otherwise destroy the entry just obtained. An
  // entry that was already there is reused without parsing.
  auto [entry, fresh] = cache.sets.try_emplace(set.getThis());
  if (fresh) {
    entry->second = buildClassRefIndex(set);
    // Building creates the missing "FACD" of this set's annotations and frees the parsed trees;
    // the indexes of other sets stay true, so they are kept under the new stamp.
    cache.stamped = readChangeStamp(now);
  } else {
    cache.stamped = stamped;
  }
  // In the reuse case this is the stamp read on entry, in the build case the one read after
  // building. Recording the entry stamp after a build that moved it would make the next query
  // discard the new index.
  cache.stamp = now;
  return entry->second;
}

}  // namespace

// Annotations --------------------------------------------------------------------------------------

mzComStringC m3dAnnotationC::getFaceId(attrStateE& state) const {
  // Despite being const, this can change the store: a missing "FACD" is added, which the index
  // building above has to allow for.
  return metaObjStrC(getSafeAttr(mzComStringC("FACD")), false).get(state);
}

// Face, edge and point annotations share the free helpers above. m3dAnnotationThreadC has the same
// base class but works on a thread record, so these methods do not belong in m3dAnnotationC.
mObjPoint3dC m3dAnnotationFaceC::getPoint3d() const { return point3dOf(*this); }
int32_t m3dAnnotationFaceC::scale(double factor) const { return scalePoint3d(*this, factor); }
int32_t m3dAnnotationFaceC::transform(const matrix4& matrix) const { return transformPoint3d(*this, matrix); }

mObjPoint3dC m3dAnnotationEdgeC::getPoint3d() const { return point3dOf(*this); }
int32_t m3dAnnotationEdgeC::scale(double factor) const { return scalePoint3d(*this, factor); }
int32_t m3dAnnotationEdgeC::transform(const matrix4& matrix) const { return transformPoint3d(*this, matrix); }

mObjPoint3dC m3dAnnotationPointC::getPoint3d() const { return point3dOf(*this); }
int32_t m3dAnnotationPointC::scale(double factor) const { return scalePoint3d(*this, factor); }
int32_t m3dAnnotationPointC::transform(const matrix4& matrix) const {
  return transformPoint3d(*this, matrix);
}

m3dAnnotationThreadSpecificationContainerC m3dAnnotationThreadC::getThreadSpecificationContainer() const {
  return m3dAnnotationThreadSpecificationContainerC(
      getSafeAttr(m3dAnnotationThreadSpecificationContainerC::getClassKey()), false);
}
// Two steps: the container is fetched, and added if missing, then its first child is taken. An
// empty container gives a view without node, on which scale and transform write nothing and still
// answer 1.
m3dAnnotationThreadSpecificationC m3dAnnotationThreadC::getThreadSpecification() const {
  return getThreadSpecificationContainer().getThreadSpecification();
}
int32_t m3dAnnotationThreadC::scale(double factor) const { return getThreadSpecification().scale(factor); }
int32_t m3dAnnotationThreadC::transform(const matrix4& matrix) const {
  return getThreadSpecification().transform(matrix);
}

// Sets ---------------------------------------------------------------------------------------------

m3dAnnotationListT m3dAnnotationSetC::findAnnotationsByClassRef(const mzComStringC& className,
                                                                const mDocClassifyIdInfoC& record) const {
  m3dAnnotationListT result;
  // Leaves before the cache is touched, so a view without node never becomes a cache key.
  if (!isValidObj()) return result;
  // The record is read before the index, which is kept under the stamp after its reads.
  const std::u16string key =
      classRefKey(className, record.getClassId(ATTRVALUEREF), record.getInstId(ATTRVALUEREF));
  const classRefIndexT& index = classRefIndexOf(*this);
  const auto matches = index.find(key);
  if (matches == index.end()) return result;
  for (metaTreePtrT annotation : matches->second) {
    // When a match can't be added, the partial list is dropped, so callers never get a shortened
    // list. An empty answer can thus mean no match or a failed add.
    if (!result.add(m3dAnnotationC(annotation, false))) return {};
  }
  return result;
}

namespace {

// The answer is a fixed 1 and tells nothing about the individual children. The container uses this
// too, so its call reaches the sets first and their annotations through them.
int32_t scaleEveryChild(const m3dGeomOpBaseC& parent, double factor) {
  parent.scaleChildren(factor, mzComStringC());
  return 1;
}
int32_t transformEveryChild(const m3dGeomOpBaseC& parent, const matrix4& matrix) {
  parent.transformChildren(matrix, mzComStringC());
  return 1;
}

}  // namespace

int32_t m3dAnnotationSetFaceC::scale(double factor) const { return scaleEveryChild(*this, factor); }
int32_t m3dAnnotationSetFaceC::transform(const matrix4& matrix) const {
  return transformEveryChild(*this, matrix);
}
int32_t m3dAnnotationSetEdgeC::scale(double factor) const { return scaleEveryChild(*this, factor); }
int32_t m3dAnnotationSetEdgeC::transform(const matrix4& matrix) const {
  return transformEveryChild(*this, matrix);
}
int32_t m3dAnnotationSetPointC::scale(double factor) const { return scaleEveryChild(*this, factor); }
int32_t m3dAnnotationSetPointC::transform(const matrix4& matrix) const {
  return transformEveryChild(*this, matrix);
}
int32_t m3dAnnotationSetThreadC::scale(double factor) const { return scaleEveryChild(*this, factor); }
int32_t m3dAnnotationSetThreadC::transform(const matrix4& matrix) const {
  return transformEveryChild(*this, matrix);
}

// The parameter hides the class constant of the same name, so the element fetched is the one the
// caller names, not "ANNOTATIONSETS".
m3dAnnotationSetC m3dAnnotationSetsC::getAnnotationSet(const mzComStringC& classKey) const {
  return m3dAnnotationSetC(getSafeAttr(classKey), false);
}
int32_t m3dAnnotationSetsC::scale(double factor) const { return scaleEveryChild(*this, factor); }
int32_t m3dAnnotationSetsC::transform(const matrix4& matrix) const {
  return transformEveryChild(*this, matrix);
}

// Thread records ------------------------------------------------------------------------------------

m3dAnnotationThreadSpecificationC m3dAnnotationThreadSpecificationContainerC::getThreadSpecification() const {
  return m3dAnnotationThreadSpecificationC(metaops::firstChild(getThis()), false);
}
int32_t m3dAnnotationThreadSpecificationContainerC::scale(double factor) const {
  // The qualified name binds the call to the record class's own version, bypassing virtual
  // dispatch. A record without node returns 1 from there.
  return getThreadSpecification().m3dAnnotationThreadSpecificationC::scale(factor);
}
int32_t m3dAnnotationThreadSpecificationContainerC::transform(const matrix4& matrix) const {
  return getThreadSpecification().m3dAnnotationThreadSpecificationC::transform(matrix);
}

namespace {

metaObjDoubleC lengthOf(const m3dAnnotationThreadSpecificationC& threadSpec, const char* key) {
  return metaObjDoubleC(threadSpec.getSafeAttr(mzComStringC(key)), false);
}

// The point class picks the element through its class key, so the template argument alone decides
// which of the six points is reached. A wrong argument still compiles where only the value is
// used.
template <class Point>
Point pointOf(const m3dAnnotationThreadSpecificationC& threadSpec) {
  return Point(threadSpec.getSafeAttr(Point::getClassKey()), false);
}

template <class Point>
void setPoint(const m3dAnnotationThreadSpecificationC& threadSpec, double x, double y, double z) {
  pointOf<Point>(threadSpec).set(vectorC3d<double>(x, y, z));
}

}  // namespace

double m3dAnnotationThreadSpecificationC::getThreadLength(attrStateE& state) const {
  return lengthOf(*this, "THLEN").get(state);
}
void m3dAnnotationThreadSpecificationC::setThreadLength(double value) const {
  lengthOf(*this, "THLEN").set(value);
}
double m3dAnnotationThreadSpecificationC::getThreadDiameter(attrStateE& state) const {
  return lengthOf(*this, "THDIA").get(state);
}
void m3dAnnotationThreadSpecificationC::setThreadDiameter(double value) const {
  lengthOf(*this, "THDIA").set(value);
}
double m3dAnnotationThreadSpecificationC::getThreadFeatureDiameter(attrStateE& state) const {
  return lengthOf(*this, "THFEATDIA").get(state);
}
void m3dAnnotationThreadSpecificationC::setThreadFeatureDiameter(double value) const {
  lengthOf(*this, "THFEATDIA").set(value);
}
double m3dAnnotationThreadSpecificationC::getThreadPitch(attrStateE& state) const {
  return lengthOf(*this, "THPITCH").get(state);
}
void m3dAnnotationThreadSpecificationC::setThreadPitch(double value) const {
  lengthOf(*this, "THPITCH").set(value);
}
int32_t m3dAnnotationThreadSpecificationC::getThreadDir(attrStateE& state) const {
  return metaObjIntC(getSafeAttr(mzComStringC("THDIR")), false).get(state);
}
mzComStringC m3dAnnotationThreadSpecificationC::getDescription(attrStateE& state) const {
  return metaObjStrC(getSafeAttr(mzComStringC("THDESC")), false).get(state);
}
// Shares the double reader with the lengths, but scale leaves this value alone: it is not in the
// key list there.
double m3dAnnotationThreadSpecificationC::getDesignUnitBase(attrStateE& state) const {
  return lengthOf(*this, "DESIGNUNITBASE").get(state);
}
// The comparison is strict, so equal diameters, including two missing ones that both read 0,
// answer false. "THDIA" 10 with "THFEATDIA" 8.5 answers true. Scaling by a positive factor keeps
// the answer.
bool m3dAnnotationThreadSpecificationC::isInnerThread() const {
  return getThreadDiameter(ATTRVALUEREF) > getThreadFeatureDiameter(ATTRVALUEREF);
}

m3dAnnotationThreadAxisDirectionC m3dAnnotationThreadSpecificationC::getAxisDirectionObj() const {
  return pointOf<m3dAnnotationThreadAxisDirectionC>(*this);
}
m3dAnnotationThreadAxisStartPointC m3dAnnotationThreadSpecificationC::getAxisStartPointObj() const {
  return pointOf<m3dAnnotationThreadAxisStartPointC>(*this);
}
m3dAnnotationThreadDiameterStartPointC m3dAnnotationThreadSpecificationC::getDiameterStartPointObj() const {
  return pointOf<m3dAnnotationThreadDiameterStartPointC>(*this);
}
m3dAnnotationThreadDiameterEndPointC m3dAnnotationThreadSpecificationC::getDiameterEndPointObj() const {
  return pointOf<m3dAnnotationThreadDiameterEndPointC>(*this);
}
m3dAnnotationThreadFeatureDiameterStartPointC
m3dAnnotationThreadSpecificationC::getFeatureDiameterStartPointObj() const {
  return pointOf<m3dAnnotationThreadFeatureDiameterStartPointC>(*this);
}
m3dAnnotationThreadFeatureDiameterEndPointC m3dAnnotationThreadSpecificationC::getFeatureDiameterEndPointObj()
    const {
  return pointOf<m3dAnnotationThreadFeatureDiameterEndPointC>(*this);
}

// The vector comes back as stored and need not have length 1, because transform can stretch it.
// Normalise it before using it as a unit vector.
vectorC3d<double> m3dAnnotationThreadSpecificationC::getAxisDirection() const {
  return getAxisDirectionObj().get(ATTRVALUEREF);
}
void m3dAnnotationThreadSpecificationC::setAxisDirection(double x, double y, double z) const {
  setPoint<m3dAnnotationThreadAxisDirectionC>(*this, x, y, z);
}
vectorC3d<double> m3dAnnotationThreadSpecificationC::getAxisStartPoint() const {
  return getAxisStartPointObj().get(ATTRVALUEREF);
}
void m3dAnnotationThreadSpecificationC::setAxisStartPoint(double x, double y, double z) const {
  setPoint<m3dAnnotationThreadAxisStartPointC>(*this, x, y, z);
}
vectorC3d<double> m3dAnnotationThreadSpecificationC::getDiameterStartPoint() const {
  return getDiameterStartPointObj().get(ATTRVALUEREF);
}
void m3dAnnotationThreadSpecificationC::setDiameterStartPoint(double x, double y, double z) const {
  setPoint<m3dAnnotationThreadDiameterStartPointC>(*this, x, y, z);
}
vectorC3d<double> m3dAnnotationThreadSpecificationC::getDiameterEndPoint() const {
  return getDiameterEndPointObj().get(ATTRVALUEREF);
}
void m3dAnnotationThreadSpecificationC::setDiameterEndPoint(double x, double y, double z) const {
  setPoint<m3dAnnotationThreadDiameterEndPointC>(*this, x, y, z);
}
vectorC3d<double> m3dAnnotationThreadSpecificationC::getFeatureDiameterStartPoint() const {
  return getFeatureDiameterStartPointObj().get(ATTRVALUEREF);
}
void m3dAnnotationThreadSpecificationC::setFeatureDiameterStartPoint(double x, double y, double z) const {
  setPoint<m3dAnnotationThreadFeatureDiameterStartPointC>(*this, x, y, z);
}
vectorC3d<double> m3dAnnotationThreadSpecificationC::getFeatureDiameterEndPoint() const {
  return getFeatureDiameterEndPointObj().get(ATTRVALUEREF);
}
void m3dAnnotationThreadSpecificationC::setFeatureDiameterEndPoint(double x, double y, double z) const {
  setPoint<m3dAnnotationThreadFeatureDiameterEndPointC>(*this, x, y, z);
}

namespace {

// An incomplete point reads as the zero vector and is written back as the image of the origin, so
// a shifting matrix gives missing points a real position.
template <class Point>
void mapPoint(const m3dAnnotationThreadSpecificationC& threadSpec, const matrix4& matrix) {
  const Point point = pointOf<Point>(threadSpec);
  point.set(matrix.transformPoint(point.get(metaObjectVirtualDataBaseC::ATTRVALUEREF)));
}

template <class Point>
void scalePoint(const m3dAnnotationThreadSpecificationC& threadSpec, double factor) {
  const Point point = pointOf<Point>(threadSpec);
  point.set(point.get(metaObjectVirtualDataBaseC::ATTRVALUEREF).scaled(factor));
}

}  // namespace

// Scaling is about the origin of the part coordinates. With factor 25.4, a "THDIA" of 0.5 becomes
// 12.7 and a start point (1, 0, 0) becomes (25.4, 0, 0).
int32_t m3dAnnotationThreadSpecificationC::scale(double factor) const {
  if (!isValidObj()) return 1;
  // A new length element has to be added to this list, or it keeps its old size while the rest of
  // the record grows.
  for (const char* key : {"THLEN", "THDIA", "THFEATDIA", "THPITCH"}) {
    const metaObjDoubleC length = lengthOf(*this, key);
    length.set(factor * length.get(ATTRVALUEREF));
  }
  scalePoint<m3dAnnotationThreadAxisStartPointC>(*this, factor);
  scalePoint<m3dAnnotationThreadDiameterStartPointC>(*this, factor);
  scalePoint<m3dAnnotationThreadDiameterEndPointC>(*this, factor);
  scalePoint<m3dAnnotationThreadFeatureDiameterStartPointC>(*this, factor);
  scalePoint<m3dAnnotationThreadFeatureDiameterEndPointC>(*this, factor);
  return 1;
}

// Example with a matrix that doubles and then shifts by (10, 0, 0): start (1, 0, 0) and direction
// (0, 0, 1) give tip (12, 0, 2) and new start (12, 0, 0), so the direction becomes (0, 0, 2).
// Mapping the direction itself as a point would add the shift and give (10, 0, 2). The four
// lengths are not written here.
int32_t m3dAnnotationThreadSpecificationC::transform(const matrix4& matrix) const {
  if (!isValidObj()) return 1;
  const vectorC3d<double> direction = getAxisDirection();
  const vectorC3d<double> start = getAxisStartPoint();
  // The tip must be computed from the old start and direction before either is overwritten; using
  // the new start would apply the matrix to it twice.
  const vectorC3d<double> tip = matrix.transformPoint(start + direction);
  getAxisStartPointObj().set(matrix.transformPoint(start));
  // Read back from the element instead of reusing the computed value, so the direction is measured
  // from the start point that later readers will get.
  const vectorC3d<double> newStart = getAxisStartPoint();
  getAxisDirectionObj().set(tip - newStart);
  mapPoint<m3dAnnotationThreadDiameterStartPointC>(*this, matrix);
  mapPoint<m3dAnnotationThreadDiameterEndPointC>(*this, matrix);
  mapPoint<m3dAnnotationThreadFeatureDiameterStartPointC>(*this, matrix);
  mapPoint<m3dAnnotationThreadFeatureDiameterEndPointC>(*this, matrix);
  return 1;
}
