// What the SolidWorks link's tests share: the stand-in's fixture (platform/cad/solidworks/tests)
// and the first feature of a document that a test asks for.
#pragma once

#include <functional>
#include <string>

#include "solidWorksTest.h"
#include "solidworks/swtools.h"

namespace swlinktest {

// The document's first feature (by first and next) whose name and type name the test accepts,
// or empty.
inline swcom::swPtrC<ISwFeature> featureWhere(
    ISwModelDoc* doc,
    const std::function<bool(const std::u16string& name, const std::u16string& type)>& test) {
  ISwFeature* feature = nullptr;
  EXPECT_EQ(doc->FirstFeature(&feature), S_OK);
  while (feature) {
    BSTR name = nullptr, type = nullptr;
    EXPECT_EQ(feature->GetName(&name), S_OK);
    EXPECT_EQ(feature->GetTypeName(&type), S_OK);
    const bool found = test(swtest::text(name), swtest::text(type));
    SysFreeString(name);
    SysFreeString(type);
    if (found) break;
    ISwFeature* next = nullptr;
    EXPECT_EQ(feature->GetNextFeature(&next), S_OK);
    feature->Release();
    feature = next;
  }
  return swcom::swPtrC<ISwFeature>(feature);
}

}  // namespace swlinktest
