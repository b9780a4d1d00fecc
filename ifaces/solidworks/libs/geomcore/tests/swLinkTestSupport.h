// What the SolidWorks link's tests share: the stand-in's fixture (platform/cad/solidworks/tests)
// and the first feature of a document that a test asks for.
#pragma once

#include <functional>
#include <string>
#include <vector>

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

// The same over a journal file of the store's form that is already written (the simulated host's
// journal too).
inline void visitJournalFileArguments(
    const std::string& path, const std::string& member,
    const std::function<void(IMetaTreeApi& store, metaTreePtrT first)>& visit) {
  IMetaTreeApi& store = swtest::store();
  metaTreePtrT root = nullptr;
  EXPECT_EQ(store.readFile(path.c_str(), &root), 0u);
  metaTreePtrT entry = nullptr;
  for ((void)store.getFirstChild(root, &entry); entry; (void)store.getNextSibling(entry, &entry)) {
    bool named = false;
    metaTreePtrT field = nullptr;
    for ((void)store.getFirstChild(entry, &field); field; (void)store.getNextSibling(field, &field)) {
      std::string key, text;
      (void)store.getKeyText(field, &key);
      metaTreePtrT value = nullptr;
      (void)store.getFirstChild(field, &value);
      if (key == "MEMBER") named = store.getStringText(value, &text) == 0 && text == member;
      if (key == "ARGS" && named) visit(store, value);
    }
  }
  (void)store.releaseNode(root);
}

// Visits the first argument node (null for none) of each call of member in the journal, written
// to path, in call order; the store reads the nodes.
inline void visitJournalArguments(const std::string& path, const std::string& member,
                                  const std::function<void(IMetaTreeApi& store, metaTreePtrT first)>& visit) {
  EXPECT_EQ(swtest::swControl().writeJournal(path.c_str()), 0);
  visitJournalFileArguments(path, member, visit);
}

// The argument at index (from 0) of each call of member in the journal, written to path: a text
// (or an object's journal name) as it is, a number as its integer, a flag as BOOL(0) or BOOL(1).
inline std::vector<std::string> journalArguments(const std::string& path, const std::string& member,
                                                 int index) {
  std::vector<std::string> found;
  visitJournalArguments(path, member, [&found, index](IMetaTreeApi& store, metaTreePtrT value) {
    for (int k = 0; k < index && value; ++k) (void)store.getNextSibling(value, &value);
    double number = 0;
    std::string element, text;
    metaTreePtrT flag = nullptr;
    if (value && store.getKeyText(value, &element) == 0 && element == "BOOL" &&
        store.getFirstChild(value, &flag) == 0 && flag && store.getNumber(flag, &number) == 0)
      found.push_back("BOOL(" + std::to_string(static_cast<long>(number)) + ")");
    else if (value && element == "OBJECT" && store.getFirstChild(value, &flag) == 0 && flag &&
             store.getStringText(flag, &text) == 0)
      found.push_back(text);
    else if (value && store.getStringText(value, &text) == 0)
      found.push_back(text);
    else if (value && store.getNumber(value, &number) == 0)
      found.push_back(std::to_string(static_cast<long>(number)));
  });
  return found;
}

}  // namespace swlinktest
