// The batch export page "OPTPAGEBATCHEXPORT" that CAD links and generators add to their outputs:
// "batchmode" (bool, 1 = convert in batch mode) and "batchrestartlimit" (int, the number of
// conversions after which the CAD application is restarted).
#pragma once

#include <cstdint>

#include "QuilMetaApi/dlliface/mDllIfaceOptionPage.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptions.h"
#include "QuilMetaApi/dlliface/mFormatItem.h"
#include "QuilMetaApi/metaView.h"

class mDllBatchExportPageC : public metaViewT<mDllBatchExportPageC, mDllIfaceOptionPageC> {
 public:
  using metaViewT::metaViewT;
  // Views other's node; a page without "ID" is filled with the batch export page (defaults
  // "batchrestartlimit" 100, "batchmode" 0), a page with one is left as it is.
  mDllBatchExportPageC(const metaObjectVirtualDataBaseC& other, int32_t ownership);
  mDllBatchExportPageC() = default;
  mDllBatchExportPageC(const mDllBatchExportPageC& other) = default;
  mDllBatchExportPageC& operator=(const mDllBatchExportPageC& other) = default;

  static mzComStringC getPageId() { return "OPTPAGEBATCHEXPORT"; }

  // Appends a new batch export page to the format's "OPTIONS" › "TRANSFEROPTPAGES" (both
  // appended when missing); a second call appends a second page.
  static void addToOptions(mOutFormatItemC format);
  // The values of the first batch export page of the options, truncated toward zero; 0 when the
  // page, the item or the value is missing. "TRANSFEROPTPAGES" is appended when missing.
  static int32_t getBatchMode(mDllIfaceOptionsC options);
  static int32_t getBatchRestartLimit(mDllIfaceOptionsC options);
};
