// Helpers of the geometry library stand-in's tests: the tree store that reads the fixtures.
#pragma once

#include <string>

#include "QuilMetaApi/IMetaTreeApi.h"

extern "C" getIMetaTreeApiFn getIMetaTreeApi;

inline IMetaTreeApi& treeApi() {
  static IMetaTreeApi* const api = [] {
    IMetaTreeApi* store = nullptr;
    return getIMetaTreeApi(&store) == 0 ? store : nullptr;
  }();
  return *api;
}

inline const std::string geomcoreFixtures = QUIL_SOURCE_DIR "/platform/geomcore/tests/fixtures/";
inline const std::string geomcoreSamples = QUIL_SOURCE_DIR "/samples/geomcore/";
