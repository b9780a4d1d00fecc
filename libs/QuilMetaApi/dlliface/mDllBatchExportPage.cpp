/*
 * Fills an option page with the batch export defaults and reads the two values back from a
 * format's options. The constructor does the filling, so addToOptions only appends a bare page and
 * wraps it once, and both getters share one lookup by page and option name.
 */
#include "QuilMetaApi/dlliface/mDllBatchExportPage.h"

#include "QuilMetaApi/metaObjValue.h"

namespace {

int32_t batchValue(const mDllIfaceOptionsC& options, const char* id) {
  const mDllIfaceOptionPageC page = options.getTransferOptions().findPage(mDllBatchExportPageC::getPageId());
  return metaNumberToInt(page.getOption(id).getValue());
}

}  // namespace

mDllBatchExportPageC::mDllBatchExportPageC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
    : metaViewT(other, ownership) {
  // The "ID" marks a page as filled: wrapping it again leaves changed values alone and adds no
  // options twice.
  if (!isValidObj() || hasId()) return;
  setId(getPageId());
  setDesc("Batch Export");
  setPriority(0);
  addDefaultOption("batchrestartlimit", "Anzahl Teile vor Neustart", "int", 100);
  addDefaultOption("batchmode", "Batch Modus aktieren", "bool", 0);
}

void mDllBatchExportPageC::addToOptions(mOutFormatItemC format) {
  const mDllIfaceLocalOptionPagesC pages = format.getOptions().getTransferOptions();
  if (!pages.isValidObj()) return;
  // A new page has no "ID" yet, so the temporary view on the next line fills it; with ownership 0
  // its end leaves the node in the tree.
  const mDllIfaceOptionPageC page = pages.addItem(mDllIfaceOptionPageC::getClassKey());
  (void)mDllBatchExportPageC(page, 0);
}

int32_t mDllBatchExportPageC::getBatchMode(mDllIfaceOptionsC options) {
  return batchValue(options, "batchmode");
}

int32_t mDllBatchExportPageC::getBatchRestartLimit(mDllIfaceOptionsC options) {
  return batchValue(options, "batchrestartlimit");
}
