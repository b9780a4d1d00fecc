// Reading attributes of many items: the model layer's container and element views against a
// direct walk through the tree store and against pugixml doing the same work.
//
// The tree is L( ITEM( NAME("item k") SIZE(k) ) ... ) with N items. Per item the loop reads NAME,
// which is there, and MISSING, which is not, so the read appends an empty MISSING element (as
// every attribute accessor of the model does). Each appended element changes the tree; the child
// cache of the container must still answer the next position in one step, so the time per item
// stays constant as N grows. The tree is built again before every iteration, outside the timing.
//
// Counters: "growth" is the time at N over the time at N / 10 (at most 12 for a linear loop),
// "vsStoreWalk" and "vsPugixml" the time over that of the store walk and of pugixml at the same N.
// The store's own loop by position (childAt 0, 1, 2, ...) must grow linearly, and the container
// views' loop take at most twice the store walk.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <pugixml.hpp>

#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "benchRatio.h"

namespace {

std::string listText(int64_t items) {
  std::string text = "L(";
  for (int64_t k = 0; k < items; ++k) {
    text += " ITEM( NAME(\"item " + std::to_string(k) + "\") SIZE(" + std::to_string(k) + ") )";
  }
  return text + " )";
}

metaTreePtrT parsed(const std::string& text) {
  metaTreePtrT root = nullptr;
  if (!metaops::api() || metaops::api()->parseString(text, &root) != 0) std::abort();
  return root;
}

void countPerItem(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

// Reads NAME and MISSING of every item through element views; itemAt gives the item at k.
template <class ItemAt>
void readItems(int32_t count, ItemAt itemAt) {
  const mzComStringC name("NAME");
  const mzComStringC missing("MISSING");
  for (int32_t k = 0; k < count; ++k) {
    metaObjectC item(itemAt(k), false);
    benchmark::DoNotOptimize(item.getSafeAttr(name));
    benchmark::DoNotOptimize(item.getSafeAttr(missing));
  }
}

// Through the views: a list container's positional access and getSafeAttr on each item.
void BM_ContainerViewLoop(benchmark::State& state) {
  const std::string text = listText(state.range(0));
  metaObjectC tree;
  metaObjListContainerC list;
  for (auto _ : state) {
    state.PauseTiming();
    tree.ovrThis(parsed(text), true);  // releases the tree of the previous iteration
    list.ovrThis(tree.getThis(), false);
    state.ResumeTiming();
    readItems(list.countItems(), [&list](int32_t k) { return list.getItemNode(k); });
  }
  countPerItem(state);
}

// The same positions through the element view, without the container's cache: each one is the
// store's childAt from the first child.
void BM_PositionWalkWithoutCache(benchmark::State& state) {
  const std::string text = listText(state.range(0));
  metaObjectC tree;
  for (auto _ : state) {
    state.PauseTiming();
    tree.ovrThis(parsed(text), true);
    state.ResumeTiming();
    readItems(tree.getAttrCount(), [&tree](int32_t k) { return tree.getAttrAt(k); });
  }
  countPerItem(state);
}

// The plain baseline: the store's interface used directly, names as UTF-8.
metaTreePtrT findChild(IMetaTreeApi& api, metaTreePtrT node, std::string_view name, std::string& scratch) {
  metaTreePtrT child = nullptr;
  (void)api.getFirstChild(node, &child);
  for (; child; (void)api.getNextSibling(child, &child)) {
    if (api.getKeyText(child, &scratch) == 0 && scratch == name) return child;
  }
  return nullptr;
}

// Per item of the store's loop: NAME looked up, MISSING looked up and created.
void readItemThroughStore(IMetaTreeApi& api, metaTreePtrT item, std::string& scratch) {
  benchmark::DoNotOptimize(findChild(api, item, "NAME", scratch));
  metaTreePtrT found = findChild(api, item, "MISSING", scratch);
  if (!found) (void)api.createChild(item, "MISSING", -1, &found);
  benchmark::DoNotOptimize(found);
}

// The store walk, with the items reached by next sibling (byPosition false) or by position from
// the first item (childAt 0, 1, 2, ...).
void storeLoop(benchmark::State& state, bool byPosition) {
  const std::string text = listText(state.range(0));
  IMetaTreeApi& api = *metaops::api();
  std::string scratch;
  for (auto _ : state) {
    state.PauseTiming();
    metaTreePtrT root = parsed(text);
    state.ResumeTiming();
    metaTreePtrT first = nullptr;
    (void)api.getFirstChild(root, &first);
    if (byPosition) {
      metaTreePtrT item = first;
      for (int32_t k = 0; item; (void)api.childAt(first, ++k, &item))
        readItemThroughStore(api, item, scratch);
    } else {
      for (metaTreePtrT item = first; item; (void)api.getNextSibling(item, &item)) {
        readItemThroughStore(api, item, scratch);
      }
    }
    state.PauseTiming();
    (void)api.releaseNode(root);
    state.ResumeTiming();
  }
  countPerItem(state);
}

void BM_StoreWalk(benchmark::State& state) { storeLoop(state, false); }
void BM_StoreLoopByPosition(benchmark::State& state) { storeLoop(state, true); }

void BM_Pugixml(benchmark::State& state) {
  std::string xml = "<L>";
  for (int64_t k = 0; k < state.range(0); ++k) {
    xml += "<ITEM><NAME>item " + std::to_string(k) + "</NAME><SIZE>" + std::to_string(k) + "</SIZE></ITEM>";
  }
  xml += "</L>";
  for (auto _ : state) {
    state.PauseTiming();
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size())) std::abort();
    state.ResumeTiming();
    for (pugi::xml_node item = doc.first_child().first_child(); item; item = item.next_sibling()) {
      benchmark::DoNotOptimize(item.child("NAME"));
      pugi::xml_node found = item.child("MISSING");
      if (!found) found = item.append_child("MISSING");
      benchmark::DoNotOptimize(found);
    }
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  countPerItem(state);
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
}

// The peers first: the ratios of a benchmark are taken from runs before it.
BENCHMARK(BM_Pugixml)->Apply(sizes);
BENCHMARK(BM_StoreWalk)->Apply(sizes);
BENCHMARK(BM_StoreLoopByPosition)->Apply(sizes);
BENCHMARK(BM_ContainerViewLoop)->Apply(sizes);
BENCHMARK(BM_PositionWalkWithoutCache)->Apply(sizes);

void ratios() {
  for (const char* loop : {"BM_Pugixml", "BM_StoreWalk", "BM_StoreLoopByPosition", "BM_ContainerViewLoop",
                           "BM_PositionWalkWithoutCache"}) {
    benchratio::growth(loop, {1000, 10000, 100000});
  }
  for (const char* loop : {"BM_StoreLoopByPosition", "BM_ContainerViewLoop", "BM_PositionWalkWithoutCache"}) {
    benchratio::compareAt(loop, "BM_StoreWalk", {1000, 10000, 100000}, "vsStoreWalk");
  }
  benchratio::compareAt("BM_StoreWalk", "BM_Pugixml", {1000, 10000, 100000}, "vsPugixml");
  benchratio::compareAt("BM_StoreLoopByPosition", "BM_Pugixml", {1000, 10000, 100000}, "vsPugixml");
}

}  // namespace

QUIL_BENCHMARK_MAIN(ratios)
