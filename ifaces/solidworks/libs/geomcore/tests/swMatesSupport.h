// What the mates tests share: the stand-in's journal cut to the calls of some members, written
// and compared with an expected file of data/ (written from the run first with
// QUIL_RECORD_EXPECTED set; read it over by hand).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "standinTestStore.h"
#include "swLinkDocs.h"

namespace swlinktest {

// The calls of the members in kept, and with classes given only those on objects of those classes.
inline ::testing::AssertionResult journalCutAs(const std::string& written, const std::set<std::string>& kept,
                                               const std::string& expected,
                                               const std::set<std::string>& classes = {}) {
  const std::string whole = written + ".whole";
  if (swtest::swControl().writeJournal(whole.c_str()) != 0)
    return ::testing::AssertionFailure() << "journal not written";
  IMetaTreeApi& store = swtest::store();
  metaTreePtrT root = nullptr;
  if (store.readFile(whole.c_str(), &root) != 0) return ::testing::AssertionFailure() << "journal not read";
  metaTreePtrT entry = nullptr;
  (void)store.getFirstChild(root, &entry);
  while (entry) {
    metaTreePtrT next = nullptr;
    (void)store.getNextSibling(entry, &next);
    bool keep = false, ofClass = classes.empty();
    metaTreePtrT field = nullptr;
    for ((void)store.getFirstChild(entry, &field); field; (void)store.getNextSibling(field, &field)) {
      std::string key, text;
      (void)store.getKeyText(field, &key);
      metaTreePtrT value = nullptr;
      (void)store.getFirstChild(field, &value);
      if (key == "MEMBER" && store.getStringText(value, &text) == 0) keep = kept.count(text) > 0;
      if (key == "CLASS" && store.getStringText(value, &text) == 0)
        ofClass = ofClass || classes.count(text) > 0;
    }
    if (!keep || !ofClass) {
      metaTreePtrT detached = nullptr;
      (void)store.unlinkNode(entry, &detached);
      (void)store.releaseNode(detached);
    }
    entry = next;
  }
  int32_t whole_ = 0;
  const bool saved = store.writeFile(root, written.c_str(), 1, 1, &whole_) == 0 && whole_ == 1;
  (void)store.releaseNode(root);
  if (!saved) return ::testing::AssertionFailure() << "cut journal not written";
  if (std::getenv("QUIL_RECORD_EXPECTED"))
    std::filesystem::copy_file(written, dataFolder + expected,
                               std::filesystem::copy_options::overwrite_existing);
  return cadtest::sameTreeAsFile(written, dataFolder + expected);
}

}  // namespace swlinktest
