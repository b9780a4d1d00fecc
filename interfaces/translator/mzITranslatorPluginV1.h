// The interface every translator plug-in object implements. The host's format manager asks it for
// the description of the formats it converts (getCaps), whether it takes a job
// (testPrecondition), and hands it one conversion at a time (convertMetaTree). Each returns 0 for
// success.
#pragma once

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzIUnknown.h"
#include "QuilMetaApi/IMetaTreeApi.h"
#include "translator/mzITranslatorProgress.h"

class mzITranslatorPluginV1 : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzITranslatorPluginV1"};
    return id;
  }

  // Slot 3: builds a new description tree (a plug-in description, "INTERFACE") and hands its root
  // to the caller in outptr, who releases it through the tree store.
  [[nodiscard]] virtual unsigned getCaps(metaTreePtrT& outptr) = 0;
  // Slot 4: ok 1 when the plug-in can take the job described by inout (the execution context),
  // else 0.
  [[nodiscard]] virtual unsigned testPrecondition(metaTreePtrT& inout, int& ok) = 0;
  // Slot 5: runs one conversion of the execution context opts (the caller's tree), reporting to
  // callback (may be empty). Nonzero means failure, with the reason in the context's "RESTEXT".
  [[nodiscard]] virtual unsigned convertMetaTree(const metaTreePtrT& opts,
                                                 const mzComPtrT<mzITranslatorProgress>& callback) = 0;

 protected:
  ~mzITranslatorPluginV1() = default;
};
