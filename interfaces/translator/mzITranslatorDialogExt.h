// The optional second interface of a translator plug-in that adapts the option pages of an io
// pair before the host shows them.
#pragma once

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzIUnknown.h"
#include "QuilMetaApi/IMetaTreeApi.h"

class mzComStringC;

class mzITranslatorDialogExt : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzITranslatorDialogExt"};
    return id;
  }

  // Slot 3: the input and output format names and modes of the pair, pages the node of the pair's
  // option-page list (changed in place), manager the host's page manager (may be empty). 0.
  [[nodiscard]] virtual unsigned updateOptionPages(const mzComStringC& infmt, int inmode,
                                                   const mzComStringC& outfmt, int outmode,
                                                   metaTreePtrT pages, const mzComPtrC& manager) = 0;

 protected:
  ~mzITranslatorDialogExt() = default;
};
