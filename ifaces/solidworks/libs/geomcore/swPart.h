// The SolidWorks link's part and assembly wrappers: what a build remembers of the SolidWorks
// document it makes from a neutral part or assembly. The part wrapper keeps three lists in the
// order they were filled: the reference planes found or made, the features named by the link and
// the features the builders store; each lookup answers the first entry that matches. At the end
// of a build resetState detaches every reference the wrapper holds, without releasing it.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/pageMem.h"
#include "solidworks/swtools.h"

// One remembered reference plane: the plane object, its SolidWorks name, the caller's key (empty
// for the template's own planes).
struct swPlaneEntry {
  swcom::swPtrC<ISwRefPlane> plane;
  _bstr_t name;
  mzComStringC key;
};

// One feature the link named: the feature, the caller's key, its SolidWorks name when stored, and
// a list of names that nothing fills (copied with the entry).
struct swNamedFeatureEntry {
  swcom::swPtrC<ISwFeature> feature;
  mzComStringC key;
  _bstr_t name;
  pageMemC<_bstr_t, 8> names;

  swNamedFeatureEntry() = default;
  // A copy that carries the given SolidWorks name in place of the entry's own (nothing calls it).
  swNamedFeatureEntry(const swNamedFeatureEntry& other, const _bstr_t& otherName);
};

// One feature a builder stored: the feature, its key and its name.
struct swFeatureEntry {
  swcom::swPtrC<ISwFeature> feature;
  mzComStringC key;
  _bstr_t name;
};

class swPartC : public m3dPartC {
 public:
  // A wrapper over the neutral part's node: empty lists, no feature or document, the default
  // matrix, the base feature pending.
  explicit swPartC(const m3dPartC& part);
  swPartC(const swPartC&) = delete;
  swPartC& operator=(const swPartC&) = delete;
  // Resets first when the wrapper was not reset; then releases what the lists still hold.
  ~swPartC() override;

  // Appends {plane, its feature's SolidWorks name, key}. A plane object without the feature
  // interface raises E_POINTER; a failed name read raises its status. Nothing is appended then.
  void storePlane(ISwRefPlane* plane, mzComStringC key);
  // Appends {feature, key, its SolidWorks name, no names}; a null feature raises E_POINTER.
  void storeNamedFeature(ISwFeature* feature, mzComStringC key);
  // Appends a copy of the entry.
  void storeFeature(const swFeatureEntry& entry);

  // The lookups (1 found, 0 not; out parameters unchanged when nothing matches). The plane lookup
  // matches a plane whose normal (parameters 6-8) equals the frame's Z row within 1e-6 per
  // component and on whose plane (through parameters 0-2) the frame's origin lies within 1e-6; a
  // plane that answers fewer than nine parameters raises E_INVALIDARG.
  int32_t findStoredPlane(_bstr_t& name, const matrixC4x4<double>& frame) const;
  int32_t findStoredPlaneByName(mzComStringC key, _bstr_t& name) const;
  int32_t isPlaneNameStored(const _bstr_t& name) const;
  int32_t findNamedFeature(mzComStringC key, _bstr_t& name, swcom::swPtrC<ISwFeature>& feature) const;
  int32_t findStoredEntityByName(mzComStringC key, _bstr_t& name) const;
  int32_t isFeatureStored(const _bstr_t& name) const;
  int32_t findStoredFeature(mzComStringC key, _bstr_t& name, swcom::swPtrC<ISwFeature>& feature) const;

  // Detaches (without releasing) the references of every entry, lastFeature and modelDoc, empties
  // the three lists and marks the wrapper detached.
  void resetState();

  // Reference planes and axes. The feature walks start at lastFeature (visited again) when it is
  // set, else at the document's first feature. Selections pass the point (0, 0, 0).
  //
  // The first "RefPlane" of the walk whose name is not remembered (a second walk from the first
  // feature when the first finds none): named as given, or its name copied into an empty name,
  // then remembered under the key (and made lastFeature with rememberAsLast 1); 1, or 0 when
  // there is none or no modelDoc.
  int32_t findOrCreateRefPlane(mzComStringC key, _bstr_t& name, int32_t rememberAsLast);
  // A new plane through origin, origin + first and origin + second (the document's 171 with -1),
  // found, named and remembered as findOrCreateRefPlane does (rememberAsLast 1), selected as
  // "PLANE", then the document's 168; 0 when the document makes no plane or none is found. No
  // modelDoc raises E_POINTER.
  int32_t selectPlaneByName(const double origin[3], const double first[3], const double second[3],
                            mzComStringC key, _bstr_t& name);
  // Selects every remembered plane as "PLANE", each followed by the document's 167 (whose status
  // is not looked at). No modelDoc raises E_POINTER when there is a plane to select.
  void processStoredPlanes();
  // The walk's last "RefAxis" (every one becomes lastFeature on the way) gets the name, is
  // selected as "AXIS" and is followed by the document's 167 (status not looked at); nothing
  // without modelDoc or an axis.
  void findRefAxis(const _bstr_t& name);

  // The first feature of the walk that is no "RefPlane", "ProfileFeature", "RefAxis" or
  // "CosmeticThread" and whose name is not among the named features: named as given (or its name
  // copied into an empty name), stored under the key and, with rememberAsLast 1, made lastFeature;
  // 1, or 0 when there is none or no modelDoc. One walk only.
  int32_t assignNameToNewFeature(mzComStringC key, _bstr_t& name, int32_t rememberAsLast);

  // Operations nothing in the link calls.
  //
  // Selects the plane name as "PLANE" (the answer not looked at), makes a feature through the
  // document's feature-creation object (its feature folder from the selection) and gives it the
  // name; 1, or 0 when the feature-creation object makes none. Nothing is remembered. No modelDoc
  // raises E_POINTER.
  int32_t createFeatureAtPlane(const _bstr_t& planeName, const _bstr_t& name);
  // The first feature, in the depth-first order of the feature tree's items (a feature before its
  // sub-features), whose SolidWorks name is the name (code unit by code unit): 1 and the feature,
  // or 0 and the feature unchanged (also without modelDoc, with no call).
  int32_t findFeatureInTree(const _bstr_t& name, swcom::swPtrC<ISwFeature>& feature) const;

  // Gives every face of the part's bodies (kind 0, body order, then first and next face) the name
  // of its surface type and a running number, one counter per type across all bodies: "PLANAR_",
  // "BLEND_", "CONE_", "CYL_", "FOREIGN_", "OFF_", "REV_", "SPHERE_", "SWEPT_", "TORUS_" by the
  // first of the surface's tests in that order that answers true, else "UNKNOWN_" (PLANAR_0,
  // PLANAR_1, CYL_0, ...). Any failure (no modelDoc too) ends the naming quietly; the faces named
  // so far keep their names. Defined in swFaceTools.cpp.
  void nameFacesByType();

  // One cosmetic thread per thread annotation of the set, on the edge at its start point, else
  // at its end point (swFeatures.cpp); answers the number of annotations.
  int32_t addCosmeticThreads(const m3dAnnotationSetThreadC& threads, swcom::swPtrC<ISwFeature> feature);

  // Levels of detail (swLevels.cpp): one configuration per level of the part's detail levels,
  // named by the setting "LODconfigName_" and the level's name (the level's name when that is
  // empty), in which the level's features (looked up among the named features) are excluded and
  // the previous level's included again; then the selected level's configuration is shown. No
  // modelDoc raises E_POINTER.
  void applyLevelOfDetail(mDocumentCreationOptionSettingsC settings);

  // The mate references of the part's connection points, with the identity placement
  // (createConnectionPointMateRefs, swConnPoints.cpp; its answer is not used).
  void processSurfaceBodyFolder();

  // Accessors that hand a member back unchanged (nothing in the link calls them).
  const pageMemC<swPlaneEntry, 8>& planes() const { return storedPlanes; }
  const pageMemC<swNamedFeatureEntry, 8>& features() const { return namedFeatures; }
  const pageMemC<swFeatureEntry, 8>& builtFeatures() const { return storedFeatures; }

  pageMemC<swPlaneEntry, 8> storedPlanes;
  pageMemC<swNamedFeatureEntry, 8> namedFeatures;
  swcom::swPtrC<ISwFeature> lastFeature;
  int32_t detached = 0;
  swcom::swPtrC<ISwModelDoc> modelDoc;
  matrixC4x4<double> transform = matrixC4x4<double>::identity();
  int32_t baseFeaturePending = 1;
  pageMemC<swFeatureEntry, 8> storedFeatures;
  // The SolidWorks names of storedPlanes and namedFeatures, kept beside the lists: the walks of
  // findOrCreateRefPlane and assignNameToNewFeature ask them whether a name is remembered (the
  // lists' own lookups stay first-match walks).
  std::set<std::u16string> planeNames;
  std::set<std::u16string> featureNames;
};

// The part wrapper a builder's command was handed as its data; null raises E_POINTER.
swPartC& swPartOfData(void* data);
// The wrapper's model document; a wrapper without one raises E_POINTER.
ISwModelDoc* swModelDocOf(const swPartC& part);

class swAssemblyC : public m3dAsmC {
 public:
  explicit swAssemblyC(const m3dAsmC& assembly);
  // A wrapper over the node (owned when owns is set) with every field empty. The virtual base is
  // built once by the language whatever constructBase says; the flag is kept for the callers.
  swAssemblyC(metaTreePtrT node, bool owns, bool constructBase);
  swAssemblyC(const swAssemblyC&) = delete;
  swAssemblyC& operator=(const swAssemblyC&) = delete;
  // Resets first when the wrapper was not reset; then releases what it still holds.
  ~swAssemblyC() override;
  // Detaches (without releasing) every component reference and modelDoc, empties the
  // components and marks the wrapper detached.
  void reset();
  void resetState() { reset(); }
  // Levels of detail (swLevels.cpp): one configuration per level of the assembly's first part,
  // named as a part's are, to which every first-level component is set; then the selected level's
  // configuration is shown. No modelDoc raises E_POINTER.
  void applyLevelOfDetail(mDocumentCreationOptionSettingsC settings);

  int32_t detached = 0;
  pageMemC<matrixC4x4<double>, 8> componentPlacements;
  swcom::swPtrC<ISwModelDoc> modelDoc;
  pageMemC<swcom::swPtrC<IDispatch>, 8> components;
  // The number of components inserted (0 again after reset).
  int32_t componentCount = 0;
};
