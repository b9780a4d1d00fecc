// Sketch features and their sections. Source tkSketches.
#pragma once

#include "QuilMetaApi/math/vectorC2d.h"
#include "cad/proe/proetoolkit.h"
#include "cad/proe/proetoolkitSections.h"
#include "proe/tkproe.h"

// A sketch feature without entities on the planar surface skPlane, oriented by directionPlane;
// context null: in the model itself. 0 with *feature filled, else a status.
ProError CreateEmptySketchOnPlane(ProSelection context, ProMdl model, ProSurface skPlane,
                                  ProSurface directionPlane, ProFeature* feature);

// Entities added to a section; each answers the add's status and writes the new entity's id
// (angles in radians).
ProError sectionAddPoint(ProSection section, const vectorC2d<double>& point, int32_t& id);
ProError sectionAddLine(ProSection section, const vectorC2d<double>& p1, const vectorC2d<double>& p2,
                        int32_t& id);
// A centre line; in the Wildfire 5 build marked as no construction geometry once added, answering
// that mark's status.
ProError sectionAddCenterLine(ProSection section, const vectorC2d<double>& p1, const vectorC2d<double>& p2,
                              int32_t& id);
ProError sectionAddCircle(ProSection section, const vectorC2d<double>& center, double radius, int32_t& id);
ProError sectionAddArc(ProSection section, const vectorC2d<double>& center, double radius, double start,
                       double end, int32_t& id);
// A coordinate-system point; id written only on success.
ProError sectionAddCoord(ProSection section, const vectorC2d<double>& point, int32_t& id);

// The features of the model whose type is a sketch's (949), respectively every other one, appended
// to the list in feature order; the visit's status.
ProError CollectSketchFeatures(ProMdl model, blockListT<ProFeature>& list);
ProError CollectOtherFeatures(ProMdl model, blockListT<ProFeature>& list);

// The section of a sketch feature, taken from the feature's element tree, filled with entities
// and solved; EndInit writes it back into the feature. Each operation answers a status. An object
// whose feature tree or section could not be read answers -1 in each of its later calls, without
// calling the toolkit.
class SketchSectionC {
 public:
  SketchSectionC(ProMdl model, const ProFeature* feature);
  // On a bare section: EndInit solves it and redefines nothing.
  SketchSectionC(ProMdl model, ProSection section);
  ~SketchSectionC();
  SketchSectionC(const SketchSectionC&) = delete;
  SketchSectionC& operator=(const SketchSectionC&) = delete;

  ProError BeginInit();
  // Projects the two planes into the section as references; refCsys is not used.
  ProError SetReferences(ProCsys refCsys, ProSurface dirPlane, ProSurface refPlane);
  // A coordinate-system point, a regular (not construction) entity.
  ProError addCoord(const vectorC2d<double>& point);
  ProError addSectionLine(const vectorC2d<double>& p1, const vectorC2d<double>& p2);
  ProError addSectionCircle(const vectorC2d<double>& center, double radius);
  ProError addSectionArc(const vectorC2d<double>& position, double radius, double start, double end);
  ProError addSectionCenterLine(const vectorC2d<double>& p1, const vectorC2d<double>& p2);
  // A point; its id is not kept.
  ProError addSectionPoint(const vectorC2d<double>& point);
  // Solves the section, lowering and then raising the accuracy, and redefines the feature with it.
  ProError EndInit(const ProFeature* sketchFeature, double defaultAccuracy, double minAccuracy,
                   double maxAccuracy);

  ProMdl model() const { return model_; }
  ProElement elementTree() const { return elemTree_; }
  ProSection section() const { return section_; }
  const blockListT<int32_t>& ids() const { return ids_; }
  int32_t coordId() const { return coordId_; }
  int32_t dimRefHori() const { return dimRefHori_; }
  int32_t dimRefVert() const { return dimRefVert_; }
  bool hasCenterLine() const { return centerLine_ != 0; }

 private:
  ProMdl model_ = nullptr;
  ProFeature feature_{};
  ProElement elemTree_ = nullptr;
  ProSection section_ = nullptr;
  // Whether the tree and the section were read (or the section given).
  bool readable_ = false;
  int32_t centerLine_ = 0;
  blockListT<int32_t> ids_;
  int32_t coordId_ = -1;
  int32_t dimRefHori_ = -1;
  int32_t dimRefVert_ = -1;
};
