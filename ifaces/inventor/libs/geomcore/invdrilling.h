// The builders of a neutral drilling ("DRILLING") and of its history ("HISTORY"): the drilling
// becomes one Inventor hole feature when Inventor can make it, recorded in the part's feature
// table under the drilling's name; otherwise the history's items (sketches, cuts) are built by the
// reader's handlers instead.
//
// Both run under the reader of the 3D build driver with the part's build state (invPartC) as
// data; they keep no state. Failures travel as exceptions to the part builder.
#pragma once

#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"

class meta3dComFeatDrillingC : public metaComC {
 public:
  meta3dComFeatDrillingC();
  // The hole feature of the drilling named with its "NAME" unchanged and appended to the feature
  // table (no thread features); without one, the drilling's "HISTORY" handed to the reader.
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

class meta3dComFeatDrillingHistoryC : public metaComC {
 public:
  meta3dComFeatDrillingHistoryC();
  // Every child handed to the reader in document order; children without a handler are skipped.
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

// The factories of the driver's table.
metaComC* makeDrillingCommand();
metaComC* makeDrillingHistoryCommand();
