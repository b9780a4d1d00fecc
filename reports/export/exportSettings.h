// The targets the exporters remember, in the block "ExportSettings" of the report store's
// "reports.cfg".
#pragma once

#include "quilcore/PString.h"

// The value of the key; empty when the file or the key is missing.
PString lastExportTarget(const PString& key);
// Sets the key and writes the file at once, so that an export that fails still remembers it.
void storeExportTarget(const PString& key, const PString& value);

// The mail addresses used before, in the order the send-mail dialog lists them (the numbered key
// "Address" of the block "MailExporter"); empty when the file or the block is missing.
PStringList storedMailAddresses();
// Replaces the stored list by addresses (the block removed and written anew) and writes the file.
void storeMailAddresses(const PStringList& addresses);
