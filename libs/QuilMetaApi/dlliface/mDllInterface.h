// The root of a plug-in description, "DLLIFACE", and its plug-in information "INFO". A plug-in's
// getCaps makes the root with create(0) and hands the node on; the description lists one io pair
// per input format (mIoPair.h).
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/dlliface/mBaseDll.h"
#include "QuilMetaApi/dlliface/mIoPair.h"
#include "QuilMetaApi/metaView.h"

// "NAME", "VERSION", "DESC", "DATE" (build date and time joined by a colon), one string each.
class mDllIfaceInfoC : public metaViewT<mDllIfaceInfoC, mBaseDllC> {
 public:
  static constexpr const char* classKey = "INFO";
  using metaViewT::metaViewT;

  void setName(const mzComStringC& name) const;
  void setVersion(const mzComStringC& version) const;
  void setDesc(const mzComStringC& desc) const;
  void setDate(const mzComStringC& date) const;
};

class mDllInterfaceC : public metaViewT<mDllInterfaceC, mBaseDllC> {
 public:
  static constexpr const char* classKey = "DLLIFACE";
  using metaViewT::metaViewT;

  // A new detached root element; with owns 0 the caller passes the node on (or releases it).
  static mDllInterfaceC create(int32_t owns);

  // "INFO" and "IOPAIRS", each appended when missing; the views borrow.
  mDllIfaceInfoC getInfo() const;
  mIoPairsC getIoPairs() const;
  // Writes "NAME", "VERSION", "DESC", "DATE" of "INFO" in this order; answers "INFO".
  mDllIfaceInfoC setInfo(mzComStringC name, mzComStringC version, mzComStringC desc, mzComStringC date) const;

  // A new "IOPAIR" at the end of "IOPAIRS" whose "INFMT" holds "NAME", "INMODE" (2 neutral model,
  // 0 file, 3 host-native), "GROUP", "FILEEXT", "TOOLBARBMP", "DESC", in this order. Its
  // "OUTFMTS" comes with the first output added.
  mIoPairC addMetaInput(mzComStringC name, mzComStringC group, mzComStringC fileExtension,
                        mzComStringC toolbarBmp, mzComStringC desc) const;
  mIoPairC addFileInput(mzComStringC name, mzComStringC group, mzComStringC fileExtension,
                        mzComStringC toolbarBmp, mzComStringC desc) const;
  mIoPairC addNativeInput(mzComStringC name, mzComStringC group, mzComStringC fileExtension,
                          mzComStringC toolbarBmp, mzComStringC desc) const;

 private:
  mIoPairC addInput(int32_t mode, const mzComStringC& name, const mzComStringC& group,
                    const mzComStringC& fileExtension, const mzComStringC& toolbarBmp,
                    const mzComStringC& desc) const;
};
