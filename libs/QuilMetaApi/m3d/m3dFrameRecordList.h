// frameRecordList: the frames collected by the 3D model's walks (a placement matrix and a vector
// per record), handed to callers, who own the list.
#pragma once

#include <cstdint>

#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/math/vectorC3d.h"
#include "QuilMetaApi/pageMem.h"

struct frameRecordS {
  matrixC4x4<double> matrix = matrixC4x4<double>::identity();
  vectorC3d<double> vector;
  // A value of the caller's; 0 in a new record.
  uint64_t extra;
};

class frameRecordList : public pageMemC<frameRecordS, 8> {
 public:
  // A new record (the identity and the zero vector) at the end; null when memory ran out.
  frameRecordS* append() {
    if (!add(frameRecordS{})) return nullptr;
    return &last();
  }
  // The last record; the list must not be empty.
  frameRecordS& last() { return (*this)[count() - 1]; }
  const frameRecordS& last() const { return (*this)[count() - 1]; }
};
