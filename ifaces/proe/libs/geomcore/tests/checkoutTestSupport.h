// Helpers of the native check-out's tests: the calls of the stand-in's journal and the call-backs
// the simulated host ran.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuilMetaApi/metaStoreOps.h"
#include "cad/proe/proeControl.h"
#include "checkinTestSupport.h"
#include "zentrova/tests/hostTestSupport.h"

namespace checkouttest {

// The stand-in's journal lines of a function, the journal written to path first.
inline std::vector<std::string> journalOf(const std::string& path, const std::string& function) {
  EXPECT_EQ(quilProeControl()->writeJournal(path.c_str()), 0);
  std::string text = checkintest::fileText(path);
  checkintest::replaceAll(text, "\\\"", "'");
  std::vector<std::string> lines;
  for (size_t at = text.find("\"" + function + "("); at != std::string::npos;
       at = text.find("\"" + function + "(", at + 1))
    lines.push_back(text.substr(at + 1, text.find('"', at + 1) - at - 1));
  return lines;
}

// The names of the call-backs the host ran, in order.
inline std::vector<std::string> callbacks(zentrovaHostC& host) {
  const metaObjectC journal(host.simulation()->journalTree(), true);
  std::vector<std::string> names;
  for (metaTreePtrT call = metaops::firstChild(journal.getThis()); call; call = metaops::nextSibling(call)) {
    const metaObjectC view(call, false);
    std::string member, first;
    (void)metaops::stringTextInto(metaops::firstChild(view.findAttr(mzComStringC("MEMBER"))), member);
    (void)metaops::stringTextInto(metaops::firstChild(view.findAttr(mzComStringC("ARGS"))), first);
    if (member == "ExecuteCallback") names.push_back(first);
  }
  return names;
}

}  // namespace checkouttest
