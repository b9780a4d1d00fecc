// What the generator build tests share: the fixtures' folder and the records of test handlers.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "proe/ProE3dBuilder.h"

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

}  // namespace proegeomtest
