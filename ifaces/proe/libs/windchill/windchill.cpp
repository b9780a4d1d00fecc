/*
 * Offers the toolkit's PDM server operations (check-in, checkout, upload, status and alias
 * queries) as methods of a proxy object. Models are found in session by file name, or the name
 * itself goes to the server. Most incoming texts pass a length check that refuses instead of
 * cutting, and texts the toolkit hands out are copied and released. Toolkit failures reach the
 * caller only as 0, false or an empty text; the status itself is mostly left to the log. Check-in
 * and checkout share one conflicts handle, which the next of these calls replaces and
 * ServerGetConflicts reads once and frees.
 */
#include "proe/windchill.h"

#include <new>
#include <string>

#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComVariantArray.h"
#include "cad/proe/proetoolkitWindows.h"
#include "proe/tkproe.h"

namespace {

// The quoted name is separate from the method reference, so renaming a method in C++ leaves the
// described name as it was.
constexpr auto windchillMembers = proxyMemberTable<proEWindchillC>(
    proxyMethod<&proEWindchillC::ServerObjectsCheckin>("ServerObjectsCheckin"),
    proxyMethod<&proEWindchillC::ServerObjectsCheckout>("ServerObjectsCheckout"),
    proxyMethod<&proEWindchillC::ServerLocationGet>("ServerLocationGet"),
    proxyMethod<&proEWindchillC::ServerAliasGet>("ServerAliasGet"),
    proxyMethod<&proEWindchillC::ServerContextGet>("ServerContextGet"),
    proxyMethod<&proEWindchillC::ServerWorkspaceGet>("ServerWorkspaceGet"),
    proxyMethod<&proEWindchillC::ServerActiveGet>("ServerActiveGet"),
    proxyMethod<&proEWindchillC::ServerGetConflicts>("ServerGetConflicts"),
    proxyMethod<&proEWindchillC::ServerObjectStatusGet>("ServerObjectStatusGet"));

// The toolkit buffers the texts are copied into, terminator included.
constexpr int32_t textBuffer = 256;
constexpr int32_t checkoutNameBuffer = 1024;

// A wide copy of a text that fits a buffer of capacity units with its terminator.
struct wideTextS {
  std::u16string text;
  // The pointer is valid only while this object lives and its text is unchanged, so callers
  // declare it outside the toolkit call that uses it.
  const char16_t* get() const { return text.c_str(); }
};

// The text's wide copy when it fits the buffer; else false, logged with what it is.
bool fits(const mzComStringC& text, int32_t capacity, const char* what, wideTextS& out,
          mzSourceLocation where = mzSourceLocation::current()) {
  const std::u16string wide = text.toUtf16();
  // The capacity includes the terminator: with 256, a text of 255 units passes and one of 256 is
  // refused. On refusal out keeps its earlier content.
  if (static_cast<int32_t>(wide.size()) >= capacity) {
    mzLogMessage(mzComStringC(what) + " of " + mzComStringC::number(static_cast<int32_t>(wide.size()), 10) +
                     " characters refused (at most " + mzComStringC::number(capacity - 1, 10) + ")",
                 where);
    return false;
  }
  out.text = wide;
  return true;
}

// A text the toolkit handed out, as text; released.
mzComStringC takeText(char16_t* text) {
  // The copy has to be made before the release; the caller's pointer is dead afterwards. A null
  // text reads as empty.
  const mzComStringC result = mzComStringC::fromUtf16(text ? text : u"");
  if (text) (void)ProWstringFree(text);
  return result;
}

// A query of one text about an alias: logged "Server Alias: " and the alias, the checked call,
// the text on success.
template <class Query>
mzComStringC aliasQuery(const char* signature, const mzComStringC& alias, const char* callText, Query&& query,
                        mzSourceLocation where = mzSourceLocation::current()) {
  // where comes from the public method that calls this helper and is handed on, so the trace, the
  // message and the call entries all carry that method's place.
  return tkTraceResult(
      signature,
      [&] {
        mzLogMessage(mzComStringC("Server Alias: ") + alias, where);
        wideTextS name;
        // A refused alias ends the query before the toolkit is called, and looks to the caller
        // like a failed one.
        if (!fits(alias, textBuffer, "Server Alias", name, where)) return mzComStringC();
        char16_t* location = nullptr;
        // After a failed query location is neither read nor released.
        if (tkCheckedCall(
                callText, [&] { return query(name.get(), &location); }, where) != PRO_TK_NO_ERROR)
          return mzComStringC();
        return takeText(location);
      },
      where);
}

}  // namespace

const proxyMemberDescListS proEWindchillC::descriptor =
    proxyDescribe<proEWindchillC, proxyObjectC>("proEWindchillC", windchillMembers);

// Frees conflicts that were left by the last check-in or checkout and not fetched.
proEWindchillC::~proEWindchillC() { dropConflicts(); }

void proEWindchillC::dropConflicts() {
  if (!conflicts_) return;
  (void)ProServerconflictsFree(conflicts_);
  // Clearing the member makes a repeated call do nothing and prevents a second release of the same
  // handle.
  conflicts_ = nullptr;
}

// Finds the model in session, builds the check-in options with an optional target folder, and
// answers 1 for success and 0 for failure, the reverse of the toolkit's convention where 0 is
// success.
int32_t proEWindchillC::ServerObjectsCheckin(const mzComStringC& name, const mzIDispatchC& options) {
  return tkTraceScope("ServerObjectsCheckin", [&]() -> int32_t {
    ProMdl mdl = nullptr;
    // The model must already be in session; nothing is retrieved from disk here.
    if (tkCheckedCall("documentInSession(name,(ProMdlType)-1,&mdl)",
                      [&] { return documentInSession(name, PRO_MDL_UNUSED, &mdl); }) != PRO_TK_NO_ERROR)
      return 0;
    ProServercheckinopts opts = nullptr;
    (void)tkCheckedCall("ProServercheckinoptsAlloc(&opts)", [&] { return ProServercheckinoptsAlloc(&opts); });
    mzComStringC folder;
    mzComVariantArrayC arguments;
    arguments.append(mzComVariantC(mzComStringC("TARGETFOLDER")));
    // The folder is asked from the caller's options object by calling its "Item" with the key
    // "TARGETFOLDER". When that call does not answer 0, the check-in goes on without setting a
    // location.
    const bool hasFolder = mzIDispatchC(options).callString(mzComStringC("Item"), arguments, folder) == 0;
    // Discards anything a failed call may have written, so that the log entry below shows an empty
    // folder.
    if (!hasFolder) folder = mzComStringC();
    wideTextS w;
    // The options are allocated by now, so this early exit has to free them itself.
    if (hasFolder && !fits(folder, textBuffer, "Target Folder", w)) {
      (void)tkCheckedCall("ProServercheckinoptsFree(opts)", [&] { return ProServercheckinoptsFree(opts); });
      return 0;
    }
    if (hasFolder) {
      ProName mdlName{};
      (void)tkCheckedCall("ProMdlNameGet(mdl,mdlName)", [&] { return ProMdlNameGet(mdl, mdlName); });
      (void)tkCheckedCall("ProServercheckinoptsDeflocationSet(opts,w)",
                          [&] { return ProServercheckinoptsDeflocationSet(opts, w.get()); });
    }
    mzLogMessage(mzComStringC("Document Name :") + name);
    mzLogMessage(mzComStringC("Target Folder :") + folder);
    // Done right before the call that overwrites conflicts_, or the old handle would be lost
    // unreleased. The early exits above do not get here, so they leave earlier conflicts readable.
    dropConflicts();
    // The status is held while the options are freed. The conflicts outlive this method, for
    // ServerGetConflicts.
    const ProError status = tkCheckedCall("ProServerObjectsCheckin(mdl,opts,&conflics)",
                                          [&] { return ProServerObjectsCheckin(mdl, opts, &conflicts_); });
    (void)tkCheckedCall("ProServercheckinoptsFree(opts)", [&] { return ProServercheckinoptsFree(opts); });
    return status == PRO_TK_NO_ERROR ? 1 : 0;
  });
}

// Unlike check-in this works from the name alone, with a null model handle, so it does not look
// the document up in the session.
int32_t proEWindchillC::ServerObjectsCheckout(const mzComStringC& name, int32_t checkout,
                                              const mzIDispatchC&) {
  return tkTraceScope("ServerObjectsCheckout", [&]() -> int32_t {
    mzComStringC lower = name;
    // The server is given the lower-case copy, while the log entry shows the name as the caller
    // wrote it.
    lower.toLower();
    wideTextS proName;
    // Checked before the options are allocated, so this exit has nothing to free. The limit here
    // is 1023 units, not the 255 of the other texts.
    if (!fits(lower, checkoutNameBuffer, "Document Name", proName)) return 0;
    ProServercheckoutopts opts = nullptr;
    (void)tkCheckedCall("ProServercheckoutoptsAlloc(&opts)",
                        [&] { return ProServercheckoutoptsAlloc(&opts); });
    mzLogMessage(mzComStringC("Document Name :") + name);
    dropConflicts();
    char16_t* url = nullptr;
    const ProError status =
        tkCheckedCall("ProServerObjectsCheckout(0,proName,ProBoolean(checkout),opts,&url,&conflics)", [&] {
          // Every non-zero value counts as true, so 1 and -1 both ask for a checkout.
          return ProServerObjectsCheckout(nullptr, proName.get(), checkout != 0 ? PRO_B_TRUE : PRO_B_FALSE,
                                          opts, &url, &conflicts_);
        });
    // The URL is not passed on to the caller, but the handed-out text still has to be released.
    if (status == PRO_TK_NO_ERROR && url) (void)ProWstringFree(url);
    (void)tkCheckedCall("ProServercheckoutoptsFree(opts)", [&] { return ProServercheckoutoptsFree(opts); });
    return status == PRO_TK_NO_ERROR ? 1 : 0;
  });
}

mzComStringC proEWindchillC::ServerLocationGet(const mzComStringC& alias) {
  return aliasQuery("ServerLocationGet(alias)", alias, "ProServerLocationGet(name, &location)",
                    &ProServerLocationGet);
}

mzComStringC proEWindchillC::ServerAliasGet(const mzComStringC& url, const mzComStringC& workspace) {
  return tkTraceResult("ServerAliasGet(url, ws)", [&] {
    // Both texts are logged before the length check, so a refused one still shows up in full.
    mzLogMessage(mzComStringC("WINDCHILL URL:  ") + url);
    mzLogMessage(mzComStringC("WORKSPACE NAME: ") + workspace);
    wideTextS wurl, wws;
    // When the URL is refused, the workspace name is not checked any more and gets no entry of its
    // own.
    if (!fits(url, textBuffer, "WINDCHILL URL", wurl) || !fits(workspace, textBuffer, "WORKSPACE NAME", wws))
      return mzComStringC();
    char16_t* alias = nullptr;
    if (tkCheckedCall("ProServerAliasGet(wurl, wws, &alias)",
                      [&] { return ProServerAliasGet(wurl.get(), wws.get(), &alias); }) != PRO_TK_NO_ERROR)
      return mzComStringC();
    return takeText(alias);
  });
}

mzComStringC proEWindchillC::ServerContextGet(const mzComStringC& alias) {
  return aliasQuery("ServerContextGet(alias)", alias, "ProServerContextGet(name, &location)",
                    &ProServerContextGet);
}

mzComStringC proEWindchillC::ServerWorkspaceGet(const mzComStringC& alias) {
  return aliasQuery("ServerWorkspaceGet(alias)", alias, "ProServerWorkspaceGet(name, &location)",
                    &ProServerWorkspaceGet);
}

mzComStringC proEWindchillC::ServerActiveGet() {
  return tkTraceResult("ServerActiveGet()", [&] {
    char16_t* location = nullptr;
    if (tkCheckedCall("ProServerActiveGet(&location)", [&] { return ProServerActiveGet(&location); }) !=
        PRO_TK_NO_ERROR)
      return mzComStringC();
    // Success with a null text also gives an empty result, so the caller cannot tell it from a
    // failure.
    return takeText(location);
  });
}

mzComStringC proEWindchillC::ServerGetConflicts() {
  // Empty without a toolkit call when the last check-in or checkout left no conflicts.
  if (!conflicts_) return mzComStringC();
  char16_t* description = nullptr;
  const ProError status = ProServerconflictsDescriptionGet(conflicts_, &description);
  // Dropped whether or not the description could be read, so it can be fetched once: a second call
  // answers empty until another check-in or checkout fills the handle.
  dropConflicts();
  return status == PRO_TK_NO_ERROR ? takeText(description) : mzComStringC();
}

int32_t proEWindchillC::ServerObjectStatusGet(const mzComStringC& server, const mzComStringC& workSpace,
                                              const mzComStringC& objName, int32_t& checkoutState,
                                              int32_t& modified) {
  return tkTraceResult("ServerObjectStatusGet(server, workSpace, objName, checkoutState, modified)", [&] {
    // Both start at 0, so a failed query writes 0 and 0.
    int check = 0;
    int mod = 0;
    // The wide copies are named locals because the toolkit gets pointers into them, which must
    // stay valid through the call.
    const std::u16string wserver = server.toUtf16();
    const std::u16string wspace = workSpace.toUtf16();
    const std::u16string wname = objName.toUtf16();
    const ProError status = tkCheckedCall(
        "ProServerObjectStatusGet((wchar_t*)Str2ProStr(server).c_str(), "
        "(wchar_t*)Str2ProStr(workSpace).c_str(), "
        "(wchar_t*)Str2ProStr(objName).c_str(), &check, &mod)",
        [&] {
          return ProServerObjectStatusGet(wserver.c_str(), wspace.c_str(), wname.c_str(), &check, &mod);
        });
    checkoutState = check;
    modified = mod;
    // The result separates the two meanings of 0 and 0: 1 means the server answered so, 0 that the
    // query failed.
    return status == PRO_TK_NO_ERROR ? 1 : 0;
  });
}

bool proEWindchillC::ServerObjectsUpload(const mzComStringC& name) {
  return tkTraceScope("ServerObjectsUpload", [&] {
    ProMdl mdl = nullptr;
    if (tkCheckedCall("documentInSession(name,(ProMdlType)-1,&mdl)",
                      [&] { return documentInSession(name, PRO_MDL_UNUSED, &mdl); }) != PRO_TK_NO_ERROR)
      return false;
    // True needs both steps, the model found in session and the upload accepted.
    return tkCheckedCall("ProServerObjectsUpload(mdl,0)",
                         [&] { return ProServerObjectsUpload(mdl, nullptr); }) == PRO_TK_NO_ERROR;
  });
}

void createWindchillProxy(mzComPtrC& object) {
  // Emptied first, so that a failed creation does not leave the caller with the object it passed
  // in.
  object.detach();
  try {
    const mzComPtrC held((new proEWindchillC)->getControllingObject());
    mzComPtrC dispatch;
    // The caller's pointer is filled only when the new proxy answers the query for mzIDispatch;
    // otherwise it stays empty and no error is reported.
    if (held->queryInterface(mzIDispatch::iid(), dispatch) == 0) object = std::move(dispatch);
  } catch (const std::bad_alloc&) {
    // Running out of memory ends as an empty pointer; other exceptions pass to the caller.
    object.detach();
  }
}
