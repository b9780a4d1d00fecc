// The build's release year and 2007 flag, and the plug-in's description made from them.
#include "QuilMetaApi/dlliface/mDllInterface.h"
#include "solidworks/buildsw3dPattern.h"
#include "solidworks/natCheckout.h"
#include "solidworks/swReleaseYear.h"
#include "swlink.h"
#include "translator/translatorIoPairs.h"

#ifndef SWLINK_RELEASE_YEAR
#error "the deliverable defines SWLINK_RELEASE_YEAR"
#endif
#ifndef SWLINK_2007
#define SWLINK_2007 0
#endif

namespace swlink {

namespace {

// The deliverable's year, given to the model builders when the library is loaded.
[[maybe_unused]] const bool yearGiven = (swcom::setLinkReleaseYear(SWLINK_RELEASE_YEAR), true);
// The deliverable's 2007 flag, likewise.
[[maybe_unused]] const bool flagGiven = (swcom::setLinkIs2007(SWLINK_2007 != 0), true);
// The pattern builder's 2007 form follows the flag from the start.
const bool patternFormSet = (swMeta3dPatternC::set2007Form(SWLINK_2007 != 0), true);
// So does the native check-out's.
[[maybe_unused]] const bool checkoutFormSet = (swCheckoutC::set2007Form(SWLINK_2007 != 0), true);

constexpr const char* swDesc = "Solidworks ";

// The neutral 3D model to a SolidWorks document; a SolidWorks part or assembly to the native
// check-in.
// clang-format off
constexpr translatorIoPairS ioPairs[] = {
    {"META3DV2", false, nullptr, -1, nullptr, "Solidworks_3d_", true, swDesc, true, "3DNATIVE", "exportproewf.bmp", 1, false},
    {"NATSOLIDWORKSPART", true, "sldprt", 0, swDesc, "METANATIVE", false, swDesc, true, nullptr, nullptr, 2, false},
    {"NATSOLIDWORKSASM", true, "sldasm", 0, swDesc, "METANATIVE", false, swDesc, true, nullptr, nullptr, 2, false},
};
// clang-format on

}  // namespace

int32_t releaseYear() { return swcom::linkReleaseYear(); }

mzComStringC releaseYearText() { return mzComStringC::number(releaseYear(), 10); }

bool is2007Build() { return swcom::linkIs2007(); }

void setReleaseYear(int32_t year) { swcom::setLinkReleaseYear(year); }

void set2007Build(bool is2007) {
  swcom::setLinkIs2007(is2007);
  swMeta3dPatternC::set2007Form(is2007);
  swCheckoutC::set2007Form(is2007);
}

metaTreePtrT describePlugin(const char* dateStamp) {
  const mDllInterfaceC description = mDllInterfaceC::create(0);
  setTranslatorInfo(description, "Solidworks Translator", dateStamp);
  const mIoPairsC pairs = description.getIoPairs();
  const mzComStringC year = releaseYearText();
  for (const translatorIoPairS& row : ioPairs) addTranslatorIoPair(pairs, row, year);
  return description.getThis();
}

}  // namespace swlink
