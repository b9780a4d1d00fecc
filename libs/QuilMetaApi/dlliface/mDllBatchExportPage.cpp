#include "QuilMetaApi/dlliface/mDllBatchExportPage.h"

#include "QuilMetaApi/metaObjValue.h"

namespace {

void addDefaultOption(const mDllIfaceOptionPageC& page, const char* id, const char* desc, const char* typ,
                      double value) {
  mDllIfaceOptItemC item = page.addOption(id);
  item.setDesc(desc);
  item.setTyp(typ);
  item.setGroup(mDllIfaceOptGroupC().getId());
  page.getOption(id).setValue(value);
}

int32_t batchValue(const mDllIfaceOptionsC& options, const char* id) {
  const mDllIfaceOptionPageC page = options.getTransferOptions().findPage(mDllBatchExportPageC::getPageId());
  return metaNumberToInt(page.getOption(id).getValue());
}

}  // namespace

mDllBatchExportPageC::mDllBatchExportPageC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
    : metaViewT(other, ownership) {
  if (!isValidObj() || hasId()) return;
  setId(getPageId());
  setDesc("Batch Export");
  setPriority(0);
  addDefaultOption(*this, "batchrestartlimit", "Anzahl Teile vor Neustart", "int", 100);
  addDefaultOption(*this, "batchmode", "Batch Modus aktieren", "bool", 0);
}

void mDllBatchExportPageC::addToOptions(mOutFormatItemC format) {
  const mDllIfaceLocalOptionPagesC pages = format.getOptions().getTransferOptions();
  if (!pages.isValidObj()) return;
  const mDllIfaceOptionPageC page = pages.addItem(mDllIfaceOptionPageC::getClassKey());
  (void)mDllBatchExportPageC(page, 0);
}

int32_t mDllBatchExportPageC::getBatchMode(mDllIfaceOptionsC options) {
  return batchValue(options, "batchmode");
}

int32_t mDllBatchExportPageC::getBatchRestartLimit(mDllIfaceOptionsC options) {
  return batchValue(options, "batchrestartlimit");
}
