// Hole features of the Solid Edge link: the reference plane at a drilling's start, normal to its
// direction; the hole feature on it (hole data of the drilling's type and dimensions, a profile
// holding one 2D hole, the threads of the drilling, a finite depth, a name); and the thread
// written into hole data by name. With the typed members these steps call.
#pragma once

#include <cstdint>

#include <vector>
#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"

#include "solidedge/seLink.h"

namespace selink {

// The processor time the process has used so far, in clock ticks: the digits behind a hole's name.
using processorTicksF = long (*)();
long processorTicks();
// Replaces the clock behind processorTicks (null: the process's own); answers the one replaced.
processorTicksF setProcessorTicks(processorTicksF ticks);

// The reference plane of a drilling that Solid Edge can build as a hole (isBuildableDrilling):
// at its start point, normal to its direction, the X axis d x (0, 0, 1) (d x (0, 1, 0) when that is
// shorter than 0.7), hidden; system gets the coordinate system that places it. Null, with nothing
// made, for a drilling Solid Edge cannot build.
dispPtrT createHolePlane(const m3dFeatDrillingC& drilling, IDispatch* document, dispPtrT& system);

// The hole feature of the drilling on the plane: hole data of the type its counterbore depth and
// countersink angle select (33 to 36) with their dimensions, a flat or pointed bottom, the profile
// with one 2D hole at the plane's origin, every thread of the drilling, a finite depth, and the
// drilling's name followed by the processor ticks (an unnamed drilling's hole keeps its own name).
// result is emptied first and gets the hole. errorC "Invalid Profile" when the profile does not
// close; errorC "Generierung von %1 ist fehlgeschlagen" (translated) naming the hole when its status
// says it failed, and naming the drilling when Solid Edge gives no hole data or no hole.
dispPtrT& createHoleFeature(dispPtrT& result, const m3dFeatDrillingC& drilling, IDispatch* document,
                            IDispatch* plane);

// Writes the thread into the hole data by name: the same members, in the same order and with the
// same values, as fillHoleDataFromThread writes by id.
void setThreadSettings(const m3dAnnotationThreadC& thread, IDispatch* holeData);
// setThreadSettings for every annotation of the set, from the first; the last one written wins.
void setThreadSettingsOfSet(const m3dAnnotationSetThreadC& threads, IDispatch* holeData);

// One write of a thread into hole data: the member's id and name, and its value of its kind.
struct threadWriteS {
  enum class kindE { integer, number, text };
  DISPID id;
  const char16_t* name;
  kindE kind;
  double number;
  int32_t integer;
  _bstr_t text;
};
// The writes of the thread's units, setting, diameters, lengths and description, in their order.
std::vector<threadWriteS> threadWrites(const m3dAnnotationThreadC& thread);
// Writes the thread's units, setting, diameters, lengths and description into the hole data.
void fillHoleDataFromThread(const m3dAnnotationThreadC& thread, IDispatch* holeData);
// The distance from the feature diameter's start point to its end point.
double threadFeatureLength(const m3dAnnotationThreadSpecificationC& threadData);
// Whether a drilling is built: not conic, no end countersink or counterbore, and a countersink that
// meets the counterbore's rim.
bool isBuildableDrilling(const m3dFeatDrillingC& drilling);

}  // namespace selink
