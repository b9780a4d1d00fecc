// Drilling records: one cylindrical feature of a part (the two ends of its axis and its
// diameter), stamped with the document number of its part and classified against a view
// direction. The lists belong to their callers.
#pragma once

#include <cstdint>

#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/math/vectorC3d.h"
#include "QuilMetaApi/pageMem.h"

struct drillingRecord {
  double startX = 0;
  double startY = 0;
  double startZ = 0;
  double endX = 0;
  double endY = 0;
  double endZ = 0;
  // 0 not classified, 1 axis parallel to the view direction, 2 perpendicular to it.
  int32_t kind = 0;
  // "DOCNR" of the part that holds the feature; 0 until stamped.
  int32_t docNr = 0;
  double diameter = 0;

  drillingRecord() = default;
  drillingRecord(const vectorC3d<double>& start, const vectorC3d<double>& end, double diameter);

  vectorC3d<double> start() const { return {startX, startY, startZ}; }
  vectorC3d<double> end() const { return {endX, endY, endZ}; }
  void setStart(const vectorC3d<double>& point);
  void setEnd(const vectorC3d<double>& point);

  // Whether the record is taken for the view whose direction is the view matrix's third row: an
  // axis within 1e-8 of perpendicular to it gets kind 2, one beyond 0.99999999 of parallel kind 1;
  // any other, and an axis of length 0, is dropped (false, kind unchanged).
  bool classify(const matrixC4x4<double>& view);
};

class drillingRecordList : public pageMemC<drillingRecord, 8> {
 public:
  // Appends a copy of the record / of every record of other, in order; answers the new count.
  // When memory runs out the records from there on are not appended.
  uint32_t append(const drillingRecord& record);
  uint32_t append(const drillingRecordList& other);
};
