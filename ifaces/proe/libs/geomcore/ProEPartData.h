// What the generator keeps while the part builder builds one Pro/ENGINEER part: the part's neutral
// view, the model being built, the registry of the features built so far and the part's creation
// options. Every handler that works on the part receives the same record as its data.
//
// Entries live on pages of 8 that never move, so a pointer to an entry (the one addBuiltFeature
// answers, for example) stays valid while further entries are added, until the record goes. A
// page that cannot be allocated raises std::bad_alloc; the entries already stored stay. The record
// owns its lists and the views in them, not the model (the session does) nor the CAD features.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaNameIndex.h"
#include "proe/tkproe.h"

// A CAD feature and the neutral feature it was made for.
class ProEFeatureRefC {
 public:
  ProFeature proFeature{PRO_FEATURE, -1, nullptr};
  // The neutral feature's node, not owned; an empty view when the CAD feature has no neutral
  // counterpart.
  m3dFeatGenC metaFeature;
};

// One built neutral feature: its main CAD feature and the further CAD features that belong to it
// (its sketch, datum planes, coordinate systems, threads, features taken over from other built
// features), in the order they were added. A copy copies the feature and every child entry.
class ProEBuiltFeatureC {
 public:
  // Appends the CAD feature with an empty neutral view.
  void addChildFeature(const ProFeature& feature);
  // For each child of other, in order, a copy unless a child of this entry has the same CAD
  // feature id; then, always, a copy of other's own feature.
  void addChildFeaturesOf(const ProEBuiltFeatureC& other);

  ProEFeatureRefC feature;
  blockListT<ProEFeatureRefC> childFeatureIdList;
};

class ProEPartDataC : public m3dPartC {
 public:
  // Views the part builder's part node (without owning it); no model, both lists empty.
  explicit ProEPartDataC(const m3dPartC& part);
  ProEPartDataC(const ProEPartDataC&) = delete;
  ProEPartDataC& operator=(const ProEPartDataC&) = delete;
  ~ProEPartDataC() override = default;

  // Appends an entry whose feature is the CAD feature with a view on node (an empty view for a
  // null node) and whose child list is empty; answers the entry.
  ProEBuiltFeatureC* addBuiltFeature(metaTreePtrT node, const ProFeature& feature);
  // The first entry, from the start, whose neutral feature's NAME is name (case-sensitive); null
  // when there is none. findFeature is the same lookup.
  ProEBuiltFeatureC* findBuiltFeature(const mzComStringC& name);
  ProEBuiltFeatureC* findFeature(const mzComStringC& name) { return findBuiltFeature(name); }

  // The part's creation options (its own "CREAOPTS"; nothing is created when they are missing).
  // Integers: the string service's conversion of the setting's text, the default for an empty
  // text. Numbers: the conversion of the text, or of the default text when it is empty. Paths: the
  // text with installation and environment variables resolved.
  int32_t adjustAccuracyOnFail() const;
  int32_t adjustAccuracyOnFailFlag() const;
  mzComStringC tempAxisLayer() const;
  mzComStringC threadUdfFile() const;
  mzComStringC sweepAddUdfFile() const;
  mzComStringC sweepSubUdfFile() const;
  int32_t createMassFeature() const;
  mzComStringC massUdfFile() const;
  mzComStringC massUdfPDM() const;
  int32_t forceCompressedTree() const;
  int32_t forceSketchesStay() const;
  double defaultSketchAccuracy() const;
  double accuracyUpperBound() const;
  double accuracyLowerBound() const;

  // Whether the part's classification ("CLASSIFICATIONINFO" of its attributes) gives the part an
  // exact mass: the exact physical properties of its "zkt" entry hold a non-empty "ZKTMASSEXACT".
  // False whenever a step finds nothing; a text that is no tree reads as an empty list.
  bool hasExactMass() const;

  // The part model; null until the part builder opens or creates it.
  ProMdl handle = nullptr;
  blockListT<ProEBuiltFeatureC> features;
  // The sketch builder's pointer-sized values; freed with the record, the values untouched.
  blockListT<void*> sketchPlanes;

 private:
  metaNameIndexC featureNames_;
};
