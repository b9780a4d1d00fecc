// The transfer option pages of a job in the tests of the mesh export plug-ins: changes (an
// option's value, or a whole page removed) and the count of the pages of an id.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptionPage.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptions.h"

// The option of a page set to the value, or the page removed (no option).
struct jobOptionS {
  const char* page;
  const char* option;
  double value;
};

inline void changeJobOptions(metaTreePtrT job, const std::vector<jobOptionS>& changes) {
  const mDllIfaceExecuteIOC context(job, false);
  const mDllIfaceLocalOptionPagesC pages = context.getCustomData().getOptions().getTransferOptions();
  for (const jobOptionS& change : changes) {
    if (!change.option) {
      EXPECT_TRUE(pages.delPage(mzComStringC(change.page)));
      continue;
    }
    const mDllIfaceOptItemC item =
        pages.findPage(mzComStringC(change.page)).getOption(mzComStringC(change.option));
    EXPECT_TRUE(item.getThis()) << change.option;
    item.setValue(change.value);
  }
}

// The pages of the list with the id.
inline int pagesWithId(metaTreePtrT pages, const char* id) {
  const mDllIfaceOptionPageListBaseC list(pages, false);
  int found = 0;
  for (int32_t n = 0;; ++n) {
    bool more = false;
    const mDllIfaceOptionPageC page = list.getItem(n, more);
    if (!more) break;
    found += page.getId() == mzComStringC(id) ? 1 : 0;
  }
  return found;
}
