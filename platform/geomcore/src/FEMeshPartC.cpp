/*
 * Builds a part's triangles and turns them into an FETriMesh. A triangle holds numbers into
 * points_ and normals_: AddTriangle appends fresh points, Optimize merges them and renumbers the
 * corners, CalcNormals builds the normals anew, and GetTriMesh resolves the numbers to vertex
 * pointers. The newest triangle stays open for SetInfo until FinishFace, which the three changing
 * calls run first. Triangles added after CalcNormals have the zero normal until it runs again.
 */
#include "geomcore/FEMeshPartC.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace {

// Equal coordinates hash alike: -0.0 is taken as 0.0.
std::array<double, 3> canonical(std::array<double, 3> p) {
  for (double& c : p) c = c == 0.0 ? 0.0 : c;
  return p;
}

// Works on the bit patterns, so keys must be canonical first: -0.0 and 0.0 are equal but differ in
// their bits.
struct positionHashS {
  size_t operator()(const std::array<double, 3>& p) const {
    uint64_t h = 0x9E3779B97F4A7C15u;
    for (double c : p) {
      uint64_t bits = 0;
      std::memcpy(&bits, &c, sizeof bits);
      h = (h ^ bits) * 0xFF51AFD7ED558CCDu;
      h ^= h >> 33;
    }
    return static_cast<size_t>(h);
  }
};

// The cell of a point in a grid of the tolerance's size, as integers that cannot overflow.
std::array<long long, 3> cellOf(const std::array<double, 3>& p, double tolerance) {
  std::array<long long, 3> cell{};
  for (size_t c = 0; c < 3; ++c) {
    // With a tolerance of 0.5, 1.2 falls in cell 2 and -0.1 in cell -1; floor, unlike a plain
    // cast, keeps the cells around zero the same size. The clamp stays well inside the range of
    // long long, so the steps of -1 and 1 to the neighbours cannot overflow either.
    const double k = std::floor(p[c] / tolerance);
    cell[c] = static_cast<long long>(std::clamp(k, -4.0e18, 4.0e18));
  }
  return cell;
}

struct cellHashS {
  size_t operator()(const std::array<long long, 3>& c) const {
    return std::hash<long long>()(c[0]) * 73856093u ^ std::hash<long long>()(c[1]) * 19349663u ^
           std::hash<long long>()(c[2]) * 83492791u;
  }
};

bool finite(const Point3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

void FEMeshFaceC::SetInfo(const FEMeshFaceInfoColorC& info) {
  // Reaches the last triangle only, and only while it is open; afterwards the call does nothing.
  if (part_.hasCurrent_) part_.triangles_.back().info = info;
}

FEMeshPartC::FEMeshPartC() : FEMeshPartC(PString()) {
  for (int k = 0; k < 4; ++k) matrix_[k][k] = 1.0;
}

FEMeshPartC::FEMeshPartC(const PString& name) : FeMeshDocumentC(name) {}

FEMeshPartC::~FEMeshPartC() = default;

void FEMeshPartC::GetTriMesh(FETriMesh& mesh) const {
  mesh.clear();
  // The fixture reader and the building calls keep every number of a triangle within the lists.
  const std::vector<const FETriMeshVertexC*> points = FETriMesh::fill(mesh.points_, points_);
  // fill sorts and merges the vertices but answers one pointer for each input number, so the
  // triangles' numbers can be used as they are.
  const std::vector<const FETriMeshVertexC*> normals = FETriMesh::fill(mesh.normals_, normals_);
  // Reserved whole, so the attributes stay where the triangles point.
  size_t attributes = 0;
  for (const triangleS& triangle : triangles_) attributes += triangle.info ? 1 : 0;
  mesh.attributes_.reserve(attributes);
  // The hint only caps the memory reserved ahead: 100 triangles with a hint of 10 reserve 10, and
  // the list grows from there. A negative hint counts as 0.
  mesh.triangles_.reserve(std::min(triangles_.size(), static_cast<size_t>(std::max(mesh.sizeHint_, 0))));
  for (const triangleS& triangle : triangles_) {
    FETriMeshTriangleS corners{};
    for (size_t k = 0; k < 3; ++k) {
      corners.vertices[k] = points[static_cast<size_t>(triangle.points[k])];
      corners.normals[k] = normals[static_cast<size_t>(triangle.normals[k])];
    }
    if (triangle.info) {
      mesh.attributes_.push_back(*triangle.info);
      corners.attribute = &mesh.attributes_.back();
    }
    mesh.triangles_.push_back(corners);
  }
}

void FEMeshPartC::AddTriangle(const Point3D& a, const Point3D& b, const Point3D& c) {
  // Closed before the check of the corners, so that after a refused triangle SetInfo cannot colour
  // the one before it.
  FinishFace();
  if (!finite(a) || !finite(b) || !finite(c)) return;
  // The corners' normal until CalcNormals: one (0, 0, 0) at the end of the list.
  if (normals_.empty() || normals_.back() != std::array<double, 3>{0, 0, 0}) normals_.push_back({0, 0, 0});
  const int normal = static_cast<int>(normals_.size() - 1);
  triangleS triangle{};
  int k = 0;
  // Each corner gets a point of its own, even where it equals an earlier one: in an empty part the
  // first triangle takes 0, 1, 2 and the second 3, 4, 5. Sharing comes with Optimize.
  for (const Point3D* p : {&a, &b, &c}) {
    triangle.points[k] = static_cast<int>(points_.size());
    triangle.normals[k++] = normal;
    points_.push_back({p->x, p->y, p->z});
  }
  triangles_.push_back(std::move(triangle));
  hasCurrent_ = true;
}

// One face_ object serves all triangles, so a pointer kept from an earlier call speaks for the
// newest triangle.
FEMeshFaceC* FEMeshPartC::GetCurrentFace() { return hasCurrent_ ? &face_ : nullptr; }

void FEMeshPartC::FinishFace() { hasCurrent_ = false; }

// Maps every point to a kept one in keptOf, then renumbers the corners by it. The first point of a
// group stands for the group, and its coordinates are not averaged. A tolerance of zero, below
// zero or NaN merges equal points only. Triangles whose corners fall together stay in the list.
void FEMeshPartC::Optimize(double tolerance) {
  FinishFace();
  std::vector<int> keptOf(points_.size());
  std::vector<std::array<double, 3>> kept;
  kept.reserve(points_.size());
  if (!(tolerance > 0.0)) {
    // The kept points in an open-addressed table, kept at most half full.
    std::vector<int> table(1024, -1);
    const auto slotOf = [&](const std::array<double, 3>& p) {
      // The mask needs a table size that is a power of two: 1024 at first, then doubled.
      const size_t mask = table.size() - 1;
      size_t at = positionHashS()(canonical(p)) & mask;
      // == takes -0.0 as 0.0; only the hash needs the canonical form.
      while (table[at] >= 0 && kept[static_cast<size_t>(table[at])] != p) at = (at + 1) & mask;
      return at;
    };
    for (size_t i = 0; i < points_.size(); ++i) {
      size_t at = slotOf(points_[i]);
      if (table[at] < 0) {
        // Growing moves the slots, so the kept points are entered again and this point's slot is
        // looked up anew. The 513th kept point is the first to cause it: 2 * 513 is more than
        // 1024.
        if (2 * (kept.size() + 1) > table.size()) {
          table.assign(2 * table.size(), -1);
          for (size_t k = 0; k < kept.size(); ++k) table[slotOf(kept[k])] = static_cast<int>(k);
          at = slotOf(points_[i]);
        }
        table[at] = static_cast<int>(kept.size());
        kept.push_back(points_[i]);
      }
      keptOf[i] = table[at];
    }
  } else {
    // Kept points by grid cell of the tolerance's size: a point within the tolerance of a kept
    // one lies in its cell or a neighbouring one.
    std::unordered_map<std::array<long long, 3>, std::vector<int>, cellHashS> cells;
    for (size_t i = 0; i < points_.size(); ++i) {
      const std::array<double, 3>& p = points_[i];
      const std::array<long long, 3> cell = cellOf(p, tolerance);
      int found = -1;
      // Of the 27 cells' candidates the lowest number wins, so the result does not depend on the
      // order of the search. Points are compared with kept ones only: with tolerance 1 and x of 0,
      // 0.8 and 1.6, the second merges into the first, while the third is kept, being 1.6 away
      // from 0.
      for (long long dx = -1; dx <= 1; ++dx)
        for (long long dy = -1; dy <= 1; ++dy)
          for (long long dz = -1; dz <= 1; ++dz) {
            const auto near = cells.find({cell[0] + dx, cell[1] + dy, cell[2] + dz});
            if (near == cells.end()) continue;
            for (int k : near->second) {
              const std::array<double, 3>& q = kept[static_cast<size_t>(k)];
              if (std::fabs(p[0] - q[0]) <= tolerance && std::fabs(p[1] - q[1]) <= tolerance &&
                  std::fabs(p[2] - q[2]) <= tolerance && (found < 0 || k < found))
                found = k;
            }
          }
      if (found < 0) {
        found = static_cast<int>(kept.size());
        kept.push_back(p);
        cells[cell].push_back(found);
      }
      keptOf[i] = found;
    }
  }
  for (triangleS& triangle : triangles_)
    for (int& corner : triangle.points) corner = keptOf[static_cast<size_t>(corner)];
  points_ = std::move(kept);
}

// Gives each triangle one flat normal, the cross product of its edges from the first corner, and
// shares equal normals. The corners (0, 0, 0), (1, 0, 0), (0, 1, 0) give (0, 0, 1); the reverse
// order of corners turns it round.
void FEMeshPartC::CalcNormals() {
  FinishFace();
  std::vector<std::array<double, 3>> normals;
  std::unordered_map<std::array<double, 3>, int, positionHashS> index;
  int last = -1;
  for (triangleS& triangle : triangles_) {
    const std::array<double, 3>& a = points_[static_cast<size_t>(triangle.points[0])];
    const std::array<double, 3>& b = points_[static_cast<size_t>(triangle.points[1])];
    const std::array<double, 3>& c = points_[static_cast<size_t>(triangle.points[2])];
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    std::array<double, 3> n = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                               u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A triangle without area, or one whose length overflows, gets the zero normal, so its corners
    // still have a valid number.
    if (length > 0.0 && std::isfinite(length)) {
      for (double& x : n) x /= length;
    } else {
      n = {0, 0, 0};
    }
    // Neighbouring faces mostly share their normal: the last one is tried first.
    if (last < 0 || normals[static_cast<size_t>(last)] != n) {
      // The size before the push is the place the new normal takes, so the number is right only if
      // the push follows at once.
      const auto [at, added] = index.try_emplace(canonical(n), static_cast<int>(normals.size()));
      if (added) normals.push_back(n);
      last = at->second;
    }
    triangle.normals = {last, last, last};
  }
  normals_ = std::move(normals);
}
