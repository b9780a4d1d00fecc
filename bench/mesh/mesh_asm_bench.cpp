// changeUnitBase of a three-level mesh assembly (10 assemblies of 10 parts each below the top)
// holding N points in total, beside the direct approach: the same conversion written as one walk
// over the store's nodes, without views, registry or forwarding. Ten times N must take at most
// twelve times the time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "QuilMetaApi/mesh/mMeshAsm.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "meshBenchText.h"

namespace {

// Used at both levels below the top, so one document holds 1 + 10 + 100 = 111 mesh documents, of
// which 100 are parts with points.
constexpr int64_t kBranching = 10;

std::string memberText(int64_t index, const std::string& document) {
  const std::string t = std::to_string(index) + ".0";
  return " MESHMEM( MAT(1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 " + t + " " + t +
         " 0.0 1.0) EXPMAT(1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 " + t + " 1.0) " +
         document + " )";
}

std::string assemblyText(const std::string& members) {
  return "MESHASM( MESHASMPREFS( UNITBASE(1.0) ) MESHSIZE( MINPK(0.0 0.0 0.0) MAXPK(1.0 1.0 1.0) ) "
         "MESHMEMS(" +
         members + " ) )";
}

// points in total, spread evenly over kBranching × kBranching parts.
metaObjectC threeLevelAssembly(int64_t points) {
  // Whole-number division: 100000 points give 1000 per part, and a remainder is dropped, so points
  // should be a multiple of 100 for the counted total to be true.
  const std::string part = meshPartText(points / (kBranching * kBranching));
  std::string parts;
  for (int64_t k = 0; k < kBranching; ++k) parts += memberText(k, part);
  const std::string inner = assemblyText(parts);
  std::string inners;
  for (int64_t k = 0; k < kBranching; ++k) inners += memberText(k, inner);
  return metaObjectC::createFromString(mzComStringC(assemblyText(inners).c_str()), true, 0);
}

// ---- the direct approach

std::string keyOf(metaTreePtrT node) {
  std::string key;
  (void)metaops::keyTextInto(node, key);
  return key;
}

// Compares the keys one sibling after another and returns the first match, or null when none has
// the name; directConvert relies on that null to tell the two kinds of member apart.
metaTreePtrT childNamed(metaTreePtrT node, std::string_view name) {
  for (metaTreePtrT child = metaops::firstChild(node); child; child = metaops::nextSibling(child)) {
    if (keyOf(child) == name) return child;
  }
  return nullptr;
}

// The value children of element from position first on, each replaced by op(position, value).
template <class Op>
void rewriteValues(metaTreePtrT element, int32_t first, Op op) {
  // Counts every child, also those before first, so op gets the position within the whole element.
  // The loop steps on from value after the write, so setDouble has to leave the node in its place.
  int32_t position = 0;
  for (metaTreePtrT value = metaops::firstChild(element); value; value = metaops::nextSibling(value)) {
    if (position >= first) {
      double number = 0.0;
      (void)metaops::api()->getNumber(value, &number);
      (void)metaops::api()->setDouble(value, op(position, number));
    }
    ++position;
  }
}

// Serves any list of number groups: the points of a part and also MINPK and MAXPK of MESHSIZE.
// With f = 0.5, MAXPK(1000 1000 13) becomes 500 500 6.5.
void scaleEach(metaTreePtrT list, double f) {
  for (metaTreePtrT point = metaops::firstChild(list); point; point = metaops::nextSibling(point))
    rewriteValues(point, 0, [f](int32_t, double v) { return v * f; });
}

void normaliseEach(metaTreePtrT list) {
  for (metaTreePtrT normal = metaops::firstChild(list); normal; normal = metaops::nextSibling(normal)) {
    // All three components are read before the first is written, because the length needs the old
    // values. A normal of length 0 is written as 0 0 0 instead of being divided by 0.
    double v[3] = {};
    int32_t i = 0;
    for (metaTreePtrT value = metaops::firstChild(normal); value && i < 3;
         value = metaops::nextSibling(value))
      (void)metaops::api()->getNumber(value, &v[i++]);
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    rewriteValues(normal, 0, [&](int32_t i, double) { return length > 0.0 ? v[i] / length : 0.0; });
  }
}

void directConvert(metaTreePtrT doc, double unit) {
  const bool isPart = keyOf(doc) == "MESHPART";
  const metaTreePtrT unitNode =
      metaops::firstChild(childNamed(childNamed(doc, isPart ? "MESHPARTPREFS" : "MESHASMPREFS"), "UNITBASE"));
  double old = 1.0;
  (void)metaops::api()->getNumber(unitNode, &old);
  // A stored unit of 0 counts as 1; with 0 the factor would be 0 and every coordinate would
  // collapse to 0.
  if (old == 0.0) old = 1.0;
  // From unit 1 to 2 the factor is 0.5, so 13.0 becomes 6.5; the next call goes from 2 to 1 with
  // factor 2 and restores 13.0.
  const double f = old / unit;
  if (isPart) {
    if (unit == old) return;
    scaleEach(childNamed(doc, "MESH3DPKS"), f);
    normaliseEach(childNamed(doc, "MESH3DNORS"));
  } else {
    for (metaTreePtrT member = metaops::firstChild(childNamed(doc, "MESHMEMS")); member;
         member = metaops::nextSibling(member)) {
      // Only the matrices depend on this assembly's factor. The descent below runs even when the
      // units agree, since each nested document has a UNITBASE of its own that may differ.
      if (unit != old) {
        // Positions 12 to 14 are the translation; 15 is the closing 1.0 and must stay. With f =
        // 0.5, "3.0 3.0 0.0 1.0" becomes "1.5 1.5 0.0 1.0".
        const auto translation = [f](int32_t i, double v) { return i < 15 ? v * f : v; };
        rewriteValues(childNamed(member, "MAT"), 12, translation);
        rewriteValues(childNamed(member, "EXPMAT"), 12, translation);
      }
      metaTreePtrT document = childNamed(member, "MESHASM");
      if (!document) document = childNamed(member, "MESHPART");
      if (document) directConvert(document, unit);
    }
  }
  scaleEach(childNamed(doc, "MESHSIZE"), f);
  (void)metaops::api()->setDouble(unitNode, unit);
}

// ---- benchmarks

void perPoint(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

// Alternates between 2 and 1, so every call converts every document.
double unitOf(int64_t iteration) { return iteration % 2 ? 1.0 : 2.0; }

void assemblyChangeUnitBase(benchmark::State& state) {
  const metaObjectC doc = threeLevelAssembly(state.range(0));
  const mMeshAsmC assembly(doc.getThis(), false);
  // The text starts in unit 1 and unitOf(0) is 2, so the first call converts too. The document is
  // not rebuilt: each call works on the result of the one before.
  int64_t i = 0;
  for (auto _ : state) assembly.changeUnitBase(unitOf(i++), 0);
  perPoint(state);
}

void directAssemblyChangeUnitBase(benchmark::State& state) {
  const metaObjectC doc = threeLevelAssembly(state.range(0));
  int64_t i = 0;
  for (auto _ : state) directConvert(doc.getThis(), unitOf(i++));
  perPoint(state);
}

// The two sizes put 1000 and 10000 points into each part while the number of documents stays the
// same, so only the work per point grows.
BENCHMARK(assemblyChangeUnitBase)
    ->Arg(100000)
    ->Arg(1000000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(directAssemblyChangeUnitBase)
    ->Arg(100000)
    ->Arg(1000000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
