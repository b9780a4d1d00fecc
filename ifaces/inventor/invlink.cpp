#include "invlink.h"

#include "QuilMetaApi/dlliface/mDllInterface.h"
#include "inventor/invRelease.h"
#include "translator/translatorIoPairs.h"

namespace {

// The four io pairs, each input's DESC right after its NAME; the release year ends the names and
// descriptions the rows mark.
// clang-format off
constexpr translatorIoPairS ioPairs[] = {
    {"META3DV2", false, "ps3", 0, nullptr, "AdeskInventor_3D_", true, "Autodesk Inventor ", true, nullptr, nullptr, 1, false},
    {"META3DV2", false, nullptr, -1, nullptr, "AdeskInventor_3D_", true, "Autodesk Inventor ", true, "3DNATIVE", "exportinvtor.bmp", 1, false},
    {"NATINVENTORPART", true, "ipt", 0, "Inventor ", "METANATIVE", false, "NATIVE Checkin Format", false, nullptr, nullptr, 2, false, true},
    {"NATINVENTORASM", true, "iam", 0, "Inventor ", "METANATIVE", false, "NATIVE Checkin Format", false, nullptr, nullptr, 2, false, true},
};
// clang-format on

}  // namespace

PInvPlugin::PInvPlugin()
    : restartCounter(mzComStringC("%tavorin_user%/inviface.cfg"), mzComStringC("Batchhost"),
                     mzComStringC("RestartCounter"), 0) {}

PInvPlugin::~PInvPlugin() = default;

unsigned PInvPlugin::getCaps(metaTreePtrT& outptr) {
  const mDllInterfaceC description = mDllInterfaceC::create(0);
  // The compiler's build date and time; with SOURCE_DATE_EPOCH set, that moment's (reproducible
  // builds).
  setTranslatorInfo(description, "Inventor Translator", __DATE__ ":" __TIME__);
  const mIoPairsC pairs = description.getIoPairs();
  for (const translatorIoPairS& row : ioPairs) addTranslatorIoPair(pairs, row, invlink::releaseText());
  outptr = description.getThis();
  return 0;
}

unsigned PInvPlugin::testPrecondition(metaTreePtrT&, int& ok) {
  ok = 1;
  return 0;
}

unsigned PInvPlugin::convertMetaTree(const metaTreePtrT&, const mzComPtrT<mzITranslatorProgress>&) {
  return 1;
}
