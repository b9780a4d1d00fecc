/*
 * Reads and writes elements whose children are bare number nodes by walking the children as a
 * sibling chain and converting each number to or from the list's value type. Points and matrices
 * are read through readExactly into a fixed array and written through setValues, so reading one
 * builds no list, and writing one of the right length leaves its nodes in place. Every operation
 * fetches the store anew; without one, reads give their defaults and writes do nothing.
 */
#include "QuilMetaApi/metaObjListVal.h"

#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"

#include <string>
#include <type_traits>

namespace {

// The status is dropped, so value starts at 0: a child for which getNumber writes nothing counts
// as 0.
double numberOf(IMetaTreeApi* api, metaTreePtrT node) {
  double value = 0.0;
  (void)api->getNumber(node, &value);
  return value;
}

template <class T>
T fromNumber(double value) {
  if constexpr (std::is_same_v<T, double>) {
    return value;
  } else {
    // Integer lists truncate and clamp: 2.9 gives 2, -2.9 gives -2 and 1e12 gives INT32_MAX.
    return metaNumberToInt(value);
  }
}

// Writes value into an existing number node, or makes a new one.
template <class T>
void writeNumber(IMetaTreeApi* api, metaTreePtrT node, T value) {
  if constexpr (std::is_same_v<T, double>) {
    (void)api->setDouble(node, value);
  } else {
    (void)api->setInt(node, value);
  }
}
template <class T>
metaTreePtrT newNumber(IMetaTreeApi* api, T value) {
  // Stays null when the store makes no node; setValues takes that as the signal to stop.
  metaTreePtrT node = nullptr;
  if constexpr (std::is_same_v<T, double>) {
    (void)api->newDoubleNode(value, &node);
  } else {
    (void)api->newIntNode(value, &node);
  }
  return node;
}

// Exactly N values read into out, as getItems reads them but without a list of them (points are
// read for every shape drawn or written); false, with out undefined, when the list holds another
// number of children.
template <size_t N>
bool readExactly(const metaObjListValContainerT<double>& list, double (&out)[N]) {
  IMetaTreeApi* api = metaops::api();
  if (!api) return false;
  size_t n = 0;
  for (metaTreePtrT child = metaops::firstChild(list.getThis()); child; child = metaops::nextSibling(child)) {
    // Tested before the write, so with N = 2 a third child ends the read before out[2] is touched.
    // A list that is too short fails at the final comparison instead.
    if (n == N) return false;
    out[n++] = numberOf(api, child);
  }
  return n == N;
}

}  // namespace

template <class T>
vectorC<T> metaObjListValContainerT<T>::getItems() const {
  vectorC<T> items;
  IMetaTreeApi* api = metaops::api();
  if (!api) return items;
  for (metaTreePtrT child = metaops::firstChild(getThis()); child; child = metaops::nextSibling(child)) {
    items.add(fromNumber<T>(numberOf(api, child)));
  }
  return items;
}

template <class T>
void metaObjListValContainerT<T>::setValues(const T* values, int32_t count) const {
  IMetaTreeApi* api = metaops::api();
  metaTreePtrT list = getThis();
  if (!api || !list || count < 0 || (count > 0 && !values)) return;
  metaTreePtrT first = metaops::firstChild(list);
  // With equal counts the existing nodes are kept and only their numbers change, so node pointers
  // held elsewhere stay valid. It also keeps k below count in the loop.
  if (metaops::countChain(first) == count) {
    int32_t k = 0;
    for (metaTreePtrT child = first; child; child = metaops::nextSibling(child))
      writeNumber(api, child, values[k++]);
    return;
  }
  (void)api->clearChildren(list);
  // The new values are linked into one chain and appended together.
  metaTreePtrT head = nullptr;
  metaTreePtrT last = nullptr;
  for (int32_t k = 0; k < count; ++k) {
    metaTreePtrT made = newNumber(api, values[k]);
    if (!made) break;
    // A node that could not be linked is not part of the chain, so it is released by itself; the
    // values chained before it are still appended.
    if (last && api->linkAfter(made, last) != 0) {
      metaops::release(made);
      break;
    }
    if (!head) head = made;
    last = made;
  }
  // Until appendChild succeeds the chain hangs on nothing, so a refused chain must be released
  // here as a whole.
  if (head && !metaops::appendChild(head, list)) metaops::releaseChain(head);
}

template <class T>
void metaObjListValContainerT<T>::scale(double factor) const {
  IMetaTreeApi* api = metaops::api();
  if (!api) return;
  for (metaTreePtrT child = metaops::firstChild(getThis()); child; child = metaops::nextSibling(child)) {
    int32_t number = 0;
    // Children that are no numbers are passed over; numberOf could only offer a made-up 0 for
    // them. In an integer list the product is truncated again: 3 times 0.5 is stored as 1.
    if (api->isNumber(child, &number) != 0 || !number) continue;
    writeNumber(api, child, fromNumber<T>(numberOf(api, child) * factor));
  }
}

// The template bodies are visible only here, and the header declares these two instantiations
// extern; a list of another type needs its own line in both places.
template class metaObjListValContainerT<double>;
template class metaObjListValContainerT<int32_t>;

vectorC2d<double> metaObjPoint2dC::get(attrStateE& state) const {
  double v[2];
  const bool found = readExactly(*this, v);
  state = found ? attrFound : attrNotFound;
  // v may be partly unset when found is false, so it is read only after a full match.
  return found ? vectorC2d<double>(v[0], v[1]) : vectorC2d<double>();
}

void metaObjPoint2dC::set(const vectorC2d<double>& point) const {
  const double v[2] = {point.x, point.y};
  setValues(v, 2);
}

vectorC3d<double> metaObjPoint3dC::get(attrStateE& state) const {
  double v[3];
  const bool found = readExactly(*this, v);
  state = found ? attrFound : attrNotFound;
  return found ? vectorC3d<double>(v[0], v[1], v[2]) : vectorC3d<double>();
}

void metaObjPoint3dC::set(const vectorC3d<double>& point) const {
  const double v[3] = {point.x, point.y, point.z};
  setValues(v, 3);
}

matrixC4x4<double> metaObjMatrix4x4C::get(attrStateE& state) const {
  matrixC4x4<double> matrix;
  // N is deduced from the array m. A failed read may have filled part of matrix, hence the fresh
  // identity in the answer.
  const bool found = readExactly(*this, matrix.m);
  state = found ? attrFound : attrNotFound;
  return found ? matrix : matrixC4x4<double>::identity();
}

void metaObjMatrix4x4C::set(const matrixC4x4<double>& matrix) const { setValues(matrix.m, 16); }

bool mObjPoint3dC::isValidClass(metaTreePtrT node) {
  std::string key;
  return metaops::keyTextInto(node, key) && key == "POINT3D";
}

void mObjMatrix4x4C::scaleTranslation(double factor) const {
  attrStateE state = attrNotFound;
  matrixC4x4<double> matrix = get(state);
  // Needed because get answers the identity for a list of another length; writing that back would
  // replace the list's own children.
  if (state != attrFound) return;
  // In rows of four, elements 12 to 14 are the first three of the last row; element 15 keeps its
  // value.
  for (int32_t k = 12; k < 15; ++k) matrix[k] *= factor;
  set(matrix);
}
