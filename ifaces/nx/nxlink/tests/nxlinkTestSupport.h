// Shared helpers of the NX launcher's tests: the fixture folder, the sample jobs, and the NX root
// folder of a test shown as "ROOT" so pages can be compared with expected ones.
#pragma once

#include <string>

#include "launcherTestSupport.h"

inline const std::string nxlinkData = "ifaces/nx/nxlink/tests/data";
inline const std::string toNxJob = std::string(QUIL_SOURCE_DIR) + "/samples/jobs/nxlink-to-nx.psx";
inline const std::string nxCheckinJob = std::string(QUIL_SOURCE_DIR) + "/samples/jobs/nxlink-checkin.psx";
inline const char* const creationFailedText = "Beim Erzeugen ist ein Fehler aufgetreten.";
inline const char* const environmentBrokenText = "Cad-Umgebung defekt!";

// Every string in the subtree (the node and its following siblings included) that equals the
// root becomes "ROOT".
inline void showRoot(metaTreePtrT node, const std::string& root) {
  for (; node; node = metaops::nextSibling(node)) {
    int32_t isString = 0;
    std::string text;
    if (store().isString(node, &isString) == 0 && isString && store().getStringText(node, &text) == 0 &&
        text == root) {
      EXPECT_EQ(store().setStringText(node, "ROOT"), 0u);
    }
    showRoot(metaops::firstChild(node), root);
  }
}
