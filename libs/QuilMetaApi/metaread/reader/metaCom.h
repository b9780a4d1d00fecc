// metaComC: a handler of the tree reader, serving the elements of one name. A model builder
// derives one class per element name and implements execute; the reader it is added to owns it.
#pragma once

#include <string>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/IMetaTreeApi.h"

class metaReaderC;

class metaComC {
 public:
  explicit metaComC(const mzComStringC& name);
  virtual ~metaComC() = default;
  metaComC(const metaComC&) = delete;
  metaComC& operator=(const metaComC&) = delete;

  // The handler's work on one element: content is the element's first child (null for an empty
  // element), data the caller's pointer, passed on untouched. Nested elements are the handler's
  // business (reader.exeNode or reader.execute on them). Exceptions pass through the reader.
  virtual void execute(metaReaderC& reader, metaTreePtrT content, void* data) = 0;

  const mzComStringC& getName() const { return name_; }
  // The name in the store's form, which the reader compares element names with.
  const std::string& getStoreName() const { return storeName_; }

  // The node's first child: the content a handler receives for an element node.
  static metaTreePtrT getInputObject(metaTreePtrT node);

 private:
  mzComStringC name_;
  std::string storeName_;
};
