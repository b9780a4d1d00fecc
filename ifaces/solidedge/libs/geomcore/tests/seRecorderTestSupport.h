// A handler for the 3D driver's tests that records what the reader hands it instead of building,
// and (seCaseFolderTestSupport.h) the folder of one driver run.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <utility>

#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "seCaseFolderTestSupport.h"
#include "seStandinTestSupport.h"
#include "solidedge/seBuildData.h"
#include "solidedge/segen3d.h"

// What the recorders saw: RECORDS( SEEN( ELEMENT CONTENT DOCUMENT ) ... ); DOCUMENT(1) when the
// data was the part under construction with its document. A test makes it before its run.
inline metaObjectC records;

class recorderC : public myMetaComC {
 public:
  explicit recorderC(const char* name) : myMetaComC(mzComStringC(name)) {}
  void execute(metaReaderC&, metaTreePtrT content, void* data) override {
    const metaObjectC seen(records.addAttr(mzComStringC("SEEN")), false);
    metaObjStrC(seen.addAttr(mzComStringC("ELEMENT")), false).set(getName());
    metaTreePtrT copied = seen.addAttr(mzComStringC("CONTENT"));
    for (metaTreePtrT child = content; child; child = metaops::nextSibling(child))
      (void)metaObjectC(copied, false).insertAttr(nullptr, nullptr, child, 1);
    const auto* built = static_cast<const gen3dPartC*>(data);
    metaObjIntC(seen.addAttr(mzComStringC("DOCUMENT")), false).set(built && built->document ? 1 : 0);
  }
};

// A recorder of the element Name, as a row of the driver's handler table.
template <const char* Name>
myMetaComC* makeRecorder() {
  return new recorderC(Name);
}

// The driver's handler table with the given rows (recorders) put in.
inline seGen3dHandlerTableT recordingTable(
    std::initializer_list<std::pair<size_t, seGen3dHandlerFactoryF>> rows) {
  seGen3dHandlerTableT table = seGen3dHandlers();
  for (const auto& [row, make] : rows) table[row] = make;
  return table;
}
