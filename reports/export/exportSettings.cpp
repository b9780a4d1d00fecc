/*
 * Reads and writes the exporters' remembered values in the report store's configuration file. Each
 * function opens the file anew through PConfig, so nothing is cached between calls, and the
 * storing ones write it before they return.
 */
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

namespace {

const char* const mailBlock = "MailExporter";
const char* const mailKey = "Address";

}  // namespace

PStringList storedMailAddresses() {
  PStringList addresses;
  (void)PConfig(configPath(), true).GetNumberedKeyValues(PString(mailKey), PString(mailBlock), addresses, -1);
  return addresses;
}

void storeMailAddresses(const PStringList& addresses) {
  // The old block goes first, so that a list shrinking from three addresses to two cannot leave
  // the third behind.
  PConfig config(configPath(), true);
  (void)config.RemoveBlock(PString(mailBlock));
  config.SetNumberedKeyValues(PString(mailKey), PString(mailBlock), addresses, -1);
  (void)config.WriteConfigFile();
}
