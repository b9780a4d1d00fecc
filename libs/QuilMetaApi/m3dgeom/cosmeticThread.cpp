#include "QuilMetaApi/m3dgeom/cosmeticThread.h"

#include <algorithm>
#include <cmath>

namespace {

using vec3 = vectorC3d<double>;

// The direction's image in the part, with length 1 when it has a length.
vec3 imageOf(const matrixC4x4<double>& plane, const vec2dT& direction) {
  const vec3 image = plane.getRow(0).scaled(direction.x) + plane.getRow(1).scaled(direction.y);
  const double length = image.length();
  return length > 0 ? image.scaled(1 / length) : image;
}

// The lines of from that run parallel to axis and, when offAxis, start at least 1e-6 off the
// infinite axis through a and b, into kept (empty); false when memory ran out.
bool alongAxis(const segment2dList& from, const vec2dT& a, const vec2dT& b, bool offAxis,
               segment2dList& kept) {
  for (uint32_t k = 0; k < from.count(); ++k) {
    const segment2dS& line = from[k];
    if (!(line.end - line.start).isParallel(b - a)) continue;
    if (offAxis && !(pointLineDistance2d(line.start, a, b) >= 1e-6)) continue;
    if (!kept.add(line)) return false;
  }
  joinTouchingLines2d(kept);
  return true;
}

// The distance straight across the axis from line to its partner, or a negative value when
// candidate is none: the first of the four end pairs whose joining segment is parallel to across.
double acrossDistance(const segment2dS& line, const segment2dS& candidate, const vec2dT& across) {
  const vec2dT ends[] = {line.start, line.end};
  const vec2dT others[] = {candidate.start, candidate.end};
  for (const vec2dT& q : ends) {
    for (const vec2dT& r : others) {
      if ((r - q).isParallel(across)) return (r - q).length();
    }
  }
  return -1;
}

}  // namespace

m3dSketchProfileListT evaluateThreadLines(const matrixC4x4<double>& plane, const vec2dT& axisStart,
                                          const vec2dT& axisEnd, const segment2dList& profileLines,
                                          const segment2dList& cosmeticLines) {
  m3dSketchProfileListT records;
  const double axisLength = (axisEnd - axisStart).length();
  // A centre line of length 0 has no direction.
  if (!(axisLength > 0) || !std::isfinite(axisLength)) return records;
  const vec2dT along = (axisEnd - axisStart) / axisLength;
  const vec2dT across = along.perpendicular();
  segment2dList profiles;
  segment2dList cosmetics;
  if (!alongAxis(profileLines, axisStart, axisEnd, true, profiles) ||
      !alongAxis(cosmeticLines, axisStart, axisEnd, false, cosmetics)) {
    return records;
  }
  const auto offsetOf = [&](const segment2dS& line) { return (line.start - axisStart).dot(across); };

  for (uint32_t i = 0; i < cosmetics.count(); ++i) {
    const segment2dS& thread = cosmetics[i];
    const double offset = offsetOf(thread);
    if (offset > 0) continue;
    double diameter = 2 * std::fabs(offset);
    for (uint32_t j = i + 1; j < cosmetics.count(); ++j) {
      const double other = offsetOf(cosmetics[j]);
      if (!(offset * other < 0) || std::fabs(std::fabs(offset) - std::fabs(other)) > 1e-6) continue;
      const double distance = acrossDistance(thread, cosmetics[j], across);
      if (distance >= 0) {
        diameter = distance;
        break;
      }
    }

    m3dSketchProfileS record;
    record.length = (thread.start - thread.end).length();
    record.threadDiameter = diameter;
    const vec2dT foot = pointLineFoot2d(thread.start, axisStart, axisEnd);
    const vec3 first = imageOf(plane, along);
    const vec3 third = imageOf(plane, across * -1.0);
    record.placement.setIdentity();
    record.placement.setRow(0, first);
    record.placement.setRow(1, third.cross(first));
    record.placement.setRow(2, third);
    record.placement.setRow(3, plane.transformPoint(vec3(foot.x, foot.y, 0)));

    // The nearest profile line beside the thread that overlaps it along the axis.
    const vec2dT direction = (thread.end - thread.start) / record.length;
    double nearest = 1e8;
    for (uint32_t k = 0; k < profiles.count(); ++k) {
      const segment2dS& profile = profiles[k];
      const double t1 = (profile.start - thread.start).dot(direction);
      const double t2 = (profile.end - thread.start).dot(direction);
      const double low = std::min(t1, t2);
      const double high = std::max(t1, t2);
      if (!(high > 1e-6 && low < record.length - 1e-6)) continue;
      const double distance = pointLineDistance2d(profile.start, thread.start, thread.end);
      if (!(distance > 1e-6 && distance < nearest)) continue;
      nearest = distance;
      record.bodyDiameter = 2 * pointLineDistance2d(profile.start, axisStart, axisEnd);
      record.overlapStart = std::max(low, 0.0);
      record.overlapLength = std::min(high, record.length) - record.overlapStart;
    }
    if (!records.add(record)) return {};
  }
  return records;
}
