#include "export/exportSettings.h"

#include "manager/ReportManagerC.h"
#include "quilcore/PConfig.h"

namespace {

const char* const block = "ExportSettings";

PString configPath() { return ReportManagerC().getConfigPath(); }

}  // namespace

PString lastExportTarget(const PString& key) {
  return PConfig(configPath(), true).getItemValue(key, PString(block), PString(""));
}

void storeExportTarget(const PString& key, const PString& value) {
  PConfig config(configPath(), true);
  config.Item(key, PString(block), PString("")).SetValue(value);
  (void)config.WriteConfigFile();
}
