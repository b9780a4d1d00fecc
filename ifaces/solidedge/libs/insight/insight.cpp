/*
 * Lets callers work with the Insight document server through the running Solid Edge application,
 * by calls on numeric dispatch ids. An operation on the server goes through withInsight, which
 * fetches the Insight object from the application anew and answers 0 when there is none. Many
 * operations wrap their call in caught as well, which logs an exception and turns it into 0 before
 * the outer reported sees it. The answer 0 can therefore mean "no", "no Insight" or "failed". The
 * member table ties the method names to the class, and createInsightProxy makes the object around
 * a given application.
 */
#include "insight/insight.h"

#include <iterator>
#include <string>
#include <utility>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "solidedge/seAppRef.h"
#include "solidedge/seApplication.h"
#include "solidedge/sePdmCalls.h"

using secomtools::callById;
using secomtools::dispPtrT;
using secomtools::missing;
using sepdm::call;
using sepdm::outFlag;
using sepdm::outValue;
using sepdm::reported;
using sepdm::textSlotC;

namespace {

// Members of the Solid Edge application (its active document, 2, through secomtools).
constexpr DISPID appDocumentInterfaces = 76;
constexpr DISPID appGlobalParameter = 83;
constexpr DISPID appInsight = 86;
// The full file name, read through a typed document interface.
constexpr DISPID docFullName = 9;
// Members of the Insight object.
constexpr DISPID insDownload = 0;
constexpr DISPID insCheckOut = 6;
constexpr DISPID insCheckIn = 7;
constexpr DISPID insCredentials = 11;
constexpr DISPID insDeveloperLog = 17;
constexpr DISPID insDocumentState = 22;
constexpr DISPID insFileExists = 25;
constexpr DISPID insCreateFolders = 26;
constexpr DISPID insFolderExists = 28;
constexpr DISPID insSupported = 32;
// The global parameter that names the Insight cache folder.
constexpr long cacheFolderParameter = 22;

constexpr const char* unavailable = "Insight Interface is not available";

// A file list: an automation array holding the one text.
_variant_t fileList(const mzComStringC& file) { return sepdm::textArray(file, VT_BSTR); }

// The application's cache folder (global parameter 22) as text.
mzComStringC cacheFolder(IDispatch* application) {
  // The parameter comes back through this variable, which the call receives by reference; the
  // call's own result is dropped. The conversion to _bstr_t raises _com_error if the value cannot
  // be turned into text.
  _variant_t value;
  (void)callById(application, appGlobalParameter, DISPATCH_METHOD,
                 {_variant_t(cacheFolderParameter), outValue(value)});
  return mzComStringC(static_cast<_bstr_t>(value));
}

// The document interface whose dispatch id 9 answers the full file name, by the application's
// property 76 (3 and 10 select the first set) and the document's "Type".
IID documentInterface(long interfaceSet, int32_t type) {
  struct rowS {
    bool firstSet;
    int32_t type;  // 0: any other
    IID iid;
  };
  // Searched from the top, so within a set the row of type 0 has to stay last: it matches any type
  // and would hide the rows after it.
  static constexpr rowS rows[] = {
      {true, 3, {0x00C6BF00, 0x483B, 0x11CE, {0x95, 0x1A, 0x08, 0x00, 0x36, 0x01, 0xBE, 0x52}}},
      {true, 6, {0x98CCDF9C, 0x213B, 0x11D4, {0xB6, 0x4C, 0x00, 0xC0, 0x4F, 0x79, 0xB2, 0xBF}}},
      {true, 0, {0x213A04B0, 0x815B, 0x4ADE, {0x97, 0xD6, 0x85, 0x9B, 0xDA, 0x68, 0x34, 0x13}}},
      {false, 1, {0x23C52E80, 0x4698, 0x11CE, {0xB3, 0x07, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}}},
      {false, 4, {0xDD8522E0, 0x2375, 0x11D0, {0xAC, 0x05, 0x08, 0x00, 0x36, 0xFD, 0x18, 0x02}}},
      {false, 9, {0xF779EDBF, 0xEC73, 0x4D27, {0x9C, 0xA9, 0xF9, 0x6F, 0x58, 0x26, 0x7A, 0xD1}}},
      {false, 0, {0x5854E4B9, 0xDA16, 0x415B, {0xAE, 0xD5, 0xF6, 0xBA, 0x2E, 0xC0, 0x8C, 0x9B}}},
  };
  const bool firstSet = interfaceSet == 3 || interfaceSet == 10;
  // With interface set 10 and type 6 the second row answers. Type 1 in that set finds no row of
  // its own, as the row for 1 belongs to the other set, and ends at the first set's row of type 0.
  // Both sets have such a row, so the loop returns for every input.
  for (const rowS& row : rows)
    if (row.firstSet == firstSet && (row.type == type || row.type == 0)) return row.iid;
  return rows[std::size(rows) - 1].iid;
}

// The active document's full file name; a failure raises _com_error, no active document gives
// the empty text.
mzComStringC activeDocumentName(IDispatch* application) {
  const dispPtrT document = secomtools::application::activeDocument(application);
  if (!document) return mzComStringC();
  const int32_t type = getDispatchType(document.get());
  const long interfaceSet =
      static_cast<LONG>(callById(application, appDocumentInterfaces, DISPATCH_PROPERTYGET));
  void* typed = nullptr;
  // Dispatch id 9 is asked of this typed interface and not of the document's default one, so the
  // interface must fit the document's type. A document that does not offer it raises the status as
  // _com_error.
  if (const HRESULT status = document->QueryInterface(documentInterface(interfaceSet, type), &typed);
      FAILED(status))
    _com_issue_error(status);
  // QueryInterface has already added a reference for the caller; held takes it over without adding
  // another and releases it on every path.
  const dispPtrT held(static_cast<IDispatch*>(typed));
  return mzComStringC(static_cast<_bstr_t>(callById(held.get(), docFullName, DISPATCH_PROPERTYGET)));
}

// A step under a member's catch-all: any exception logs the member's text (at the member's
// place) and answers 0.
template <class Step>
int32_t caught(const char* text, Step&& step, mzSourceLocation where = mzSourceLocation::current()) {
  // The exception ends here, so an enclosing reported sees an ordinary 0 and not a failure. The
  // step must therefore return a value that converts to int32_t.
  try {
    return std::forward<Step>(step)();
  } catch (...) {
    mzLogMessage(text, where);
    return 0;
  }
}

// A query of the server with a name and an out flag (28 folders, 25 files): 1 when it answers
// true.
int32_t serverHas(const dispPtrT& server, DISPID id, const mzComStringC& name) {
  // Starts as false, so a server that leaves the flag unwritten counts as "no".
  VARIANT_BOOL found = VARIANT_FALSE;
  call(server, id, {_variant_t(name.toBSTR()), outFlag(found)});
  // Compared with VARIANT_FALSE and not with VARIANT_TRUE, so a server that answers 1 instead of
  // -1 also counts as true.
  return found != VARIANT_FALSE ? 1 : 0;
}

}  // namespace

namespace {
// The texts are the names the methods are published under, apart from the C++ names. The last one
// starts with a small letter, unlike the others, and callers depend on that spelling.
constexpr auto insightMembers = proxyMemberTable<insightProxyC>(
    proxyMethod<&insightProxyC::folderExists>("FolderExists"),
    proxyMethod<&insightProxyC::fileExists>("FileExists"),
    proxyMethod<&insightProxyC::createFolder>("CreateFolder"),
    proxyMethod<&insightProxyC::getCachePath>("GetCachePath"),
    proxyMethod<&insightProxyC::checkInActiveDoc>("CheckInActiveDoc"),
    proxyMethod<&insightProxyC::checkInDocument>("CheckInDocument"),
    proxyMethod<&insightProxyC::checkOutDocument>("CheckOutDocument"),
    proxyMethod<&insightProxyC::isInsightSupported>("IsInsightSupported"),
    proxyMethod<&insightProxyC::setInsightUserNamePassword>("SetInsightUserNamePassword"),
    proxyMethod<&insightProxyC::enableDeveloperLog>("EnableDeveloperLog"),
    proxyMethod<&insightProxyC::downloadDocumentFromServer>("DownloadDocumentFromServer"),
    proxyMethod<&insightProxyC::setInsightDocumentState>("setInsightDocumentState"));
}  // namespace

const proxyMemberDescListS insightProxyC::descriptor =
    proxyDescribe<insightProxyC, proxyObjectC>("insightProxyC", insightMembers);

insightProxyC::insightProxyC(IDispatch* application) {
  // application_ releases its pointer when the proxy goes, so the proxy needs a reference of its
  // own; the caller keeps the one it has. A null application is accepted and leaves application_
  // empty.
  if (application) application->AddRef();
  application_.reset(application);
  const mzComTraceScopeC trace("insightProxyC ctor");
}

// The body only traces. The reference to the application is released after it, when the member
// application_ is destroyed.
insightProxyC::~insightProxyC() { const mzComTraceScopeC trace("insightProxyC dtor"); }

// Runs body with the Insight object, which is held until body returns. With announced true a
// missing object is logged at the caller's place; with false the answer is a silent 0. An
// exception that body lets through, or one from fetching the object, reaches reported together
// with member and code.
template <class Body>
int32_t insightProxyC::withInsight(const char* member, int32_t code, bool announced, Body&& body,
                                   mzSourceLocation where) const {
  return reported(member, code, [&] {
    const dispPtrT server =
        secomtools::dispatchOf(callById(application_.get(), appInsight, DISPATCH_PROPERTYGET));
    if (!server) {
      if (announced) mzLogMessage(unavailable, where);
      return 0;
    }
    // The lambda has no declared return type, so this return and the plain 0 above must deduce the
    // same type: a body has to return int.
    return std::forward<Body>(body)(server);
  });
}

int32_t insightProxyC::folderExists(const mzComStringC& folder) {
  const mzComTraceScopeC trace("FolderExists");
  return withInsight("FolderExists", 1, true, [&](const dispPtrT& server) {
    return caught("Exception in insight->FolderExists",
                  [&] { return serverHas(server, insFolderExists, folder); });
  });
}

// Also the precondition check of checkOutDocument and setInsightDocumentState, which both stop on
// 0. As a failed query gives 0 too, they treat it like a file that is not there.
int32_t insightProxyC::fileExists(const mzComStringC& file) {
  const mzComTraceScopeC trace("FileExists");
  return withInsight("FileExists", 1, true, [&](const dispPtrT& server) {
    return caught("Exception in insight->FileExists", [&] { return serverHas(server, insFileExists, file); });
  });
}

int32_t insightProxyC::createFolder(const mzComStringC& folder) {
  const mzComTraceScopeC trace("CreateFolder");
  return withInsight("CreateFolder", 1, true, [&](const dispPtrT& server) {
    return caught("Exception in insight->CreateFolder", [&] {
      // The 1 is the count that goes with the array of one text; the two must change together. The
      // method answers 1 once the call returns without an exception.
      call(server, insCreateFolders, {_variant_t(1L), fileList(folder)});
      return 1;
    });
  });
}

mzComStringC insightProxyC::getCachePath() {
  const mzComTraceScopeC trace("GetCachePath");
  // Needs only the application, so it goes to reported directly and works without an Insight
  // object.
  return reported("GetCachePath", 1, [&] { return cacheFolder(application_.get()); });
}

// The argument is ignored: the file checked in is the active document. Unlike checkInDocument,
// this leaves property 18 of the application alone.
int32_t insightProxyC::checkInActiveDoc(const mzComStringC&) {
  const mzComTraceScopeC trace("CheckInActiveDoc");
  return withInsight("CheckInActiveDoc", 1, true, [&](const dispPtrT& server) {
    mzComStringC name;
    // A separate try, so that a failure to find the name does not end the check-in as one inside
    // caught would.
    try {
      name = activeDocumentName(application_.get());
    } catch (...) {
      // Checked in under the empty name.
      name = mzComStringC();
    }
    return caught("Exception in insight->CheckInDocumentsToServer", [&] {
      call(server, insCheckIn, {_variant_t(1L), fileList(name), missing()});
      return 1;
    });
  });
}

int32_t insightProxyC::checkInDocument(const mzComStringC& file) {
  const mzComTraceScopeC trace("CheckInDocument");
  return withInsight("CheckInDocument", 1, true, [&](const dispPtrT& server) {
    // The saved flag lives inside the step, so on an exception it is put back before caught writes
    // its log line. A failure to set the flag is caught here as well.
    return caught("Exception in insight->CheckInDocumentsToServer", [&] {
      // Property 18 false while the check-in runs, its value back afterwards on every path.
      const seAppSavedFlagC saved(false, application_);
      call(server, insCheckIn, {_variant_t(1L), fileList(file), missing()});
      return 1;
    });
  });
}

int32_t insightProxyC::checkOutDocument(const mzComStringC& file) {
  const mzComTraceScopeC trace("CheckOutDocument");
  return withInsight("CheckOutDocument", 1, true, [&](const dispPtrT& server) {
    return caught("Exception in insight->CheckOutDocumentsFromServer", [&] {
      // This goes through withInsight a second time and fetches its own Insight object. If the
      // query itself fails, its exception is logged there first, and the message below follows.
      if (fileExists(file) == 0) {
        mzLogMessage(file + " does not exist");
        return 0;
      }
      call(server, insCheckOut, {_variant_t(1L), fileList(file)});
      return 1;
    });
  });
}

int32_t insightProxyC::isInsightSupported() {
  const mzComTraceScopeC trace("IsInsightSupported");
  // No caught here: an exception from the call goes to reported, and only a missing Insight object
  // or a false flag gives a plain 0.
  return withInsight("IsInsightSupported", 1, true, [&](const dispPtrT& server) {
    VARIANT_BOOL supported = VARIANT_FALSE;
    call(server, insSupported, {outFlag(supported)});
    return supported != VARIANT_FALSE ? 1 : 0;
  });
}

int32_t insightProxyC::setInsightUserNamePassword(const mzComStringC& first, const mzComStringC& second,
                                                  const mzComStringC& third, const mzComStringC& fourth) {
  // The name only: the texts are credentials, and a failure's report (code 0) names no argument.
  const mzComTraceScopeC trace("SetInsightUserNamePassword");
  return withInsight("SetInsightUserNamePassword", 0, false, [&](const dispPtrT& server) {
    // The four texts are passed on by position in the order received, so the order of the
    // parameters is part of the interface.
    call(server, insCredentials,
         {_variant_t(first.toBSTR()), _variant_t(second.toBSTR()), _variant_t(third.toBSTR()),
          _variant_t(fourth.toBSTR())});
    return 1;
  });
}

int32_t insightProxyC::enableDeveloperLog(bool on) {
  const mzComTraceScopeC trace("EnableDeveloperLog");
  return withInsight("EnableDeveloperLog", 1, false, [&](const dispPtrT& server) {
    // A boolean of 1 for true, not the automation true -1.
    _variant_t flag;
    // The variant is filled by hand because the bool constructor of _variant_t would store -1 for
    // true.
    flag.vt = VT_BOOL;
    flag.boolVal = on ? 1 : 0;
    call(server, insDeveloperLog, {flag});
    return 1;
  });
}

int32_t insightProxyC::downloadDocumentFromServer(const mzComStringC& file) {
  const mzComTraceScopeC trace("DownloadDocumentFromServer");
  return withInsight("DownloadDocumentFromServer", 1, false, [&](const dispPtrT& server) {
    // Read before caught begins, so a failure here goes to reported and not to the log line
    // "exception on download".
    const mzComStringC cache = cacheFolder(application_.get());
    mzLogMessage(mzComStringC("Local Path:") + cache);
    return caught("exception on download", [&] {
      VARIANT_BOOL found = VARIANT_FALSE;
      // Asks for the status instead of an exception. Any status but S_OK, even another success
      // code such as S_FALSE, ends the download with 0 and without a log line here.
      if (sepdm::callStatus(server, insFileExists, {_variant_t(file.toBSTR()), outFlag(found)}) != S_OK)
        return 0;
      if (found == VARIANT_FALSE) {
        mzLogMessage("not found on server");
        return 0;
      }
      mzLogMessage(mzComStringC("File exists on server: ") + file);
      // The folder the call writes back is not used.
      textSlotC folder(cache);
      // The folder goes in by reference, starting as the cache path; folder is a named variable so
      // that its storage lasts through the whole call.
      call(server, insDownload,
           {_variant_t(file.toBSTR()), _variant_t(1L), folder.reference(), missing(), missing(), missing(),
            missing()});
      return 1;
    });
  });
}

int32_t insightProxyC::setInsightDocumentState(const mzComStringC& file, int32_t state) {
  return mzComTraceOperation("setInsightDocumentState(fileName,docState)", [&] {
    return withInsight("setInsightDocumentState", 1, false, [&](const dispPtrT& server) {
      // A file that is not found ends with 0, and no message is added here.
      if (fileExists(file) == 0) return 0;
      // The cast to long selects the _variant_t constructor that makes a VT_I4, as the literals
      // with L do.
      call(server, insDocumentState,
           {_variant_t(file.toBSTR()), _variant_t(static_cast<long>(state)), _variant_t(0L), missing(),
            missing(), _variant_t(0L), missing(), missing()});
      return 1;
    });
  });
}

void createInsightProxy(IDispatch* application, mzComPtrC& object) {
  sepdm::createConnector<insightProxyC>(application, object);
}
