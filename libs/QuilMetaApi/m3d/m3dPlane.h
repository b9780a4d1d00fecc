// Planes of a part ("PLANE" feature items): basic, offset, absolute and rotated planes.
//
// Every kind is a "PLANE" element; "TYP" tells the kind ("XY", "ZX", "YZ", "OFF_TO_PLANE",
// "ABS_PLANE", "ROT_TO_PLANE") and the subclasses offer the accessors of one kind. "MAT" holds the
// plane's frame row by row: rows 0 and 1 the in-plane x and y axes, row 2 the normal, row 3 the
// origin. Offset and rotated planes name their reference plane in "PARAM" by its "NAME".
//
// The create operations make a new "PLANE" node that is linked into no tree; the view owns it only
// when asked to (a caller that links the node into a part asks for a borrowing view).
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaView.h"

class m3dOffsetPlaneParamC;
class m3dRotPlaneParamC;

class m3dPlaneC : public metaViewT<m3dPlaneC, m3dFeatGenC> {
 public:
  static constexpr const char* classKey = "PLANE";
  using metaViewT::metaViewT;

  // A new bare "PLANE" node.
  static m3dPlaneC create(bool owns);

  // "TYP", the kind, as a key token (getType of m3dFeatGenC reads it).
  void setType(const mzComStringC& kind) const;
  bool isOffsetPlane() const;
  bool isAbsPlane() const;
  bool isRotPlane() const;
  // One of the part's three base planes: "TYP" "XY", "ZX" or "YZ".
  bool isBasePlane() const;
  // "MAT"; the identity unless it holds 16 numbers.
  matrixC4x4<double> getPlaneMatrix() const;
  void setPlaneMatrix(const matrixC4x4<double>& matrix) const;

  // The feature's scale, then the origin times factor and, for an offset plane, the offset times
  // factor (flag and reference kept; a parameter list that does not read is left as it is).
  // Answers 1.
  int32_t scale(double factor) const override;
  // The feature's transform; then the plane keeps only its frame ("TYP" becomes "ABS_PLANE") and
  // the frame becomes MAT first, then matrix, with the y axis negated when that mirrors the frame,
  // so that it stays right-handed. 0 for a view without node, else 1.
  int32_t transform(const matrixC4x4<double>& matrix) const override;
  // The reference plane's name of an offset or rotated plane ("" when its parameters do not read);
  // nothing for the other kinds. Answers 1, 0 when memory ran out.
  int32_t collectReferences(m3dNameListT& names) const override;
};

// The three default planes "Plane XY", "Plane ZX" and "Plane YZ".
class m3dBasicPlaneC : public metaViewT<m3dBasicPlaneC, m3dPlaneC> {
 public:
  using metaViewT::metaViewT;

  // A new "PLANE" node set up as the default plane of kind "XY", "ZX" or "YZ"; any other kind
  // leaves the node bare.
  static m3dBasicPlaneC create(const mzComStringC& kind, bool owns);
  // Write "NAME", "TYP" and "MAT" of that default plane, in this order.
  void setPlaneXY() const;
  void setPlaneZX() const;
  void setPlaneYZ() const;
};

// A plane parallel to a reference plane at a distance along the reference's normal.
class m3dOffsetPlaneC : public metaViewT<m3dOffsetPlaneC, m3dPlaneC> {
 public:
  using metaViewT::metaViewT;

  // A new offset plane named name: the reference's frame with its origin moved by offset along
  // the reference's normal (against it when flip is set), and the parameters (flip, offset, the
  // reference's "NAME"). A view without node when reference is no "PLANE".
  static m3dOffsetPlaneC create(const m3dPlaneC& reference, const mzComStringC& name, bool flip,
                                double offset, bool owns);
  // "PARAM", created when missing.
  m3dOffsetPlaneParamC getParam() const;
  [[nodiscard]] bool getParams(bool& flip, double& offset, mzComStringC& reference) const;
  // "TYP" becomes "OFF_TO_PLANE", then "PARAM" is written.
  void setParams(bool flip, double offset, const mzComStringC& reference) const;
};

// A plane given by its frame alone.
class m3dAbsPlaneC : public metaViewT<m3dAbsPlaneC, m3dPlaneC> {
 public:
  using metaViewT::metaViewT;

  // A new "PLANE" node with "NAME", "MAT" and "TYP" "ABS_PLANE", written in this order.
  static m3dAbsPlaneC create(const mzComStringC& name, const matrixC4x4<double>& matrix, bool owns);
};

// A plane turned about an axis of a reference plane; only read.
class m3dRotPlaneC : public metaViewT<m3dRotPlaneC, m3dPlaneC> {
 public:
  using metaViewT::metaViewT;

  // "PARAM", created when missing.
  m3dRotPlaneParamC getParam() const;
  [[nodiscard]] bool getParams(double& angle, mzComStringC& reference, int32_t& axis) const;
};

// "PARAM" of an offset plane: exactly three items, the flip flag as an integer 0 or 1, the offset
// and the reference plane's name.
class m3dOffsetPlaneParamC : public metaViewT<m3dOffsetPlaneParamC, metaObjListContainerC> {
 public:
  using classTestT = int32_t;
  static constexpr const char* classKey = "PARAM";
  using metaViewT::metaViewT;

  // False, with the outputs unchanged, unless the list holds exactly three items; the flag is item
  // 0 read as a number and compared with 0, the reference item 2's string ("" when it is none).
  [[nodiscard]] bool get(bool& flip, double& offset, mzComStringC& reference) const;
  // Replaces the items by the three values; nothing without node.
  void set(bool flip, double offset, const mzComStringC& reference) const;
};

// "PARAM" of a rotated plane: the angle, the reference plane's name and the axis token "PA_X",
// "PA_Y" or "PA_Z" (axis 0, 1, 2 of the reference).
class m3dRotPlaneParamC : public metaViewT<m3dRotPlaneParamC, metaObjListContainerC> {
 public:
  using classTestT = int32_t;
  static constexpr const char* classKey = "PARAM";
  using metaViewT::metaViewT;

  // False, with the outputs unchanged, unless item 0 is a number, item 1 a string and item 2 one
  // of the three axis tokens.
  [[nodiscard]] bool get(double& angle, mzComStringC& reference, int32_t& axis) const;
  // Replaces the items; an axis outside 0 to 2 writes a key token with empty text.
  void set(double angle, const mzComStringC& reference, int32_t axis) const;
};
