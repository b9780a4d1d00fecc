#include "hostMemberTables.h"

namespace {

constexpr uint32_t method = 1;
constexpr uint32_t kept = 2 | 4;
constexpr uint32_t read = 2;

// The remote CAD connection: its properties are written and read back by the link; "CheckFormat"
// is called without arguments and with the format's name and version.
constexpr hostMemberRowS remoteConnection[] = {
    {"CadName", kept, 0},
    {"CadDesc", kept, 0},
    {"insertHandler", kept, 0},
    {"cancelHandler", kept, 0},
    {"Owner", kept, 0},
    {"OutFormat", kept, 0},
    {"OutVersion", kept, 0},
    {"Options", kept, 0},
    {"Register", method, 1},
    {"Remove", method, 0},
    {"ServerCount", method, 0},
    {"CheckFormat", method, 0, 2},
    {"ActivateServerApplications", method, 1},
    {"GetServerApplications", method, 0},
};

constexpr hostMemberRowS exchangeService[] = {
    {"ExecuteCallback", method, 2},           // call-back name, dictionary
    {"NativeCheckin", method, 1},             // neutral description file
    {"postProcessNativeCheckin", method, 2},  // host object of the node, CAD interface identifier
    {"ExportFileFromZentrova", method, 3},    // format, version, output target
    {"startShapeSeek", method, 2},            // file, start-up folder
    {"GetServerApplicationWrapper", method, 1},
};

constexpr hostMemberRowS creationOptionService[] = {
    {"SetupObjectWithConfigName", method, 2},  // host object, configuration name
    {"SetupObject", method, 1},
};

constexpr hostMemberRowS menuService[] = {
    {"TranslateResourceText", method, 1},
    {"GetMenu", method, 0},
};

constexpr hostMemberRowS menuCallback[] = {{"CallbackStartAssistant", method, 1}};

// "ShowMessageBox" takes the title, the message, the buttons and the kind.
constexpr hostMemberRowS communicationService[] = {
    {"ShowHelp", method, 1},       {"ShowAbout", method, 0},        {"ShowMessageBox", method, 4},
    {"openFileDialog", method, 3}, {"GetWorkingDialog", method, 0}, {"EvalVBSExpression", method, 1},
};

// The catalog application: its main window and active document are read, the rest called.
constexpr hostMemberRowS catalogApplication[] = {
    {"MainWindow", read, 0},
    {"ActiveDocument", read, 0},
    {"OpenProjectFileByMident", method, 1},  // the part identification
    {"ExportFile", method, 3},
    {"activateApplication", method, 0},
    {"ViewPartCompare", read, 0},  // the part comparison; a script answers it
};

// The automation proxy: hands out the running application.
constexpr hostMemberRowS comProxy[] = {{"zentrova.application", read, 0}};

// The placement assistant: what the placement manager calls on it, and "DialogSession", the
// user's session of the dialog (hostPlacement.h), which host-script rules call.
constexpr hostMemberRowS placementAssistant[] = {
    {"RegisterStrategy", method, 1},
    {"UnregisterStrategy", method, 1},
    {"GetCountStrategies", method, 0},
    {"GetStrategy", method, 1},
    {"GetCountPlacements", method, 0},
    {"GetPlacement", method, 1},
    {"IsPlacementSupported", method, 1},
    {"AddPlacement", method, 1},
    {"ClearPlacements", method, 0},
    {"CreatePlacementParameter", method, 3},             // name, type, value
    {"CreatePlacement", method, 3},                      // name, display name, type
    {"CreatePlacementWithMIdent", method, 4},            // ..., part identification
    {"CreatePlacementWithPreview", method, 4},           // ..., preview path
    {"CreatePlacementWithPreviewAndMIdent", method, 5},  // ..., preview path, part identification
    {"LockUI", method, 0},
    {"UnlockUI", method, 0},
    {"SetAllowAutoRepeat", method, 1},
    {"GetAllowAutoRepeat", method, 0},
    {"OnPlacementFinished", method, 1},
    {"SetServer", method, 1},
    {"Run", method, 1},  // the document's name
    {"EndRun", method, 0},
    {"DialogSession", method, 0},
};

struct tableS {
  std::string_view name;
  std::span<const hostMemberRowS> members;
};

constexpr tableS tables[] = {
    {"zkttools.remotecadconn", remoteConnection},
    {"iface.xchgservice", exchangeService},
    {"iface.metaoptionservice", creationOptionService},
    {"iface.menuservice", menuService},
    {"iface.menuservice.callback", menuCallback},
    {"iface.commservice", communicationService},
    {"Zentrova.application", catalogApplication},
    {"iface.assistant.placeManager", placementAssistant},
    {"quilcomproxy.quilcomproxy", comProxy},
};

}  // namespace

std::span<const hostMemberRowS> hostDefaultMembers(std::string_view name) {
  for (const tableS& table : tables) {
    if (table.name == name) return table.members;
  }
  return {};
}
