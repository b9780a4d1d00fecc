// A translator plug-in class that does nothing, for the tests and the test modules: its
// description is empty, it takes every job and every conversion succeeds; withDialog adds
// mzITranslatorDialogExt, whose updateOptionPages answers 0. livePlugins counts the objects alive
// (one count per module).
#pragma once

#include <atomic>

#include "QuilCore/loader/mzComBase.h"
#include "translator/mzITranslatorDialogExt.h"
#include "translator/mzITranslatorPluginV1.h"
#include "translator/translatorQuery.h"

inline std::atomic<int> livePlugins{0};

template <bool withDialog>
class testPluginT final : public mzComBaseC, public mzITranslatorPluginV1, public mzITranslatorDialogExt {
 public:
  testPluginT() { ++livePlugins; }
  ~testPluginT() override { --livePlugins; }
  unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    if constexpr (withDialog) {
      return translatorQueryInterface<testPluginT, mzITranslatorPluginV1, mzITranslatorDialogExt>(this, iid,
                                                                                                  out);
    } else {
      return translatorQueryInterface<testPluginT, mzITranslatorPluginV1>(this, iid, out);
    }
  }
  unsigned addRef() override { return mzComBaseC::addRef(); }
  unsigned release() override { return mzComBaseC::release(); }
  unsigned getCaps(metaTreePtrT& outptr) override {
    outptr = nullptr;
    return 0;
  }
  unsigned testPrecondition(metaTreePtrT&, int& ok) override {
    ok = 1;
    return 0;
  }
  unsigned convertMetaTree(const metaTreePtrT&, const mzComPtrT<mzITranslatorProgress>&) override {
    return 0;
  }
  unsigned updateOptionPages(const mzComStringC&, int, const mzComStringC&, int, metaTreePtrT,
                             const mzComPtrC&) override {
    return 0;
  }
};
