// writePolyhedra of a mesh part of N triangles (a grid, every inner edge shared by two
// triangles) beside a direct writer of the same points, edges and faces: plain arrays read from
// the tree beforehand, edges found through a hash, the same text through a QTextStream. Goals:
// at most 1.2 times the direct writer, and ten times the triangles at most twelve times the time.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "../besidePeer.h"
#include "QuilMetaApi/mesh/mMeshPart.h"
#include "QuilMetaApi/mesh/mMeshPatch.h"
#include "QuilMetaApi/metaObject.h"
#include "allplan/noiWriter.h"
#include "allplan/noiXml.h"
#include "benchRatio.h"

namespace {

// A grid of side points, two triangles per cell, up to n triangles.
std::string gridPartText(int64_t n) {
  // Points per side, one more than the cells per side, rounded up so the cells hold at least n
  // triangles: for n = 10000, ceil(70.71) + 1 = 72 points, so 71 * 71 cells with room for 10082.
  const int64_t side = static_cast<int64_t>(std::ceil(std::sqrt(static_cast<double>(n) / 2.0))) + 1;
  std::string text = "MESHPART( NAME(\"grid\") MESHPARTPREFS( UNITBASE(1.0) ) MESH3DPKS(";
  for (int64_t k = 0; k < side * side; ++k) {
    // The height (k * 7) % 13 plus .125 varies from point to point, 0.125 at k = 0 and 7.125 at k
    // = 1, so the grid isn't flat.
    text += " POINT3D(" + std::to_string(0.5 * static_cast<double>(k % side)) + " " +
            std::to_string(0.25 * static_cast<double>(k / side)) + " " + std::to_string((k * 7) % 13) +
            ".125)";
  }
  text += " ) MESHPATCHES(";
  int64_t made = 0;
  for (int64_t y = 0; y + 1 < side && made < n; ++y) {
    for (int64_t x = 0; x + 1 < side && made < n; ++x) {
      // Corners a b in one row and c d in the next, numbered from 0. With 72 points a side the
      // first cell gives 0 1 73 and 0 73 72, which run along their shared diagonal in opposite
      // directions.
      const int64_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
      text += " MESHPATCH( MPKNRS(" + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(d) +
              ") )";
      if (++made < n) {
        text += " MESHPATCH( MPKNRS(" + std::to_string(a) + " " + std::to_string(d) + " " +
                std::to_string(c) + ") )";
        ++made;
      }
    }
  }
  return text + " ) COLOR(-1) )";
}

struct plainMeshS {
  std::vector<vectorC3d<double>> points;
  std::vector<std::array<int32_t, 3>> triangles;
};

plainMeshS plainMesh(const mMeshPartC& part) {
  plainMeshS mesh;
  const pageMemC<vectorC3d<double>> points = part.getPoints().getPoints();
  for (uint32_t i = 0; i < points.count(); ++i) mesh.points.push_back(points[i]);
  const mMeshPatchesC patches = part.getMeshPatches();
  for (int32_t f = 0; f < patches.countItems(); ++f) {
    // Only the first three point numbers are taken, so every patch must have at least three, as
    // the generated grid's do.
    const vectorC<int32_t> p = patches.getItem(f).getPointNumbers().getItems();
    mesh.triangles.push_back({p[0], p[1], p[2]});
  }
  return mesh;
}

// One key for both directions of an edge: the smaller number fills the high half, so 73-0 and 0-73
// both give 73.
quint64 undirected(int32_t a, int32_t b) {
  return (quint64(uint32_t(std::min(a, b))) << 32) | uint32_t(std::max(a, b));
}

// The polyhedron's lists written straight from the arrays.
void writeDirectly(const plainMeshS& mesh, QTextStream& s) {
  s << "<noi:GEO_POINT_LIST_3D count=\"" << int32_t(3 * mesh.points.size()) << "\">\n<noi:POINTS>";
  for (const auto& p : mesh.points) s << p.x << ' ' << p.y << ' ' << p.z << ' ';
  s << "</noi:POINTS>\n</noi:GEO_POINT_LIST_3D>\n";
  QHash<quint64, int32_t> index;
  index.reserve(int(3 * mesh.triangles.size()));
  std::vector<std::array<int32_t, 2>> edges;
  // The first triangle to use an edge fixes its stored direction; a later one finds the key
  // present and adds nothing.
  for (const auto& t : mesh.triangles) {
    for (int i = 0; i < 3; ++i) {
      const int32_t a = t[i], b = t[(i + 1) % 3];
      if (!index.contains(undirected(a, b))) {
        index.insert(undirected(a, b), int32_t(edges.size()));
        edges.push_back({a, b});
      }
    }
  }
  // Orders the edges by the sum of their end points, ties staying in order of first use: 0-1,
  // 1-73, 73-0 have sums 1, 74, 73, so 73-0 moves ahead of 1-73.
  std::stable_sort(edges.begin(), edges.end(),
                   [](const auto& x, const auto& y) { return x[0] + x[1] < y[0] + y[1]; });
  // Sorting moved the edges, so the positions stored in the hash are renewed before the faces look
  // them up.
  for (int32_t e = 0; e < int32_t(edges.size()); ++e) index[undirected(edges[e][0], edges[e][1])] = e;
  s << "<noi:GEO_EDGE_LIST count=\"" << int32_t(2 * edges.size()) << "\">\n<noi:EDGES>";
  for (const auto& e : edges) s << e[0] + 1 << ' ' << e[1] + 1 << ' ';
  s << "</noi:EDGES></noi:GEO_EDGE_LIST>\n";
  s << "<noi:GEO_FACE_LIST count=\"" << int32_t(mesh.triangles.size()) << "\" countOfEdges=\""
    << int32_t(3 * mesh.triangles.size()) << "\">\n<noi:FACES>";
  for (const auto& t : mesh.triangles) {
    const vectorC3d<double> m = mesh.points[t[1]];
    // Skips triangles with almost no area. In the grid the cross product is at least 0.5 * 0.25 =
    // 0.125 long, so none is dropped.
    if ((mesh.points[t[0]] - m).cross(mesh.points[t[2]] - m).length() < 1e-6) continue;
    s << 3 << ' ';
    // The edges are written last to first, which reverses the triangle's direction; an edge stored
    // in the triangle's own direction is therefore negative. Numbers start at 1 so that the first
    // edge can carry a sign too: triangle 0 1 73 writes edge 0-1 as -1.
    for (int i = 2; i >= 0; --i) {
      const int32_t e = index.value(undirected(t[i], t[(i + 1) % 3]));
      s << (edges[e][0] == t[i] ? -(e + 1) : e + 1) << ' ';
    }
  }
  s << "</noi:FACES>\n</noi:GEO_FACE_LIST>\n";
  // The stream buffers its text, and the caller reads the byte array's size while the stream still
  // exists.
  s.flush();
}

void polyhedra(benchmark::State& state) {
  const metaObjectC tree =
      metaObjectC::createFromString(mzComStringC(gridPartText(state.range(0)).c_str()), true, 0);
  const mMeshPartC part(tree.getThis(), false);
  // Copied before the timed calls, so the direct writer's time includes no reading of the tree.
  const plainMeshS mesh = plainMesh(part);
  size_t written = 0;
  bench::timeBesidePeer(
      state, "direct",
      [&] {
        QByteArray bytes;
        QTextStream s(&bytes);
        prepareNoiStream(s);
        benchmark::DoNotOptimize(writePolyhedra(part, s));
        written = size_t(bytes.size());
      },
      [&] {
        QByteArray bytes;
        QTextStream s(&bytes);
        // The same stream setup as for writePolyhedra, so that both format numbers under the same
        // settings.
        prepareNoiStream(s);
        writeDirectly(mesh, s);
        benchmark::DoNotOptimize(bytes.size());
      });
  state.counters["bytes"] = double(written);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Each iteration runs both writers, so the time reported has to be set by hand instead of taken
// from the whole iteration.
BENCHMARK(polyhedra)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The sizes are those registered above, a factor of ten apart.
void ratios() { benchratio::growth("polyhedra", {10000, 100000}); }

}  // namespace

QUIL_BENCHMARK_MAIN(ratios)
