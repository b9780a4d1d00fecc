// Shared helpers of the NX launcher's tests: the fixture folder, the sample jobs, the NX root
// folder of a test shown as "ROOT" so pages can be compared with expected ones, and the run folder
// of conversions with the fake generator.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "launcherTestSupport.h"

inline const std::string nxlinkData = "ifaces/nx/nxlink/tests/data";
inline const std::string toNxJob = std::string(QUIL_SOURCE_DIR) + "/samples/jobs/nxlink-to-nx.psx";
inline const std::string nxCheckinJob = std::string(QUIL_SOURCE_DIR) + "/samples/jobs/nxlink-checkin.psx";
inline const char* const creationFailedText = "Beim Erzeugen ist ein Fehler aufgetreten.";
inline const char* const environmentBrokenText = "Cad-Umgebung defekt!";
inline const char* const rootMissingText = "Umgebungsvariable UGII_ROOT_DIR ist nicht gesetzt";
inline const char* const nxFolderMissingText = "path variable zu libnxopencpp.dll kann nicht gesetzt werden.";
inline const std::string nxlinkHost = std::string(QUIL_SOURCE_DIR) + "/samples/jobs/nxlink-host.psx";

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

// A run folder (generatorRunFolderC) for nxlink, with the fake as the generators of the sample
// jobs unless left out, and an NX folder "nx/UGII" (the NX root of check-ins, the NX folder of
// jobs to NX).
class nxRunFolderC : public generatorRunFolderC {
 public:
  explicit nxRunFolderC(const std::string& name, bool withGenerators = true,
                        const std::string& tempName = "tmp")
      : generatorRunFolderC(
            name, "nxlink", nxlinkHost,
            withGenerators ? std::vector<std::string>{"bin/x86/64/nxgen_v75.exe", "bin/x86/32/nxgen_v7.exe"}
                           : std::vector<std::string>{},
            tempName) {
    std::filesystem::create_directories(nxFolder());
  }
  std::string nxFolder() const { return at("nx/UGII"); }
  std::string resultFile() const { return inTemp("header.io"); }
  std::string jobFile() const { return inTemp("ps3Out.ps3"); }

  // The job to NX of the samples with the page's "dependPath" value replaced and, unless inMode
  // is negative, its "INMODE", written into the folder as "to-nx.psx"; its path.
  std::string writeToNxJob(const std::string& dependPath, int32_t inMode = -1) const {
    const metaObjectC job = readTree(toNxJob);
    const metaTreePtrT item = findKey(job.getThis(), "OPTITEM");
    EXPECT_EQ(
        store().setStringText(metaops::firstChild(findKey(metaops::firstChild(item), "VAL")), dependPath),
        0u);
    if (inMode >= 0) {
      EXPECT_EQ(store().setInt(metaops::firstChild(findKey(job.getThis(), "INMODE")), inMode), 0u);
    }
    const std::string path = at("to-nx.psx");
    int32_t written = 0;
    EXPECT_EQ(store().writeFile(job.getThis(), path.c_str(), 1, 1, &written), 0u);
    EXPECT_EQ(written, 1) << path;
    return path;
  }
};
