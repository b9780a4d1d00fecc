/*
 * Replays a list of post actions on an assembly's meshes. GetTriangleMesh writes each action to
 * the journal, collects the cuts, rejects a cut without a direction and lets geomcoreMeshCutterC
 * build a cut copy; the source meshes stay as they are. The journal is one string for the whole
 * process, shared by all assemblies and emptied by geomcoreTakePostActionJournal. Assemblies are
 * made from ready meshes or from a file, and a null mesh gives a null assembly on both ways.
 */
#include "geomcore/AssMainC.h"

#include <QString>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>

#include "geomcore/FEMeshPartC.h"
#include "geomcore/geomcoreFixture.h"

namespace {

// Held for the string and for the append to the file alike, so lines of two threads do not mix in
// either.
std::mutex journalLock;
std::string journal;

// 17 significant digits bring back the same double when read again; 0.1 is written as
// 0.10000000000000001.
std::string number(double value) { return QString::number(value, 'g', 17).toStdString(); }

std::string point(const Point3D& p) {
  return "(" + number(p.x) + " " + number(p.y) + " " + number(p.z) + ")";
}

// The journal line, also appended to the file that QUILGEOMCORE_JOURNAL names, for tests that
// run the library in a child process.
void note(const std::string& line) {
  const std::lock_guard<std::mutex> hold(journalLock);
  journal += line + "\n";
  if (const char* file = std::getenv("QUILGEOMCORE_JOURNAL"); file && *file) {
    std::ofstream out(file, std::ios::app);
    out << line << "\n";
  }
}

}  // namespace

PartPostAction::~PartPostAction() = default;

// Builds the cut copies of parts and assemblies; a friend of both.
class geomcoreMeshCutterC {
 public:
  static refHandle<AssMainC> make(const refHandle<FEMeshAssemblyC>& meshes, bool validExport3D) {
    return refHandle<AssMainC>(new AssMainC(meshes, validExport3D));
  }
  static bool validExport3D(const FEMeshAssemblyC& meshes) { return meshes.validExport3D_; }

  static refHandle<FEMeshAssemblyC> cut(const refHandle<FEMeshAssemblyC>& source,
                                        const std::vector<const PartPostActionCut*>& cuts) {
    // Without cuts the caller gets the assembly's own meshes, counted once more, not a copy: a
    // part added to the result would show up in the source too.
    if (cuts.empty()) return source;
    refHandle<FEMeshAssemblyC> result(new FEMeshAssemblyC());
    for (const refHandle<FEMeshPartC>& part : source->parts_) result->parts_.append(cutPart(part, cuts));
    // The box is taken over from the uncut source, so after a cut it is an outer bound and may be
    // larger than what is left.
    result->min_ = source->min_;
    result->max_ = source->max_;
    result->anyPoint_ = source->anyPoint_;
    return result;
  }

 private:
  // A triangle is judged by its centroid alone, placed by the part's matrix, and goes as a whole
  // as soon as one cut has it on the far side. No triangle is split, so the rim of a cut follows
  // the mesh and not the plane.
  static bool dropped(const FEMeshPartC& part, const FEMeshPartC::triangleS& triangle,
                      const std::vector<const PartPostActionCut*>& cuts) {
    double centre[3] = {0, 0, 0};
    for (int corner : triangle.points)
      for (size_t c = 0; c < 3; ++c) centre[c] += part.points_[static_cast<size_t>(corner)][c] / 3.0;
    const Math3DMatrix& m = part.matrix_;
    double placed[3];
    for (size_t c = 0; c < 3; ++c)
      placed[c] = centre[0] * m[0][c] + centre[1] * m[1][c] + centre[2] * m[2][c] + m[3][c];
    for (const PartPostActionCut* cut : cuts) {
      const Point3D a = cut->GetFirst();
      const Point3D b = cut->GetSecond();
      // The plane goes through a, square to the line from a to b, and the side of b is removed.
      // With a = (0, 0, 0) and b = (0, 0, 2), a centroid at z = 3 gives 6 and goes, one at z = -1
      // gives -2 and stays; 0, on the plane, stays too.
      const double side =
          (placed[0] - a.x) * (b.x - a.x) + (placed[1] - a.y) * (b.y - a.y) + (placed[2] - a.z) * (b.z - a.z);
      if (side > 0) return true;
    }
    return false;
  }

  static refHandle<FEMeshPartC> cutPart(const refHandle<FEMeshPartC>& part,
                                        const std::vector<const PartPostActionCut*>& cuts) {
    refHandle<FEMeshPartC> copy(new FEMeshPartC(part->GetName()));
    copy->color_ = part->color_;
    Math3DCopyMatrix(copy->matrix_, part->matrix_);
    // Points and normals are copied whole, so the corner numbers of the kept triangles stay right
    // without renumbering; some points may then belong to no triangle.
    copy->points_ = part->points_;
    copy->normals_ = part->normals_;
    for (const FEMeshPartC::triangleS& triangle : part->triangles_)
      if (!dropped(*part, triangle, cuts)) copy->triangles_.push_back(triangle);
    return copy;
  }
};

AssMainC::AssMainC(const refHandle<FEMeshAssemblyC>& meshes, bool validExport3D)
    : meshes_(meshes), validExport3D_(validExport3D) {}

AssMainC::~AssMainC() = default;

refHandle<FEMeshAssemblyC> AssMainC::GetTriangleMesh(const PartPostHistoryStepsC& steps) const {
  std::vector<const PartPostActionCut*> cuts;
  // All actions are journaled before the cuts are checked, so the journal is complete even when
  // the check below throws.
  for (const PartPostAction* action : steps.GetActions()) {
    if (const auto* thread = dynamic_cast<const PartPostActionThread*>(action)) {
      note("thread " + std::to_string(thread->GetMode()));
    } else if (const auto* cut = dynamic_cast<const PartPostActionCut*>(action)) {
      note("cut " + point(cut->GetFirst()) + " " + point(cut->GetSecond()));
      cuts.push_back(cut);
    } else {
      note("unknown action");
    }
  }
  // A cut of two equal points names no plane.
  for (const PartPostActionCut* cut : cuts) {
    const Point3D a = cut->GetFirst();
    const Point3D b = cut->GetSecond();
    if (a.x == b.x && a.y == b.y && a.z == b.z)
      throw std::invalid_argument("GetTriangleMesh: a cut of two equal points " + point(a));
  }
  return geomcoreMeshCutterC::cut(meshes_, cuts);
}

refHandle<AssMainC> geomcoreMakeAssembly(const refHandle<FEMeshAssemblyC>& meshes, bool validExport3D) {
  if (meshes.isNull()) return refHandle<AssMainC>();
  return geomcoreMeshCutterC::make(meshes, validExport3D);
}

refHandle<AssMainC> geomcoreReadAssemblyFile(const char* path, std::string& message) {
  const refHandle<FEMeshAssemblyC> meshes = geomcoreReadFixtureFile(path, message);
  if (meshes.isNull()) return refHandle<AssMainC>();
  return geomcoreMeshCutterC::make(meshes, geomcoreMeshCutterC::validExport3D(*meshes));
}

std::string geomcoreTakePostActionJournal() {
  const std::lock_guard<std::mutex> hold(journalLock);
  std::string taken;
  // The swap leaves the journal empty, so each line is handed out once; the file keeps its lines.
  taken.swap(journal);
  return taken;
}
