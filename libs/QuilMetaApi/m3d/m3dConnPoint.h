// Connection points of a part ("CONNECT" of "CONNPOINT"): named frames at which other parts
// attach. A point's "MAT" holds its frame row by row: the translation row is its position, the
// third row its Z axis (the connection direction). Reading "NAME" or "MAT" creates it when missing.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dBaseObj.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaView.h"

class m3dConnectionsC;

class m3dConnPointC : public metaViewT<m3dConnPointC, m3dGeomOpBaseC> {
 public:
  static constexpr const char* classKey = "CONNPOINT";
  using metaViewT::metaViewT;
  // The node is a key node named "CONNPOINT"; false for a view without node (a point not found).
  static bool isValid(metaTreePtrT node) { return isValidClass(metaObjectC(node, false)) != 0; }
  bool isValid() const { return isValid(getThis()); }

  // "NAME" (m3dGeomOpBaseC::getName / setName) is the point's name.

  // Writes the 16 values row by row into "MAT".
  void setMatrix(const double (&values)[16]) const;

  // The translation of the frame times factor, the axes kept; answers 1.
  int32_t scale(double factor) const override;
  // The frame, then matrix; a mirrored result (negative determinant of its axes) gets its Y axis
  // negated so that the frame stays right-handed. Answers 1.
  int32_t transform(const matrixC4x4<double>& matrix) const override;

  // The nearest "CONNECT" above the point; an empty view when there is none.
  m3dConnectionsC getOwningConnections() const;
};

class m3dConnectionsC
    : public metaViewT<m3dConnectionsC, metaObjKeyContainerTemplateC<m3dConnPointC>, m3dGeomOpBaseC> {
 public:
  static constexpr const char* classKey = "CONNECT";
  using metaViewT::metaViewT;

  // The number of "CONNPOINT" children, and the index-th of them (0-based; other children do not
  // count); a view without node past the end.
  int32_t getConnPointCount() const { return countItems(); }
  m3dConnPointC getConnPoint(int32_t index) const { return getItem(index); }
  // The first "CONNPOINT" child whose "NAME" equals name (case-sensitive); a view without node
  // (isValid false) when none does. Reads "NAME" of the points it passes, creating missing ones.
  m3dConnPointC findConnPoint(const mzComStringC& name) const;

  // Every "CONNPOINT" child scaled / transformed through its registered class; answer 1.
  int32_t scale(double factor) const override;
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};
