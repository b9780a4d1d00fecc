// The tree store behind IMetaTreeApi: one object per process over the node pool.
#pragma once

#include "QuilMetaApi/IMetaTreeApi.h"

#include "metaNodePool.h"

namespace metastore {

// The store object handed out by getIMetaTreeApi. Any thread (see IMetaTreeApi.h).
IMetaTreeApi& metaTreeStore();

// Counts of the pool, for tests and benchmarks.
metaPoolStatsS metaTreeStoreStats();

}  // namespace metastore
