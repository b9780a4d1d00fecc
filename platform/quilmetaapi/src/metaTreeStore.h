// The tree store behind IMetaTreeApi: one object per process over the node pool.
#pragma once

#include <string>

#include "QuilMetaApi/IMetaTreeApi.h"

#include "metaNodePool.h"

namespace metastore {

// The store object handed out by getIMetaTreeApi. Any thread (see IMetaTreeApi.h).
IMetaTreeApi& metaTreeStore();

// The calling thread's message of its last failed writeFile ("the file cannot be written: it
// is read-only"); empty after a successful one. For the tool, which names the cause.
std::string metaTreeStoreWriteError();

// Counts of the pool, for tests and benchmarks.
metaPoolStatsS metaTreeStoreStats();

}  // namespace metastore
