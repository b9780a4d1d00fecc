// The component string through the core library stand-in's string service beside plain
// std::u16string doing the same work, in the same iteration (ratio counter x_u16string):
//   Build:   a string of 10,000 or 100,000 pieces, each piece made with arg from a pattern and
//            joined with + onto the moved result;
//   Tenfold: building 100,000 pieces beside building 10,000 (x_tenth: how the time grows with
//            ten times the pieces; linear work gives about 10);
//   Compare: 1,000,000 case-sensitive compares of 24-unit strings (equal and differing in the
//            last unit, alternately).
// The service is loaded from the installation tree as a deliverable loads it: run with
// TAVORIN=<build>/inst.
#include <benchmark/benchmark.h>

#include <charconv>
#include <string>

#include "../besidePeer.h"
#include "QuilCore/loader/mzComServices.h"
#include "QuilCore/loader/mzComString.h"

namespace {

constexpr int pieces = 10000;
constexpr int compares = 1000000;

bool useStandIn() {
  static const bool loaded = [] {
    // The first use resolves the service; the bench measures the stand-in, not the fallback.
    return mzComStringC::number(255, 16).toStdString() == "ff";
  }();
  return loaded;
}

// The same placeholder step on a standard string: the lowest "%1" replaced by the decimal value.
std::u16string argU16(const std::u16string& pattern, int value) {
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  std::u16string out;
  out.reserve(pattern.size() + 12);
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u'1') {
      for (const char* p = digits; p != end; ++p) out.push_back(static_cast<char16_t>(*p));
      ++i;
    } else {
      out.push_back(pattern[i]);
    }
  }
  return out;
}

bool skipWithoutStandIn(benchmark::State& state) {
  if (useStandIn()) return false;
  state.SkipWithError("string service of the stand-in not loaded (set TAVORIN=<build>/inst)");
  return true;
}

int64_t buildComString(const mzComStringC& pattern, int count) {
  mzComStringC result;
  for (int i = 0; i < count; ++i) result = std::move(result) + pattern.arg(i);
  return result.length();
}

int64_t buildU16(const std::u16string& pattern, int count) {
  std::u16string result;
  for (int i = 0; i < count; ++i) result = std::move(result) + argU16(pattern, i);
  return static_cast<int64_t>(result.size());
}

void BM_Build(benchmark::State& state) {
  if (skipWithoutStandIn(state)) return;
  const int count = static_cast<int>(state.range(0));
  const mzComStringC pattern("item %1;");
  const std::u16string u16Pattern(u"item %1;");
  bench::timeBesidePeer(
      state, "u16string", [&] { benchmark::DoNotOptimize(buildComString(pattern, count)); },
      [&] { benchmark::DoNotOptimize(buildU16(u16Pattern, count)); });
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_BuildTenfold(benchmark::State& state) {
  if (skipWithoutStandIn(state)) return;
  const mzComStringC pattern("item %1;");
  bench::timeBesidePeer(
      state, "tenth", [&] { benchmark::DoNotOptimize(buildComString(pattern, 10 * pieces)); },
      [&] { benchmark::DoNotOptimize(buildComString(pattern, pieces)); });
}

void BM_Compare(benchmark::State& state) {
  if (skipWithoutStandIn(state)) return;
  const mzComStringC a("abcdefghijklmnopqrstuvwx"), same("abcdefghijklmnopqrstuvwx"),
      other("abcdefghijklmnopqrstuvwy");
  const std::u16string u16A(u"abcdefghijklmnopqrstuvwx"), u16Same(u"abcdefghijklmnopqrstuvwx"),
      u16Other(u"abcdefghijklmnopqrstuvwy");
  bench::timeBesidePeer(
      state, "u16string",
      [&] {
        int64_t sum = 0;
        for (int i = 0; i < compares; ++i)
          sum += a.compare((i & 1) ? same : other, mzComStringC::caseSensitive);
        benchmark::DoNotOptimize(sum);
      },
      [&] {
        int64_t sum = 0;
        for (int i = 0; i < compares; ++i) {
          const std::u16string& b = (i & 1) ? u16Same : u16Other;
          benchmark::DoNotOptimize(b.data());
          int r = u16A.compare(b);
          sum += r < 0 ? -1 : (r > 0 ? 1 : 0);
        }
        benchmark::DoNotOptimize(sum);
      });
  state.SetItemsProcessed(state.iterations() * compares);
}

BENCHMARK(BM_Build)->Arg(pieces)->Arg(10 * pieces)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildTenfold)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compare)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
