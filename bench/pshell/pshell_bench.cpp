// Finding the last of n variables (findVar) and the last of n members (findMemberByCadIdent),
// through the views, beside a plain sibling walk that reads the same key element of each entry
// and compares its text. Both answer by one pass over the entries, so 10 times the entries should
// take about 10 times the time.
//
// The document is DOCUMENT( VARIABLES( VAR( VARNAME("v0") VARVALUE("0") ) ... )
// MEMBERS( DOCUMENT( CADIDENT("m0") ) ... ) ) with n entries in each set; each iteration makes its
// views afresh, as a caller that looks one entry up does.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/pshell/pShellDoc.h"

namespace {

std::string documentText(int64_t entries) {
  std::string vars;
  std::string members;
  for (int64_t k = 0; k < entries; ++k) {
    const std::string n = std::to_string(k);
    vars += " VAR( VARNAME(\"v" + n + "\") VARVALUE(\"" + n + "\") )";
    members += " DOCUMENT( CADIDENT(\"m" + n + "\") )";
  }
  return "DOCUMENT( VARIABLES(" + vars + " ) MEMBERS(" + members + " ) )";
}

metaObjectC parsedDocument(int64_t entries) {
  metaTreePtrT root = nullptr;
  if (!metaops::api() || metaops::api()->parseString(documentText(entries), &root) != 0) std::abort();
  return metaObjectC(root, true);
}

mzComStringC lastName(const char* prefix, int64_t entries) {
  return mzComStringC((prefix + std::to_string(entries - 1)).c_str());
}

// The first child of parent that is an element named itemKey and whose element keyName holds
// text, walking the siblings one by one.
metaTreePtrT walkFor(metaTreePtrT parent, const mzComStringC& itemKey, const mzComStringC& keyName,
                     const mzComStringC& text) {
  for (metaObjEnumC it = metaObjectC(parent, false).getAttrEnum(); it.isValid(); (void)it.next()) {
    if (!it.isValidClass(itemKey)) continue;
    const metaObjectC item(static_cast<metaTreePtrT>(it), false);
    if (metaObjStrC(item.findAttr(keyName), false).getOrEmpty() == text) return item.getThis();
  }
  return nullptr;
}

void finish(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

// Looks the last entry up through the views: lookup(doc, name) answers the found view.
template <class Lookup>
void viewLookup(benchmark::State& state, const char* prefix, Lookup lookup) {
  const metaObjectC tree = parsedDocument(state.range(0));
  const pShellDocBaseC doc(tree.getThis(), false);
  const mzComStringC name = lastName(prefix, state.range(0));
  for (auto _ : state) {
    const metaTreePtrT found = lookup(doc, name).getThis();
    if (!found) std::abort();
    benchmark::DoNotOptimize(found);
  }
  finish(state);
}

// The same entry found by walking the siblings below the document's element setKey.
void siblingWalk(benchmark::State& state, const char* prefix, const char* setKey, const char* itemKey,
                 const char* keyName) {
  const metaObjectC tree = parsedDocument(state.range(0));
  const mzComStringC name = lastName(prefix, state.range(0));
  const mzComStringC set(setKey);
  const mzComStringC item(itemKey);
  const mzComStringC key(keyName);
  for (auto _ : state) {
    const metaTreePtrT found = walkFor(tree.findAttr(set), item, key, name);
    if (!found) std::abort();
    benchmark::DoNotOptimize(found);
  }
  finish(state);
}

void BM_FindVarLast(benchmark::State& state) {
  viewLookup(state, "v", [](const pShellDocBaseC& doc, const mzComStringC& name) {
    return doc.getVariables().findVar(name);
  });
}

void BM_FindVarSiblingWalk(benchmark::State& state) {
  siblingWalk(state, "v", "VARIABLES", "VAR", "VARNAME");
}

void BM_FindMemberLast(benchmark::State& state) {
  viewLookup(state, "m", [](const pShellDocBaseC& doc, const mzComStringC& ident) {
    return doc.findMemberByCadIdent(ident);
  });
}

void BM_FindMemberSiblingWalk(benchmark::State& state) {
  siblingWalk(state, "m", "MEMBERS", "DOCUMENT", "CADIDENT");
}

}  // namespace

BENCHMARK(BM_FindVarLast)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindVarSiblingWalk)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindMemberLast)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindMemberSiblingWalk)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
