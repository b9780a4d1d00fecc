// Helpers of the tests that run the host program on a tree of their own or read its journals: a
// copy of the build's installation tree for one module, and a host journal cut down to what a
// test compares.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "QuilMetaApi/tests/metaTestSupport.h"

// Lays out tree/bin/x86/64 as a copy of the installation's for the module (its .so): the outside
// libraries and the module copied, the tree store linked, not copied (a host in the test's process
// then shares one store with the test, whose nodes it is handed).
inline void layOutHostTree(const std::filesystem::path& tree, const std::string& module) {
  namespace fs = std::filesystem;
  const fs::path bin = tree / "bin/x86/64";
  fs::create_directories(bin);
  const fs::path built(QUIL_INST_DIR "/bin/x86/64");
  fs::create_symlink(built / "QuilMetaApi.so", bin / "QuilMetaApi.so");
  for (const std::string& library :
       std::vector<std::string>{"QuilCore.so", "quilwin32sys.so", module + ".so"})
    fs::copy_file(built / library, bin / library);
}

// The host's journal with each call cut to its object and member; a call-back keeps its result,
// and a call for which keepsArguments answers true (given the object's name) its arguments.
inline metaObjectC cutJournal(
    metaTreePtrT journal, const std::function<bool(const std::string&)>& keepsArguments =
                              [](const std::string&) { return false; }) {
  const metaObjectC cut = metaObjectC::create(mzComStringC("JOURNAL"), true);
  for (metaTreePtrT call = metaops::firstChild(journal); call; call = metaops::nextSibling(call)) {
    // Owned by the cut journal once appended.
    const metaObjectC entry = metaObjectC::create(mzComStringC(keyOf(call).c_str()), false);
    std::vector<const char*> kept = {"OBJECT", "MEMBER"};
    const std::vector<std::string> object = textsOf(childNamed(call, "OBJECT"));
    if (object.size() == 1 && keepsArguments(object[0])) kept.push_back("ARGS");
    if (keyOf(call) == "CALLBACK") kept.push_back("RESULT");
    for (const char* key : kept) {
      metaTreePtrT copy = nullptr;
      EXPECT_EQ(store().copyNode(childNamed(call, key), &copy), 0u) << key << " of " << canon(call);
      EXPECT_EQ(store().appendChild(copy, entry.getThis()), 0u);
    }
    EXPECT_EQ(store().appendChild(entry.getThis(), cut.getThis()), 0u);
  }
  return cut;
}

// The calls of the journal to the member, each as the texts of its ARGS, in order.
inline std::vector<std::vector<std::string>> callsOf(metaTreePtrT journal, const std::string& member) {
  std::vector<std::vector<std::string>> calls;
  for (metaTreePtrT call = metaops::firstChild(journal); call; call = metaops::nextSibling(call))
    if (textsOf(childNamed(call, "MEMBER")) == std::vector<std::string>{member})
      calls.push_back(textsOf(childNamed(call, "ARGS")));
  return calls;
}

// The text with every occurrence of what replaced by by.
inline std::string replaced(std::string text, const std::string& what, const std::string& by) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
    text.replace(at, what.size(), by);
  return text;
}

// The names of the files in the folder, sorted.
inline std::vector<std::string> filesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
