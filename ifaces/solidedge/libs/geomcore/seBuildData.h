// What the part builder keeps while it turns one neutral part into a Solid Edge part document:
// the part (gen3dPartC) with paged stores of the planes, sketches and features built so far, and
// the per-record views that pair a neutral node with the Solid Edge objects made for it. Later
// builders find earlier records by the neutral object's NAME.
//
// Records live on pages of 8 that never move, so a pointer to a record stays valid while the part
// lives. A page that cannot be allocated raises std::bad_alloc; the records already stored stay.
// Interface pointers are counted references (comPtrC): taking one adds a reference, replacing or
// destroying releases it.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dPlane.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/math/vectorC3d.h"
#include "QuilMetaApi/metaNameIndex.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "QuilMetaApi/pageMem.h"
#include "solidedge/seLink.h"

// A paged store of interface pointers (8 per page, a page holds 8 null pointers when made).
class seDispStoreC {
 public:
  seDispStoreC() = default;
  seDispStoreC(const seDispStoreC& other) { *this = other; }
  // Count 0, reserve of other's count, then every pointer copied with a reference of its own.
  seDispStoreC& operator=(const seDispStoreC& other);

  uint32_t count() const { return items_.count(); }
  uint32_t pageCount() const { return items_.pageCount(); }
  IDispatch* operator[](uint32_t index) const { return items_[index].get(); }
  const secomtools::dispPtrT& at(uint32_t index) const { return items_[index]; }
  // Stores object at index (below count) with a reference of its own.
  void set(uint32_t index, IDispatch* object);
  // Appends object with a reference of its own.
  void append(IDispatch* object);
  // The count becomes n (slots beyond it released); for n above 0, pages are added until there
  // are n / 8 + 1.
  void reserve(uint32_t n);

 private:
  pageMemC<secomtools::dispPtrT, 8> items_;
};

// One reference plane of the part.
class sePlaneDataC : public m3dPlaneC {
 public:
  sePlaneDataC() = default;
  sePlaneDataC(const sePlaneDataC& other) : metaObjectVirtualDataBaseC(), m3dPlaneC() { *this = other; }
  // Borrows other's node (an owned node of this one is released first), copies the values and
  // the plane's reference.
  sePlaneDataC& operator=(const sePlaneDataC& other);
  ~sePlaneDataC() override = default;

  vectorC3d<double> normal{0, 0, 0};
  vectorC3d<double> rootPoint{0, 0, 0};
  secomtools::dispPtrT refPlane;

  // 1 when the reference plane's normal faces against the placement's Z axis (negative dot
  // product), else 0.
  int32_t isReversed() const;
};

// One built sketch.
class seSketchDataC : public m3dSketchC {
 public:
  seSketchDataC() = default;
  seSketchDataC(const seSketchDataC& other) : metaObjectVirtualDataBaseC(), m3dSketchC() { *this = other; }
  seSketchDataC& operator=(const seSketchDataC& other);
  ~seSketchDataC() override = default;

  // The record of the plane it was drawn on, not owned; null for a face of the model.
  sePlaneDataC* plane = nullptr;
  secomtools::dispPtrT profiles;
  secomtools::dispPtrT revolveAxis;

  // Whether the plane record is reversed; 0 without one.
  int32_t isPlaneReversed() const;
};

// The working state of the sketch being drawn; the integers are set before they are read.
class genSketchDataC : public m3dSketchC {
 public:
  genSketchDataC() = default;
  // Views node without owning it.
  explicit genSketchDataC(metaTreePtrT node) : m3dSketchC(node, false) {}
  genSketchDataC(const genSketchDataC& other) : metaObjectVirtualDataBaseC(), m3dSketchC() { *this = other; }
  genSketchDataC& operator=(const genSketchDataC& other);
  ~genSketchDataC() override = default;

  secomtools::dispPtrT chainStart;
  int32_t chainStartKind = 0;
  secomtools::dispPtrT lastElement;
  int32_t lastKind = 0;
  int32_t fixElements = 0;
  secomtools::dispPtrT profile;
  secomtools::dispPtrT revolveAxis;

  // Drawing into profile (seSketchProfiles.cpp): a loop starts a new keypoint chain and closes it
  // by relating its last element's end to its first element's start.
  void beginLoop();
  void closeLoop();
  // A centre line (centre set) is grounded and becomes revolveAxis instead of joining the chain.
  void addLine(const mBaseLine2dC& line, int32_t centre);
  void addArc(const mBaseArc2dC& arc);
  void addCircle(const mBaseCircle2dC& circle);
  // The first element of a chain starts it; each later one is related by keypoints to the one
  // before it.
  void addElement(IDispatch* element, int32_t kind);
  // A ground relation when fixElements is set; failures are ignored.
  void fixElement(IDispatch* element);
};

// One built feature.
class seFeatureDataC : public m3dFeatGenC {
 public:
  seFeatureDataC() = default;
  // Views the node of the neutral feature without owning it.
  explicit seFeatureDataC(const metaObjectVirtualDataBaseC& neutral)
      : m3dFeatGenC(neutral.getThis(), false) {}
  seFeatureDataC(const seFeatureDataC& other) : metaObjectVirtualDataBaseC(), m3dFeatGenC() { *this = other; }
  // As the other records; extraFeatures is sized to other's count and copied element by element.
  seFeatureDataC& operator=(const seFeatureDataC& other);
  ~seFeatureDataC() override = default;

  secomtools::dispPtrT feature;
  // The thread features made on it; a pattern of the feature patterns them with it.
  seDispStoreC extraFeatures;
};

// A part variable that drives a dimension, and the dimension's text (copies share the text).
class adjustableVarC {
 public:
  secomtools::dispPtrT object;
  _bstr_t name;
};

namespace sebuild {

// The walk the part's name indexes stand for: the first record from 0 whose name is name, or -1.
template <class Store, class NameOf>
int64_t findByWalk(const Store& store, const mzComStringC& name, NameOf nameOf) {
  for (uint32_t k = 0; k < store.count(); ++k)
    if (nameOf(store[k]) == name) return k;
  return -1;
}

}  // namespace sebuild

// The part being built.
class gen3dPartC : public m3dPartC {
 public:
  // Views the neutral part's node without owning it, takes a reference to document and, when the
  // document's model collection counts more than 0, its item 1 as model. newModelPending is 1.
  gen3dPartC(const m3dPartC& neutral, IDispatch* document);
  gen3dPartC(const gen3dPartC&) = delete;
  gen3dPartC& operator=(const gen3dPartC&) = delete;
  // Releases model and document, then destroys the variables, features, sketches and planes.
  ~gen3dPartC() override;

  // The first record of the name (case-sensitive), or null.
  sePlaneDataC* findPlane(const mzComStringC& name);
  seSketchDataC* findSketch(const mzComStringC& name);
  seFeatureDataC* findFeature(const mzComStringC& name);
  // A new default record at the end of its store.
  sePlaneDataC* appendPlane();
  seSketchDataC* appendSketch();
  // A new record viewing the neutral feature's node, without a Solid Edge feature yet.
  seFeatureDataC* appendFeature(const m3dFeatGenC& neutral);
  // The first / last feature record; for a part without features, one shared default record each
  // (two different ones), made on first use and destroyed when the library unloads.
  seFeatureDataC* firstFeature();
  seFeatureDataC* lastFeature();
  // Appends a variable with a reference of its own to object and a shared copy of name.
  void addAdjustableVariable(IDispatch* object, const _bstr_t& name);
  // Hands the collected variables to the document's adjustable part (24721: 101 with the count,
  // the objects and the names; 103 only when 101 answered a success status other than S_OK).
  // Without variables nothing is called. Answers 0.
  int32_t makeAdjustable();
  // The simplified model of the detail level "LO": when its exclude list names features, a
  // simplified model of the part's model from which the faces of each listed feature are removed
  // (a name of no built feature is passed over, and so is a feature that answers the interface
  // {224FD15E-A413-11CE-818E-0800363A1E02}; the first feature keeps its faces; a removal whose
  // status is not sound gets its operation 10). A failure within one name, a failing "Faces" read
  // among them, logs "LOD failed" and the next name follows. Then, in every case, the document's
  // operation 1.
  void createLOD();
  // The sketch's profiles: a container (a sketch with useFeatSketches, else a profile set), one
  // hidden profile on refPlane per loop drawn by the loop handlers through currentSketch, the
  // centre line last; then a sketch record with plane, the container's profiles and the axis.
  // currentSketch is null again afterwards, also when a call fails.
  void buildSketch(metaReaderC& reader, const m3dSketchC& sketch, sePlaneDataC* plane,
                   int32_t useFeatSketches, int32_t fixSketches, IDispatch* refPlane);

  pageMemC<sePlaneDataC, 8> planes;
  pageMemC<seSketchDataC, 8> sketches;
  pageMemC<seFeatureDataC, 8> features;
  pageMemC<adjustableVarC, 8> adjustVars;
  secomtools::dispPtrT document;
  // The sketch being drawn, not owned; valid only while it is built.
  genSketchDataC* currentSketch = nullptr;
  secomtools::dispPtrT model;
  // Set while the next solid feature has to create the part's model.
  int32_t newModelPending = 1;

 private:
  // The first record of each name, so that n lookups over n records cost O(n) in all.
  metaNameIndexC planeNames_;
  metaNameIndexC sketchNames_;
  metaNameIndexC featureNames_;
};

namespace selink {

// Adds a document of the kind (progId "SolidEdge.PartDocument", "SolidEdge.AssemblyDocument" or
// "SolidEdge.DraftDocument") to documents: from templateName when it names an existing file
// ("Template found: " logged), else from the kind alone ("Template not found: " logged) with the
// length unit then set from designUnitBase. document gets the result as the interface of its
// kind, and stays empty when "Add" gives nothing or a result without that interface (another
// kind text has none); nothing is thrown then.
void createDocFromTemplate(const mzComStringC& progId, const mzComStringC& templateName,
                           double designUnitBase, IDispatch* documents, dispPtrT& document);

// The node whose first child the reader hands a handler as its content; null for none.
metaTreePtrT handedNode(metaTreePtrT content);
// The part under construction, the data the reader hands a part's handlers; null raises
// _com_error(E_POINTER).
gen3dPartC& partUnderConstruction(void* data);

}  // namespace selink
