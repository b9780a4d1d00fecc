// Shared helpers of the SolidWorks link's tests: the fixture folder, the plug-in's description
// with its build stamp checked and masked, the child elements of a description node.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuilMetaApi/tests/metaTestSupport.h"
#include "hostRun.h"
#include "translatorTestSupport.h"

inline const std::string swlinkData = "ifaces/solidworks/tests/data";

// The child elements of the element with the name, in order.
inline std::vector<metaTreePtrT> childrenNamed(metaTreePtrT parent, const std::string& name) {
  std::vector<metaTreePtrT> found;
  for (metaTreePtrT child = metaops::firstChild(parent); child; child = metaops::nextSibling(child)) {
    if (keyOf(child) == name) found.push_back(child);
  }
  return found;
}

// The names of the element's children, in order.
inline std::vector<std::string> childKeys(metaTreePtrT parent) {
  std::vector<std::string> keys;
  for (metaTreePtrT child = metaops::firstChild(parent); child; child = metaops::nextSibling(child))
    keys.push_back(keyOf(child));
  return keys;
}

// The description's DATE, the build's stamp: it must have the compiler's form; it is then
// emptied, so the description can be compared with the expected one. Answers the stamp.
inline std::string maskStamp(metaTreePtrT description) {
  const metaTreePtrT date = metaops::firstChild(childNamed(childNamed(description, "INFO"), "DATE"));
  EXPECT_NE(date, nullptr);
  if (!date) return "";
  std::string stamp;
  EXPECT_EQ(store().getStringText(date, &stamp), 0u);
  EXPECT_TRUE(isCompilerStamp(stamp)) << stamp;
  EXPECT_EQ(store().setStringText(date, ""), 0u);
  return stamp;
}
