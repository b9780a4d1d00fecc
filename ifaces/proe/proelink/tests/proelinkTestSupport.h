// Shared helpers of the launcher plug-in's tests: the fixture folder, the sample jobs, and the
// plug-in's description with its build stamp checked and blanked.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "QuilMetaApi/tests/metaTestSupport.h"

inline const std::string proelinkData = "ifaces/proe/proelink/tests/data";
inline const std::string neutralJob = std::string(QUIL_SOURCE_DIR) + "/samples/jobs/proelink-neutral.psx";
inline const std::string checkinJob = std::string(QUIL_SOURCE_DIR) + "/samples/jobs/proelink-checkin.psx";
inline const std::string minimalHost = std::string(QUIL_SOURCE_DIR) + "/samples/jobs/minimal-host.psx";
inline const char* const germanExeDirText = "Pfad zur Pro/ENGINEER Installation (proe.exe)";

// A fresh path for a file of the test, in a folder of this process.
inline std::string scratch(const std::string& name) {
  const std::filesystem::path folder =
      std::filesystem::path(QUIL_TEST_BIN_DIR) / ("scratch-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / name;
  std::filesystem::remove(path);
  return path.string();
}

// The first element with the key in the node's subtree (the node and its following siblings
// included), in pre-order; null when there is none.
inline metaTreePtrT findKey(metaTreePtrT node, const std::string& key) {
  for (; node; node = metaops::nextSibling(node)) {
    int32_t isKey = 0;
    if (store().isKey(node, &isKey) == 0 && isKey && keyOf(node) == key) return node;
    if (metaTreePtrT found = findKey(metaops::firstChild(node), key)) return found;
  }
  return nullptr;
}

// The string a one-value element holds; "" when it holds none.
inline std::string textOf(metaTreePtrT element) {
  std::string text;
  if (element) (void)store().getStringText(metaops::firstChild(element), &text);
  return text;
}

// The description's DATE is the compiler's date, a colon and its time; it is checked and then
// emptied, so the description can be compared with the expected one.
inline void blankBuildStamp(metaTreePtrT description) {
  const metaTreePtrT date = metaops::firstChild(findKey(description, "DATE"));
  ASSERT_NE(date, nullptr);
  std::string stamp;
  EXPECT_EQ(store().getStringText(date, &stamp), 0u);
  const std::string day = std::string(__DATE__) + ":";
  EXPECT_EQ(stamp.substr(0, day.size()), day) << stamp;
  EXPECT_EQ(stamp.size(), day.size() + 8) << stamp << ": hh:mm:ss after the colon";
  ASSERT_EQ(store().setStringText(date, ""), 0u);
}

// The DESC of the option item of the page "PROEWILDFIREPAGE" (the neutral output's second page).
inline std::string exeDirDescription(metaTreePtrT description) {
  for (metaTreePtrT page = findKey(description, "OPTPAGE"); page; page = metaops::nextSibling(page)) {
    if (textOf(findKey(metaops::firstChild(page), "ID")) != "PROEWILDFIREPAGE") continue;
    const metaTreePtrT item = findKey(metaops::firstChild(page), "OPTITEM");
    return textOf(findKey(metaops::firstChild(item), "DESC"));
  }
  return "(no page PROEWILDFIREPAGE)";
}
