// What the two placements with mates share (tkMates.cpp, tkMatesJoints.cpp): the position matrix
// and its check, the connection-point names of a mate, and releases at the end of a scope.
#pragma once

#include <cmath>

#include "proe/tkElemtreeRows.h"
#include "proe/tkMates.h"

namespace tkmates {

// The valid model names of the mate's two connection points, first and second member.
inline void connectionPointNames(const m3dMateC& mate, mzComStringC& first, mzComStringC& second) {
  mzComStringC one, two;
  (void)mate.getMateMembers().getConnPointNames(one, two);
  first = MakeValidModelName(one, 26);
  second = MakeValidModelName(two, 26);
}

// The component tree's rows of the model (612) and of the position matrix (611), which the row
// points at.
inline ProUtilElemtreeRow modelRow(ProMdl component) {
  ProUtilElemtreeRow made = tkrows::none(1, 612);
  made.data.type = PRO_VALUE_TYPE_POINTER;
  made.data.v.p = component;
  return made;
}
inline ProUtilElemtreeRow matrixRow(ProMatrix position) {
  ProUtilElemtreeRow made = tkrows::none(1, 611);
  made.data.type = PRO_VALUE_TYPE_MATRIX;
  made.data.v.m = position;
  return made;
}

// The position matrix from the X, Y, Z and translation rows of the neutral matrix, logged.
inline ProError positionMatrix(const char* text, const matrixC4x4<double>& matrix, ProMatrix position,
                               mzSourceLocation where = mzSourceLocation::current()) {
  const auto put = [](const vectorC3d<double>& v, double(&out)[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
  };
  double x[3], y[3], z[3], t[3];
  put(matrix.getXVec(), x);
  put(matrix.getYVec(), y);
  put(matrix.getZVec(), z);
  put(matrix.getTVec(), t);
  return tkCheckedCall(
      text, [&] { return ProMatrixInit(x, y, z, t, position); }, where);
}

// The neutral matrix's 16 values as a toolkit matrix.
inline void neutralMatrix(const matrixC4x4<double>& matrix, ProMatrix out) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[r][c] = matrix.at(r, c);
}

// Whether the placed component's 16 position values each lie within the tolerance of the neutral
// matrix's (read without a log entry).
inline bool placedAt(const ProAsmcomp* component, const matrixC4x4<double>& matrix, double tolerance) {
  ProMatrix placed{};
  if (ProAsmcompPositionGet(component, placed) != PRO_TK_NO_ERROR) return false;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!(std::fabs(placed[r][c] - matrix.at(r, c)) <= tolerance)) return false;
  return true;
}

// Frees the element tree or the selection when the scope ends (no log entry).
class elementReleaseC {
 public:
  explicit elementReleaseC(ProElement& element) : element_(element) {}
  ~elementReleaseC() {
    if (element_) ProElementFree(&element_);
  }
  elementReleaseC(const elementReleaseC&) = delete;
  elementReleaseC& operator=(const elementReleaseC&) = delete;

 private:
  ProElement& element_;
};
class selectionReleaseC {
 public:
  explicit selectionReleaseC(ProSelection& selection) : selection_(selection) {}
  ~selectionReleaseC() {
    if (selection_) ProSelectionFree(&selection_);
  }
  selectionReleaseC(const selectionReleaseC&) = delete;
  selectionReleaseC& operator=(const selectionReleaseC&) = delete;

 private:
  ProSelection& selection_;
};

}  // namespace tkmates
