// Lookups by identifier for the last of n entries: option items of a page (getOption, ids
// without regard to case), dependency records (findDep, ids with regard to case) and the pages of
// a page list (findPage, ids without regard to case), beside a
// walk over the same siblings through the tree store's interface that reads each "ID" string and
// compares it directly. Both are linear; the views pay for their child cache and the string
// service, the walk for nothing. The tree is built once per run, outside the timing.
#include <benchmark/benchmark.h>

#include <strings.h>

#include <cstdlib>
#include <string>

#include "QuilMetaApi/dlliface/mDllIfaceOptionPage.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptions.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

// OPTPAGE( OPTITEMS( OPTITEM( ID("item 0") TYP("int") VAL(0) ) ... ) ) with the dependency
// records of the first item, DEP( ID("item k") ), as many as there are items.
std::string pageText(int64_t n) {
  std::string items;
  std::string deps;
  for (int64_t k = 0; k < n; ++k) {
    items += " OPTITEM( ID(\"item " + std::to_string(k) + "\") TYP(\"int\") VAL(" + std::to_string(k) + ") )";
    deps += " DEP( ID(\"item " + std::to_string(k) + "\") )";
  }
  return "OPTPAGE( OPTITEMS( OPTITEM( ID(\"deps\") OPTDEPS(" + deps + " ) )" + items + " ) )";
}

// TRANSFEROPTPAGES( OPTPAGE( ID("item 0") DESC("page") OPTITEMS( OPTITEM( ID("a") ) ) ) ... )
std::string pagesText(int64_t n) {
  std::string text = "TRANSFEROPTPAGES(";
  for (int64_t k = 0; k < n; ++k) {
    text +=
        " OPTPAGE( ID(\"item " + std::to_string(k) + "\") DESC(\"page\") OPTITEMS( OPTITEM( ID(\"a\") ) ) )";
  }
  return text + " )";
}

metaTreePtrT parsed(const std::string& text) {
  metaTreePtrT root = nullptr;
  if (!metaops::api() || metaops::api()->parseString(text, &root) != 0) std::abort();
  return root;
}

std::string lastId(int64_t n) { return "item " + std::to_string(n - 1); }

// The child of parent whose "ID" string equals id (case mode as strcasecmp or strcmp).
template <class Equal>
metaTreePtrT walkFor(metaTreePtrT parent, const std::string& id, Equal equal) {
  IMetaTreeApi* api = metaops::api();
  std::string key;
  std::string text;
  for (metaTreePtrT child = metaops::firstChild(parent); child; child = metaops::nextSibling(child)) {
    for (metaTreePtrT field = metaops::firstChild(child); field; field = metaops::nextSibling(field)) {
      if (api->getKeyText(field, &key) != 0 || key != "ID") continue;
      if (metaops::stringTextInto(metaops::firstChild(field), text) && equal(text, id)) return child;
      break;
    }
  }
  return nullptr;
}

bool equalNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

metaTreePtrT childNamed(metaTreePtrT parent, const char* name) {
  std::string key;
  for (metaTreePtrT child = metaops::firstChild(parent); child; child = metaops::nextSibling(child)) {
    if (metaops::keyTextInto(child, key) && key == name) return child;
  }
  return nullptr;
}

void BM_GetOption(benchmark::State& state) {
  metaObjectC tree(parsed(pageText(state.range(0))), true);
  const mDllIfaceOptionPageC page(tree.getThis(), 0);
  const mzComStringC id(lastId(state.range(0)).c_str());
  for (auto _ : state) benchmark::DoNotOptimize(page.getOption(id).getThis());
  state.SetComplexityN(state.range(0));
}

void BM_GetOptionStoreWalk(benchmark::State& state) {
  metaObjectC tree(parsed(pageText(state.range(0))), true);
  const std::string id = lastId(state.range(0));
  for (auto _ : state) {
    metaTreePtrT items = childNamed(tree, "OPTITEMS");
    benchmark::DoNotOptimize(walkFor(items, id, equalNoCase));
  }
  state.SetComplexityN(state.range(0));
}

void BM_FindDep(benchmark::State& state) {
  metaObjectC tree(parsed(pageText(state.range(0))), true);
  const mDllIfaceOptDepInfoListC deps =
      mDllIfaceOptionPageC(tree.getThis(), 0).getOption("deps").getDepInfos();
  const mzComStringC id(lastId(state.range(0)).c_str());
  for (auto _ : state) benchmark::DoNotOptimize(deps.findDep(id).getThis());
  state.SetComplexityN(state.range(0));
}

void BM_FindDepStoreWalk(benchmark::State& state) {
  metaObjectC tree(parsed(pageText(state.range(0))), true);
  const std::string id = lastId(state.range(0));
  for (auto _ : state) {
    metaTreePtrT first = metaops::firstChild(childNamed(tree, "OPTITEMS"));
    benchmark::DoNotOptimize(walkFor(childNamed(first, "OPTDEPS"), id, std::equal_to<std::string>()));
  }
  state.SetComplexityN(state.range(0));
}

void BM_FindPage(benchmark::State& state) {
  metaObjectC tree(parsed(pagesText(state.range(0))), true);
  const mDllIfaceLocalOptionPagesC pages(tree.getThis(), 0);
  const mzComStringC id(lastId(state.range(0)).c_str());
  for (auto _ : state) benchmark::DoNotOptimize(pages.findPage(id).getThis());
  state.SetComplexityN(state.range(0));
}

void BM_FindPageStoreWalk(benchmark::State& state) {
  metaObjectC tree(parsed(pagesText(state.range(0))), true);
  const std::string id = lastId(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(walkFor(tree, id, equalNoCase));
  }
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_GetOption)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetOptionStoreWalk)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindDep)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindDepStoreWalk)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_FindPage)->Arg(100)->Arg(1000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindPageStoreWalk)
    ->Arg(100)
    ->Arg(1000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
