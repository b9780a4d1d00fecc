// Argument lists through the core library stand-in's variant services (whose handles are checked
// at every operation) beside std::vector<std::variant> doing the same work, in the same iteration
// (ratio counter x_stdVariant):
//   Build and read: a list of 1,000 values (ints, doubles, texts in turn) appended, then every
//   element read back as an integer with the converting reading (texts hold decimal numbers).
// The services are loaded from the installation tree as a deliverable loads them: run with
// TAVORIN=<build>/inst.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "../besidePeer.h"
#include "QuilCore/loader/mzComServices.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzComVariantArray.h"

namespace {

constexpr int values = 1000;

bool useStandIn() {
  static const bool loaded = getVariantServiceInstance() != nullptr;
  return loaded;
}

int64_t listOfComVariants(const mzComStringC& text) {
  mzComVariantArrayC list;
  for (int i = 0; i < values; ++i) {
    if (i % 3 == 0)
      list.append(mzComVariantC(int32_t{i}));
    else if (i % 3 == 1)
      list.append(mzComVariantC(i + 0.0));
    else
      list.append(mzComVariantC(text));
  }
  int64_t sum = 0;
  for (int i = 0; i < values; ++i) {
    int32_t v = 0;
    (void)list.at(i).getExtConverted(v);  // every element converts; the sum shows it
    sum += v;
  }
  return sum;
}

using valueT = std::variant<std::monostate, int32_t, double, std::u16string>;

bool toInt(const valueT& value, int32_t& out) {
  if (auto* i = std::get_if<int32_t>(&value)) return out = *i, true;
  if (auto* d = std::get_if<double>(&value))
    return std::trunc(*d) == *d ? (out = static_cast<int32_t>(*d), true) : false;
  if (auto* t = std::get_if<std::u16string>(&value)) {
    std::string ascii(t->begin(), t->end());
    return std::from_chars(ascii.data(), ascii.data() + ascii.size(), out).ec == std::errc();
  }
  return false;
}

int64_t listOfStdVariants(const std::u16string& text) {
  std::vector<valueT> list;
  for (int i = 0; i < values; ++i) {
    if (i % 3 == 0)
      list.emplace_back(int32_t{i});
    else if (i % 3 == 1)
      list.emplace_back(i + 0.0);
    else
      list.emplace_back(text);
  }
  int64_t sum = 0;
  for (int i = 0; i < values; ++i) {
    // A copy of the element, as the client's element reading gives one.
    const valueT element = list[static_cast<size_t>(i)];
    int32_t v = 0;
    toInt(element, v);
    sum += v;
  }
  return sum;
}

void BM_List(benchmark::State& state) {
  if (!useStandIn()) {
    state.SkipWithError("variant service of the stand-in not loaded (set TAVORIN=<build>/inst)");
    return;
  }
  const mzComStringC text("42");
  const std::u16string u16Text = u"42";
  bench::timeBesidePeer(
      state, "stdVariant", [&] { benchmark::DoNotOptimize(listOfComVariants(text)); },
      [&] { benchmark::DoNotOptimize(listOfStdVariants(u16Text)); });
  state.SetItemsProcessed(state.iterations() * values);
}

}  // namespace

BENCHMARK(BM_List)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
