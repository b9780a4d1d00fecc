// Value lists: an element whose children are bare number nodes, one per value. Points, directions
// and matrices are value lists of a fixed length (2, 3, 16); a list with another number of values
// reads as missing (state 0 with the zero point or the identity) and is left as it is.
//
// Every read walks the list anew; nothing is cached. Views without node read as empty and ignore
// writes. The store's failures are ignored.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/math/vectorC.h"
#include "QuilMetaApi/math/vectorC2d.h"
#include "QuilMetaApi/math/vectorC3d.h"
#include "QuilMetaApi/metaObjContainer.h"

// T is double or int32_t (integers truncated toward zero when read, see metaNumberToInt).
template <class T>
class metaObjListValContainerT : public metaObjListContainerC {
 public:
  using metaObjListContainerC::metaObjListContainerC;
  metaObjListValContainerT() = default;

  // The number of every child in child order (0 for a child that is no number); the caller owns
  // the array.
  vectorC<T> getItems() const;
  // count values: written in place when the list has exactly count children, else all children
  // are released and count new number nodes appended.
  void setValues(const T* values, int32_t count) const;
  // Every child's number times factor, in place; no child added or removed.
  void scale(double factor) const;
};
extern template class metaObjListValContainerT<double>;
extern template class metaObjListValContainerT<int32_t>;

class metaObjPoint2dC : public metaObjListValContainerT<double> {
 public:
  using metaObjListValContainerT::metaObjListValContainerT;
  metaObjPoint2dC() = default;

  // The two values; (0, 0) and state 0 unless the list holds exactly two.
  vectorC2d<double> get(attrStateE& state) const;
  void set(const vectorC2d<double>& point) const;
};

class metaObjPoint3dC : public metaObjListValContainerT<double> {
 public:
  using metaObjListValContainerT::metaObjListValContainerT;
  metaObjPoint3dC() = default;

  // The three values; (0, 0, 0) and state 0 unless the list holds exactly three.
  vectorC3d<double> get(attrStateE& state) const;
  vectorC3d<double> getValue() const { return get(ATTRVALUEREF); }
  void set(const vectorC3d<double>& point) const;
};

class metaObjMatrix4x4C : public metaObjListValContainerT<double> {
 public:
  using metaObjListValContainerT::metaObjListValContainerT;
  metaObjMatrix4x4C() = default;

  // The sixteen values row by row; the identity and state 0 unless the list holds exactly 16.
  matrixC4x4<double> get(attrStateE& state) const;
  void set(const matrixC4x4<double>& matrix) const;
};

// The point, vector and matrix elements under their element names.
class mObjPoint2dC : public metaObjPoint2dC {
 public:
  using metaObjPoint2dC::metaObjPoint2dC;
  mObjPoint2dC() = default;
  static constexpr const char* classKeyText = "POINT";
  static mzComStringC getClassKey() { return mzComStringC(classKeyText); }
};

class mObjPoint3dC : public metaObjPoint3dC {
 public:
  using metaObjPoint3dC::metaObjPoint3dC;
  mObjPoint3dC() = default;
  static mzComStringC getClassKey() { return mzComStringC("POINT3D"); }
  // The node is a key node named "POINT3D" (case-sensitive); false for null.
  static bool isValidClass(metaTreePtrT node);
  bool isValidClass() const { return isValidClass(getThis()); }
};

class mObjVec3dC : public metaObjPoint3dC {
 public:
  using metaObjPoint3dC::metaObjPoint3dC;
  mObjVec3dC() = default;
  static mzComStringC getClassKey() { return mzComStringC("VEC3D"); }
};

class mObjMatrix4x4C : public metaObjMatrix4x4C {
 public:
  using metaObjMatrix4x4C::metaObjMatrix4x4C;
  mObjMatrix4x4C() = default;
  static mzComStringC getClassKey() { return mzComStringC("MAT"); }
  // The translation (elements 12 to 14) times factor; a list that does not hold sixteen values
  // is left as it is.
  void scaleTranslation(double factor) const;
};
