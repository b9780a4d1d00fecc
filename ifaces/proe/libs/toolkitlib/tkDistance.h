// Distances between points, lines, segments, planes and triangles in 3D (source tkDistance). None
// logs or fails. Degenerate input has a finite answer: a line or segment through two equal points
// is that point, a plane or triangle through three collinear points is their line or segment (all
// three equal: the point).
#pragma once

#include "QuilMetaApi/math/vectorC3d.h"

using tkPoint3d = vectorC3d<double>;

// P from the infinite line through A and B.
double pointLineDistance(const tkPoint3d& p, const tkPoint3d& a, const tkPoint3d& b);
// The infinite lines AB and CD.
double lineLineDistance(const tkPoint3d& a, const tkPoint3d& b, const tkPoint3d& c, const tkPoint3d& d);
// P from the segment AB.
double pointSegmentDistance(const tkPoint3d& p, const tkPoint3d& a, const tkPoint3d& b);
// The segments AB and CD: the nearest points of the two lines, each clamped to its segment on its
// own (parallel segments: the least end-point distance).
double segmentSegmentDistance(const tkPoint3d& a, const tkPoint3d& b, const tkPoint3d& c, const tkPoint3d& d);
// P from the plane through A, B and C.
double pointPlaneDistance(const tkPoint3d& p, const tkPoint3d& a, const tkPoint3d& b, const tkPoint3d& c);
// The least of A's and B's distances from the plane CDE and C's, D's and E's from the line AB;
// at most 1e300.
double lineTriangleSpread(const tkPoint3d& a, const tkPoint3d& b, const tkPoint3d& c, const tkPoint3d& d,
                          const tkPoint3d& e);
// The least of A's, B's and C's distances from the plane DEF and D's, E's and F's from the plane
// ABC; at most 1e300.
double triangleTriangleSpread(const tkPoint3d& a, const tkPoint3d& b, const tkPoint3d& c, const tkPoint3d& d,
                              const tkPoint3d& e, const tkPoint3d& f);
// P from the triangle ABC.
double pointTriangleDistance(const tkPoint3d& p, const tkPoint3d& a, const tkPoint3d& b, const tkPoint3d& c);
// The segment AB from the triangle CDE.
double segmentTriangleDistance(const tkPoint3d& a, const tkPoint3d& b, const tkPoint3d& c, const tkPoint3d& d,
                               const tkPoint3d& e);
// The least distance of the edges AB, AC and BC of the first triangle from the second.
double triangleTriangleDistance(const tkPoint3d& a, const tkPoint3d& b, const tkPoint3d& c,
                                const tkPoint3d& d, const tkPoint3d& e, const tkPoint3d& f);
