// Shared helpers of the launcher plug-in's tests: the fixture folder, the sample jobs and the
// option description of the plug-in's page.
#pragma once

#include <string>

#include "launcherTestSupport.h"

inline const std::string proelinkData = "ifaces/proe/proelink/tests/data";
inline const std::string neutralJob = std::string(QUIL_SOURCE_DIR) + "/samples/jobs/proelink-neutral.psx";
inline const std::string checkinJob = std::string(QUIL_SOURCE_DIR) + "/samples/jobs/proelink-checkin.psx";
inline const char* const germanExeDirText = "Pfad zur Pro/ENGINEER Installation (proe.exe)";

// The DESC of the option item of the page "PROEWILDFIREPAGE" (the neutral output's second page).
inline std::string exeDirDescription(metaTreePtrT description) {
  for (metaTreePtrT page = findKey(description, "OPTPAGE"); page; page = metaops::nextSibling(page)) {
    if (textOf(findKey(metaops::firstChild(page), "ID")) != "PROEWILDFIREPAGE") continue;
    const metaTreePtrT item = findKey(metaops::firstChild(page), "OPTITEM");
    return textOf(findKey(metaops::firstChild(item), "DESC"));
  }
  return "(no page PROEWILDFIREPAGE)";
}
