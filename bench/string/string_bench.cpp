// The component string through the core library stand-in's string service beside plain
// std::u16string doing the same work, in the same run:
//   Build:   a 10,000-piece string, each piece made with arg from a pattern and joined with +;
//   Compare: 1,000,000 case-sensitive compares of 24-unit strings (equal and differing in the
//            last unit, alternately).
// The service is loaded from the installation tree as a deliverable loads it: run with
// TAVORIN=<build>/inst.
#include <benchmark/benchmark.h>

#include <charconv>
#include <string>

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

void BM_Build_mzComStringC(benchmark::State& state) {
  if (!useStandIn()) {
    state.SkipWithError("string service of the stand-in not loaded (set TAVORIN=<build>/inst)");
    return;
  }
  const mzComStringC pattern("item %1;");
  for (auto _ : state) {
    mzComStringC result;
    for (int i = 0; i < pieces; ++i) result = std::move(result) + pattern.arg(i);
    benchmark::DoNotOptimize(result.length());
  }
  state.SetItemsProcessed(state.iterations() * pieces);
}

void BM_Build_u16string(benchmark::State& state) {
  const std::u16string pattern(u"item %1;");
  for (auto _ : state) {
    std::u16string result;
    for (int i = 0; i < pieces; ++i) result = std::move(result) + argU16(pattern, i);
    benchmark::DoNotOptimize(result.size());
  }
  state.SetItemsProcessed(state.iterations() * pieces);
}

void BM_Compare_mzComStringC(benchmark::State& state) {
  if (!useStandIn()) {
    state.SkipWithError("string service of the stand-in not loaded (set TAVORIN=<build>/inst)");
    return;
  }
  const mzComStringC a("abcdefghijklmnopqrstuvwx"), same("abcdefghijklmnopqrstuvwx"),
      other("abcdefghijklmnopqrstuvwy");
  for (auto _ : state) {
    int64_t sum = 0;
    for (int i = 0; i < compares; ++i) sum += a.compare((i & 1) ? same : other, mzComStringC::caseSensitive);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * compares);
}

void BM_Compare_u16string(benchmark::State& state) {
  const std::u16string a(u"abcdefghijklmnopqrstuvwx"), same(u"abcdefghijklmnopqrstuvwx"),
      other(u"abcdefghijklmnopqrstuvwy");
  for (auto _ : state) {
    int64_t sum = 0;
    for (int i = 0; i < compares; ++i) {
      const std::u16string& b = (i & 1) ? same : other;
      benchmark::DoNotOptimize(b.data());
      int r = a.compare(b);
      sum += r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * compares);
}

BENCHMARK(BM_Build_mzComStringC)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build_u16string)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compare_mzComStringC)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compare_u16string)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
