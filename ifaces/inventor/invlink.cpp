#include "invlink.h"

#include "QuilMetaApi/dlliface/mDllBatchExportPage.h"
#include "QuilMetaApi/dlliface/mDllInterface.h"
#include "QuilMetaApi/dlliface/mFormatItem.h"
#include "QuilMetaApi/dlliface/mIoPair.h"
#include "inventor/invRelease.h"

namespace {

// One io pair of the description. Null texts and negative modes are fields that are not
// written. The release year is appended to the input's name when inYear is set, to the input's
// description whenever it is written, and to the output's name and description when outYear is
// set.
struct ioPairS {
  const char* inName;
  bool inYear;
  const char* inDesc;
  const char* inExtension;
  int32_t inMode;
  const char* outName;
  const char* outDesc;
  bool outYear;
  const char* group;
  const char* toolbarBmp;
  int32_t outMode;
};

// clang-format off
constexpr ioPairS ioPairs[] = {
    {"META3DV2", false, nullptr, "ps3", 0, "AdeskInventor_3D_", "Autodesk Inventor ", true, nullptr, nullptr, 1},
    {"META3DV2", false, nullptr, nullptr, -1, "AdeskInventor_3D_", "Autodesk Inventor ", true, "3DNATIVE", "exportinvtor.bmp", 1},
    {"NATINVENTORPART", true, "Inventor ", "ipt", 0, "METANATIVE", "NATIVE Checkin Format", false, nullptr, nullptr, 2},
    {"NATINVENTORASM", true, "Inventor ", "iam", 0, "METANATIVE", "NATIVE Checkin Format", false, nullptr, nullptr, 2},
};
// clang-format on

mzComStringC withYear(const char* text, bool year) {
  return year ? mzComStringC(text) + invlink::releaseText() : mzComStringC(text);
}

void fillPair(const mIoPairC& pair, const ioPairS& row) {
  const mInFormatItemC input = pair.getInParam();
  input.setName(withYear(row.inName, row.inYear));
  if (row.inDesc) input.setDesc(withYear(row.inDesc, true));
  if (row.inExtension) input.setFileExtension(row.inExtension);
  if (row.inMode >= 0) input.setInputMode(row.inMode);
  const mOutFormatItemC output = pair.getOutParams().addItem();
  output.setName(withYear(row.outName, row.outYear));
  output.setDesc(withYear(row.outDesc, row.outYear));
  if (row.group) output.setGroup(row.group);
  if (row.toolbarBmp) output.setToolbarBmp(row.toolbarBmp);
  output.setOutputMode(row.outMode);
  mDllBatchExportPageC::addToOptions(output);
}

}  // namespace

PInvPlugin::PInvPlugin()
    : restartCounter(mzComStringC("%tavorin_user%/inviface.cfg"), mzComStringC("Batchhost"),
                     mzComStringC("RestartCounter"), 0) {}

PInvPlugin::~PInvPlugin() = default;

unsigned PInvPlugin::getCaps(metaTreePtrT& outptr) {
  const mDllInterfaceC description = mDllInterfaceC::create(0);
  const mDllIfaceInfoC info = description.getInfo();
  info.setName("Inventor Translator");
  info.setVersion("1.0");
  info.setDesc("Inventor Translator");
  // The compiler's build date and time; with SOURCE_DATE_EPOCH set, that moment's (reproducible
  // builds).
  info.setDate(__DATE__ ":" __TIME__);
  const mIoPairsC pairs = description.getIoPairs();
  for (const ioPairS& row : ioPairs) fillPair(pairs.addItem(), row);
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
