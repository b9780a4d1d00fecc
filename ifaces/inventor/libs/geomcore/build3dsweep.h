// Sweeps of an Inventor part ("SWEEP"): a solid blended through an ordered list of section
// sketches, built as a loft through the sections' profiles, the section vertices mapped one to one
// between neighbouring sections. It runs under the driver's reader with the part's build state
// (invPartC) as data; the loft is not recorded in the feature table. Inventor's failures travel
// as _com_error.
#pragma once

#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "inventor/invcomtools.h"

class meta3dComFeatSweepC : public metaComC {
 public:
  meta3dComFeatSweepC();
  // A section without an Inventor sketch adds no profile but keeps its vertices; a section facing
  // the first one's other way has its vertices after the first in reverse order.
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

metaComC* makeFeatSweepCommand();

// The members the sweeps call (the stand-in's LoftFeatures, MEMBERS.md "Parts").
namespace invcomtools::sweep {
inline constexpr DISPID loftFeatures = 90220;
// CreateLoftDefinition(sections, operation), CreateLoftPointMappings(sections), Add(definition).
inline constexpr DISPID createDefinition = 90221;
inline constexpr DISPID createPointMappings = 90222;
inline constexpr DISPID addLoft = 90229;
// PointMappings.Add() answers a mapping; mapping.AddPoint(section index from 1, point).
inline constexpr DISPID addMapping = 90223;
inline constexpr DISPID addMappingPoint = 90224;
// The definition's mappings (put), its boolean option and its two end conditions.
inline constexpr DISPID pointMappings = 90225;
inline constexpr DISPID closed = 90226;
inline constexpr DISPID startCondition = 90227;
inline constexpr DISPID endCondition = 90228;
inline constexpr int32_t endConditionValue = 34305;
}  // namespace invcomtools::sweep
