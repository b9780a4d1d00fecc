// What the generator build tests share: the fixtures' folder and the records of test handlers.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "proe/ProE3dBuilder.h"
#include "proe/ProEPartData.h"

namespace proegeomtest {

inline const std::string dataFolder = "ifaces/proe/libs/geomcore/tests/data";

// What the handlers of a test saw: RECORDS( SEEN( ELEMENT CONTENT DATA USERDATA ) ... ), one entry
// per executed node with a copy of its content; DATA and USERDATA are 1 when the handler got the
// expected data and user data, 0 for null, -1 for anything else.
struct recordsS {
  metaObjectC tree;
  const void* data = nullptr;
  const void* userData = nullptr;

  void reset(const void* expectedData, const void* expectedUserData) {
    tree = metaObjectC::create(mzComStringC("RECORDS"), true);
    data = expectedData;
    userData = expectedUserData;
  }
  static int32_t mark(const void* seen, const void* expected) {
    return seen == expected ? 1 : seen == nullptr ? 0 : -1;
  }
  void add(const mzComStringC& element, const metaReaderC& reader, metaTreePtrT content,
           const void* seenData) {
    const metaObjectC seen(tree.addAttr(mzComStringC("SEEN")), false);
    metaObjStrC(seen.addAttr(mzComStringC("ELEMENT")), false).set(element);
    if (content) seen.addAttr(mzComStringC("CONTENT"), content, 1);
    metaObjIntC(seen.addAttr(mzComStringC("DATA")), false).set(mark(seenData, data));
    metaObjIntC(seen.addAttr(mzComStringC("USERDATA")), false).set(mark(reader.getUserData(), userData));
  }
};

inline recordsS& records() {
  static recordsS r;
  return r;
}

// Records its node, then does what the test asks of it.
template <const char* Name>
class recorderT : public ProE3dBuilderC {
 public:
  recorderT() : ProE3dBuilderC(mzComStringC(Name)) {}
  void execute(metaReaderC& reader, metaTreePtrT node, void* data) override {
    records().add(getName(), reader, node, data);
  }
};

template <class Handler>
metaComC* make() {
  return new Handler();
}

// The whole text of a file ("" when it cannot be read).
inline std::string textOf(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// Every from in the text replaced by to, left to right (a replacement is not searched again).
inline void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The first node of the child element (IN, ...) of the case element of the name in the fixture
// file at path, "$ROOT/" in its text standing for root; holder keeps the cases' tree. Null (and a
// failure) when there is no such case or child.
inline metaTreePtrT caseChild(metaObjectC& holder, const std::string& path, const std::string& root,
                              const char* name, const char* child = "IN") {
  std::string text = textOf(path);
  replaceAll(text, "$ROOT/", root);
  holder = metaObjectC::createFromString(mzComStringC(("CASES( " + text + " )").c_str()), true, 0);
  const metaTreePtrT found = holder.isValidObj() ? holder.findAttr(mzComStringC(name)) : nullptr;
  const metaTreePtrT in = found ? metaObjectC(found, false).findAttr(mzComStringC(child)) : nullptr;
  EXPECT_NE(in, nullptr) << name;
  return in ? metaops::firstChild(in) : nullptr;
}

// The build's messages as texts, in order.
inline std::vector<std::string> messageTexts(const ProEGlobalDataC& global) {
  std::vector<std::string> out;
  for (uint32_t k = 0; k < global.messages.count(); ++k) out.push_back(metaops::utf8(global.messages[k]));
  return out;
}

// The feature's type, -1 when it cannot be read (a deleted feature).
inline int featureTypeOf(const ProFeature& feature) {
  ProFeattype type = -1;
  return ProFeatureTypeGet(&feature, &type) == PRO_TK_NO_ERROR ? type : -1;
}

// REGISTRY( ENTRY( NODE FEATURE( ID TYPE ) CHILDREN( FEATURE ... ) ) ... ) under parent: the part
// data's built features in order, NODE the neutral feature's NAME ("-" without one).
inline void putRegistry(const metaObjectC& parent, const ProEPartDataC& data) {
  const auto putFeature = [](const metaObjectC& to, const ProFeature& feature) {
    const metaObjectC entry(to.addAttr(mzComStringC("FEATURE")), false);
    metaObjIntC(entry.addAttr(mzComStringC("ID")), false).set(feature.id);
    metaObjIntC(entry.addAttr(mzComStringC("TYPE")), false).set(featureTypeOf(feature));
  };
  const metaObjectC registry(parent.addAttr(mzComStringC("REGISTRY")), false);
  for (uint32_t k = 0; k < data.features.count(); ++k) {
    const ProEBuiltFeatureC& built = data.features[k];
    const metaObjectC entry(registry.addAttr(mzComStringC("ENTRY")), false);
    metaObjStrC(entry.addAttr(mzComStringC("NODE")), false)
        .set(built.feature.metaFeature.isValidObj()
                 ? built.feature.metaFeature.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF)
                 : mzComStringC("-"));
    putFeature(entry, built.feature.proFeature);
    const metaObjectC children(entry.addAttr(mzComStringC("CHILDREN")), false);
    for (uint32_t c = 0; c < built.childFeatureIdList.count(); ++c)
      putFeature(children, built.childFeatureIdList[c].proFeature);
  }
}

}  // namespace proegeomtest
