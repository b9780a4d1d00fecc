// Cosmetic threads: the lines of a cosmetic sketch that run parallel to a revolve axis at the
// thread diameter, measured against the lines of the profile sketch they lie on.
#pragma once

#include "QuilMetaApi/m3d/m3dSketchAnalysis.h"
#include "QuilMetaApi/math/geom2d.h"
#include "QuilMetaApi/math/matrixC4x4.h"

// One thread record per cosmetic line on the negative side of the axis A→B ((start − A)·p ≤ 0,
// p the axis direction turned a quarter counter-clockwise), in the order of the lines after
// touching ones are joined; all 2D input lies in the sketch plane that plane maps into the part.
// Only lines parallel to the axis (1e-10) count, and of the profile lines only those whose start
// lies at least 1e-6 off the axis. The thread diameter is the distance straight across the axis
// to the first later line of the same size on the other side, else twice the line's offset; the
// body diameter is twice the axis distance of the nearest profile line that overlaps the thread
// along it (0 when none does), with where that overlap begins along the thread and how long it
// is, clipped to the thread. The placement: origin the image of the foot of the line's start on
// the axis, first axis the image of A→B, third axis the image of the radial direction towards
// the line (−p), second axis third × first. Empty for an axis of length 0 and when memory runs
// out. The caller owns the list.
m3dSketchProfileListT evaluateThreadLines(const matrixC4x4<double>& plane, const vec2dT& axisStart,
                                          const vec2dT& axisEnd, const segment2dList& profileLines,
                                          const segment2dList& cosmeticLines);
