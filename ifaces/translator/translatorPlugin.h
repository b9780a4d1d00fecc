// The skeleton of a translator plug-in class: Self implements the interfaces I...
// (mzITranslatorPluginV1, and mzITranslatorDialogExt for a plug-in with option pages) on the one
// count of mzComBaseC, and its queryInterface answers each of I... (translatorQueryInterface).
// Self declares only the members of I... and its own:
//   class TSNPlugin final : public translatorPluginT<TSNPlugin, mzITranslatorPluginV1> {
//    public:
//     static constexpr const char* className = "TSNPlugin";
//     ...getCaps, testPrecondition, convertMetaTree...
//   };
#pragma once

#include "QuilCore/loader/mzComImpl.h"
#include "translator/translatorQuery.h"

template <class Self, class... I>
class translatorPluginT : public mzComImplT<I...> {
 public:
  [[nodiscard]] unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    return translatorQueryInterface<Self, I...>(static_cast<Self*>(this), iid, out);
  }
};
