// The geometry library's catalog assembly and the post actions of its mesh retrieval. The
// stand-in's assembly wraps a mesh assembly read from a fixture (geomcoreFixture.h) and a flag
// that CheckIfValidExport3D answers. GetTriangleMesh journals the actions it was given
// (geomcoreTakePostActionJournal) and applies the cuts: a cut drops every triangle whose centre,
// placed by its part's matrix, lies on the positive side of the plane through the cut's first
// point whose normal points from the first to the second point; a thread action changes nothing.
// A cut whose two points are equal names no plane: GetTriangleMesh throws std::invalid_argument
// once it has journaled the actions, as the library fails on a degenerate plane.
#pragma once

#include <vector>

#include "geomcore/FEMeshAssemblyC.h"
#include "geomcore/Point3D.h"
#include "geomcore/geomcoreExport.h"
#include "quilcore/refHandle.h"

class QUILGEOMCORE_CLASS PartPostAction {
 public:
  virtual ~PartPostAction();
};

// Thread rendering with the given mode.
class QUILGEOMCORE_CLASS PartPostActionThread : public PartPostAction {
 public:
  explicit PartPostActionThread(int mode) : mode_(mode) {}
  int GetMode() const { return mode_; }

 private:
  int mode_;
};

// A planar cut given by two points (the plane through first, normal first -> second).
class QUILGEOMCORE_CLASS PartPostActionCut : public PartPostAction {
 public:
  PartPostActionCut(const Point3D& first, const Point3D& second) : first_(first), second_(second) {}
  Point3D GetFirst() const { return first_; }
  Point3D GetSecond() const { return second_; }

 private:
  Point3D first_;
  Point3D second_;
};

// The ordered actions of one retrieval. The list borrows them: the caller deletes the actions
// after the retrieval.
class QUILGEOMCORE_CLASS PartPostHistoryStepsC {
 public:
  PartPostHistoryStepsC() = default;
  void addPostAction(PartPostAction* action) { actions_.push_back(action); }
  const std::vector<PartPostAction*>& GetActions() const { return actions_; }

 private:
  std::vector<PartPostAction*> actions_;
};

class QUILGEOMCORE_CLASS AssMainC : public PRefCounted {
 public:
  // The assembly's triangle meshes after the actions, in order; the parts the cuts leave whole
  // are shared with the fixture's assembly.
  refHandle<FEMeshAssemblyC> GetTriangleMesh(const PartPostHistoryStepsC& steps) const;
  // True when the catalog allows a 3D export of the assembly.
  bool CheckIfValidExport3D() const { return validExport3D_; }

 private:
  friend class geomcoreMeshCutterC;
  QUILGEOMCORE_INTERNAL AssMainC(const refHandle<FEMeshAssemblyC>& meshes, bool validExport3D);
  QUILGEOMCORE_INTERNAL ~AssMainC() override;

  refHandle<FEMeshAssemblyC> meshes_;
  bool validExport3D_;
};
