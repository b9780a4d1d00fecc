// Thread features: the thread user-defined feature placed on the cylindrical face that carries the
// thread and on a planar face where it starts, from a plain thread record in a part alone.
#pragma once

#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

// The thread as the thread builders derive it: the placement by rows (x axis, y axis, thread axis
// from start to end, start point; the fourth value of each row carried along), the length along
// the axis, the thread diameter, the diameter of the carrying face and two values not read here.
struct threadGeometryS {
  double xAxis[4];
  double yAxis[4];
  double threadAxis[4];
  double startPoint[4];
  double threadLen;
  double threadDia;
  double featureDia;
  double reserved[2];
};
static_assert(sizeof(threadGeometryS) == 21 * sizeof(double), "the record is 21 doubles");

// Places the thread file's feature on the part: 0 with the thread in threadFeature and, when the
// part had no start face, the temporary coordinate system and plane at the thread's end in tmpCsys
// and tmpPlane (else their ids -1); -1 for an external context, a carrier probe that finds no single
// item, or a placement that fails; otherwise the status of the call that stopped. threadFeature is
// written only when a thread was placed.
ProError createThreadFeature(ProSelection externalContext, ProMdl model, const mzComStringC& path,
                             const threadGeometryS* thread, ProFeature* threadFeature, ProFeature* tmpCsys,
                             ProFeature* tmpPlane);

// The frame of the thread specification: z axis its axis direction (as a unit vector), origin the
// axis start point, x axis the unit vector from the axis towards the feature diameter start point
// at right angles to the axis, y axis z × x; by rows. 0, or -1 (logged, the matrix untouched) when
// the direction is zero or the feature diameter point lies on the axis, which leaves no x axis.
ProError GetThreadSpecificationMatrix(const m3dAnnotationThreadSpecificationC& specification,
                                      matrixC4x4<double>& matrix);

// Places the thread file's feature for the thread annotation on the part that carries it: the
// component of externalContext (its path in the top assembly model), else model itself. The
// temporary coordinate system at the thread's end (placed by position relative to the reference,
// else the part's own first coordinate system) and the datum plane on it start the thread; the
// carrying face is found by projections onto the part, else by two rays. 0 when placed, and also
// when no face was found (then both temporary features are deleted and their ids are -1);
// -1 when a stopping step failed. threadFeature is written only when a thread was placed.
ProError createThreadFeature(ProSelection* externalContext, ProMdl model, ProSelection* refCsysAsSelection,
                             const matrixC4x4<double>& position, const mzComStringC& path,
                             const m3dAnnotationThreadC& thread, ProFeature* threadFeature,
                             ProFeature* tmpCsys, ProFeature* tmpPlane);
