/*
 * Registers the link's plug-in while the library loads, describes its format pairs to the host and
 * routes conversion jobs to the methods that run them. One version text, set in the constructor,
 * ties these together: getCaps passes it on with the table rows, and the jobs compare format names
 * against it. convertMetaTree loads the CAD environment before its first dispatch and remembers
 * that in the plug-in object, so later jobs skip the load.
 */
#include "selink.h"

#include "QuilCadComm/environment.h"
#include "QuilCadComm/userMessages.h"
#include "QuilCadWin/messageFilter.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/dlliface/mDllInterface.h"
#include "QuilMetaApi/dlliface/mIoPair.h"
#include "myAppProxy.h"
#include "quilcore/mzIResourceRegistry.h"
#include "solidedge/seLink.h"
#include "solidedge/seThread.h"
#include "translator/mzComAutoResource.h"
#include "translator/mzComAutoTranslator.h"
#include "translator/translatorIoPairs.h"
#include "translator/translatorPluginStart.h"
#include "translator/translatorQuery.h"

// The module's catalogs, compiled from selink103_*.ts by the build.
extern const mzComResourceTableS selink103Resources;

namespace {

// Objects of one unit are constructed in the order of their definition, so the catalogs and the
// translation domain are in place before selinkStarted starts the plug-in; keep them above it.
mzComAutoResource autoResource(&selink103Resources);
mzComAutoTranslator autoTranslator(PSEPlugin::moduleName);

constexpr const char* seDesc = "SolidEdge ";
constexpr const char* bmp = "exportse.bmp";

// clang-format off
constexpr translatorIoPairS ioPairs[] = {
    {"META3DV2", false, "ps3", 0, nullptr, "SolidEdge_3d_", true, seDesc, true, nullptr, nullptr, 1, false},
    {"META3DV2", false, nullptr, -1, nullptr, "SolidEdge_3d_", true, seDesc, true, "3DNATIVE", bmp, 1, false},
    {"META3DV2", false, nullptr, -1, nullptr, "Parasolid_ascii_", true, "Parasolid ascii", false, "", bmp, 1, false},
    {"META3DV2", false, nullptr, -1, nullptr, "Parasolid_bin_", true, "Parasolid binary SE", false, "", bmp, 1, true},
    {"META3DV2", false, nullptr, -1, nullptr, "jt_", true, "jt SE", false, "", bmp, 1, true},
    {"NATSOLIDEDGEPART_JT", true, "jt", 0, seDesc, "METANATIVE", false, seDesc, true, nullptr, nullptr, 2, false},
    {"NATSOLIDEDGEPART_XT", true, "x_t", 0, seDesc, "METANATIVE", false, seDesc, true, nullptr, nullptr, 2, false},
    {"NATSOLIDEDGEPART_XB", true, "x_b", 0, seDesc, "METANATIVE", false, seDesc, true, nullptr, nullptr, 2, false},
    {"NATSOLIDEDGEPART", true, "par", 0, seDesc, "METANATIVE", false, seDesc, true, nullptr, nullptr, 2, false},
    {"NATSOLIDEDGEASM", true, "asm", 0, seDesc, "METANATIVE", false, seDesc, true, nullptr, nullptr, 2, false},
    {"NATSOLIDEDGEPSM", true, "psm", 0, seDesc, "METANATIVE", false, seDesc, true, nullptr, nullptr, 2, false},
    {"META2DV2", false, "ps2", 0, nullptr, "SolidEdge_2d_", true, seDesc, true, nullptr, nullptr, 1, false},
    {"META2DV2", false, nullptr, -1, nullptr, "SolidEdge_2d_", true, seDesc, true, "2DNATIVE", bmp, 1, false},
};
// clang-format on

}  // namespace

// The library's start, after its other registration objects.
extern const int selinkStarted;
// The extern declaration gives this const external linkage; without it the name would be local to
// this unit.
const int selinkStarted = translatorPluginStart<PSEPlugin>("PSEPlugin");

PSEPlugin::PSEPlugin()
    : environmentLoaded(0),
      restartCounter(mzComStringC("%tavorin_user%/seiface.cfg"), mzComStringC("Batchhost"),
                     mzComStringC("RestartCounter"), 0) {
  const mzComTraceScopeC scope("PSEPlugin CTOR");
  // Gives "ST3". fromPs3 removes this text from NAME to get the format key, so
  // "Parasolid_ascii_ST3" becomes "Parasolid_ascii_"; another number here changes the names the
  // jobs recognise.
  version = mzComStringC("ST") + mzComStringC::number(3, 10);
  mzLogMessage(mzComStringC("Version=") + version);
}

PSEPlugin::~PSEPlugin() = default;

unsigned PSEPlugin::getCaps(metaTreePtrT& outptr) {
  const mDllInterfaceC description = mDllInterfaceC::create(0);
  // The compiler's build date and time; with SOURCE_DATE_EPOCH set, that moment's (reproducible
  // builds).
  setTranslatorInfo(description, "SolidEdge Translator", __DATE__ ":" __TIME__);
  const mIoPairsC pairs = description.getIoPairs();
  for (const translatorIoPairS& row : ioPairs) addTranslatorIoPair(pairs, row, version);
  outptr = description.getThis();
  return 0;
}

unsigned PSEPlugin::testPrecondition(metaTreePtrT&, int& ok) {
  // Nothing is rejected at this stage, so an unsupported job fails only in convertMetaTree.
  ok = 1;
  return 0;
}

unsigned PSEPlugin::convertMetaTree(const metaTreePtrT& opts, const mzComPtrT<mzITranslatorProgress>&) {
  return selink::traced("convertMetaTree(opts,callback)", [&]() -> unsigned {
    // Declared outside the try block so that the handler below can still write the response text.
    const mDllIfaceExecuteIOC options(opts, false);
    mzLogMessage("");
    try {
      if (!environmentLoaded) {
        mzComPtrC proxy;
        {
          auto* made = new myAppProxy(nullptr);
          proxy = mzComPtrC(made->getControllingObject());
        }
        // The flag is assigned only after the load returns, so an exception leaves it at 0, just
        // as a failed load does.
        environmentLoaded =
            QuilCadComm::loadEnvironment(proxy, "seiface", QuilCadComm::formatVersionString(9, 0, 3, 102381))
                ? 1
                : 0;
        if (!environmentLoaded) {
          options.setResponseText(QuilCadComm::translateModuleText("Cad Umgebung defekt!"));
          return 1;
        }
      }
      (void)selink::initComForThread();
      // A named local, because it must live until the job method called in the return statements
      // below has finished.
      const QuilCadWin::IMessageFilterImpl filter;
      mzLogMessage("");
      // The target is tested before the source: "NATSOLIDEDGEASMST3" to "METANATIVE" ends here,
      // while "META3DV2" to "jt_ST3" falls through to fromPs3.
      if (options.getName() == mzComStringC("METANATIVE")) return toMetaNative(options);
      const mzComStringC inName = options.getInName();
      if (inName == mzComStringC("META3DV2")) return fromPs3(options);
      if (inName == mzComStringC("META2DV2")) return fromPs2(options);
      return 1;
    } catch (...) {
      options.setResponseText(QuilCadComm::translateModuleText("Beim Erzeugen ist ein Fehler aufgetreten."));
      return 1;
    }
  });
}
