// A handler for the 3D driver's tests that records what the reader hands it instead of building,
// and (seCaseFolderTestSupport.h) the folder of one driver run.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <utility>

#include "QuilMetaApi/tests/metaRecorderTestSupport.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "seCaseFolderTestSupport.h"
#include "seStandinTestSupport.h"
#include "solidedge/seBuildData.h"
#include "solidedge/segen3d.h"

// The recorders' mark: DOCUMENT(1) when the data was the part under construction with its
// document.
struct sePartDocumentMarkS {
  static constexpr const char* name = "DOCUMENT";
  static int32_t of(metaReaderC&, void* data) {
    const auto* built = static_cast<const gen3dPartC*>(data);
    return built && built->document ? 1 : 0;
  }
};
using recorderC = metaRecorderT<myMetaComC, sePartDocumentMarkS>;

// A recorder of the element Name, as a row of the driver's handler table.
template <const char* Name>
myMetaComC* makeRecorder() {
  return makeMetaRecorder<myMetaComC, sePartDocumentMarkS, Name>();
}

// The driver's handler table with the given rows (recorders) put in.
inline seGen3dHandlerTableT recordingTable(
    std::initializer_list<std::pair<size_t, seGen3dHandlerFactoryF>> rows) {
  return withRows(seGen3dHandlers(), rows);
}
