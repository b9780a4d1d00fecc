// Io pairs of a plug-in description: one input format ("INFMT") and the output formats the
// plug-in makes from it ("OUTFMTS"), in the container "IOPAIRS". The add functions append a
// complete output record in one call; adding a format name twice gives two records.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/dlliface/mBaseDll.h"
#include "QuilMetaApi/dlliface/mFormatItem.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaView.h"

class mIoPairC : public metaViewT<mIoPairC, mBaseDllC> {
 public:
  static constexpr const char* classKey = "IOPAIR";
  using metaViewT::metaViewT;

  // "INFMT" and "OUTFMTS", each appended when missing; the views borrow.
  mInFormatItemC getInParam() const;
  mOutFormatItemsC getOutParams() const;

  // A new "OUTFMT" at the end of "OUTFMTS" with "NAME", "GROUP", "FILEEXT", "TOOLBARBMP", "DESC"
  // and "OUTMODE" (0 file, 1 CAD, 2 neutral model, 3 host-native), in this order.
  mOutFormatItemC addFileOutput(mzComStringC name, mzComStringC group, mzComStringC fileExtension,
                                mzComStringC toolbarBmp, mzComStringC desc) const;
  mOutFormatItemC addCadOutput(mzComStringC name, mzComStringC group, mzComStringC fileExtension,
                               mzComStringC toolbarBmp, mzComStringC desc) const;
  mOutFormatItemC addMetaOutput(mzComStringC name, mzComStringC group, mzComStringC fileExtension,
                                mzComStringC toolbarBmp, mzComStringC desc) const;
  mOutFormatItemC addNativeOutput(mzComStringC name, mzComStringC group, mzComStringC fileExtension,
                                  mzComStringC toolbarBmp, mzComStringC desc) const;

 private:
  mOutFormatItemC addOutput(int32_t mode, const mzComStringC& name, const mzComStringC& group,
                            const mzComStringC& fileExtension, const mzComStringC& toolbarBmp,
                            const mzComStringC& desc) const;
};

class mIoPairsC : public metaViewT<mIoPairsC, metaObjKeyContainerTemplateC<mIoPairC>, mBaseDllC> {
 public:
  static constexpr const char* classKey = "IOPAIRS";
  using metaViewT::metaViewT;
  mIoPairsC() = default;
  mIoPairsC(metaTreePtrT node, int32_t owns) : metaViewT(node, owns != 0) {}
  mIoPairsC(const mIoPairsC& other) : mIoPairsC(other, -1) {}
  mIoPairsC& operator=(const mIoPairsC& other) {
    assign(other);
    return *this;
  }
};
