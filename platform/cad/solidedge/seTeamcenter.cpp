// The Solid Edge stand-in's Teamcenter object: a server of files named by two texts with their
// check-in and check-out marks, the mode flag, the local cache folder as the control wrote it,
// item ids drawn from a numbered series per item type, the user log value as the control set it
// (of any type), and the statuses the login, check-in, check-out and assignment answer. The login
// texts are never kept or journaled.

#include "cad/solidedge/seTeamcenter.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "cad/automation/autoControl.h"
#include "cad/automation/autoValue.h"
#include "cad/solidedge/seFeatures.h"
#include "cad/solidedge/seInsight.h"
#include "cad/solidedge/seModel.h"

namespace {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoFieldS;
using cadauto::autoKindE;
using cadauto::autoMemberS;
using cadauto::autoObjectC;
using sestandin::truth;

bool& present() {
  static bool held = true;
  return held;
}

// An integer property; another value reads as 0.
long number(const _variant_t& value) { return value.vt == VT_I4 ? value.lVal : 0; }

// Texts compared without regard to case (another value is the empty text).
bool sameText(const VARIANT& a, const VARIANT& b) {
  const auto text = [](const VARIANT& value) {
    return value.vt == VT_BSTR ? sestandin::lowerAscii(cadauto::valueText(value)) : std::string();
  };
  return text(a) == text(b);
}

const autoClassS& fileClass() {
  static const autoClassS cls{
      .name = "TeamcenterFile",
      .schema = {"FILE",
                 {{autoFieldS::property, "FIRST", "First"},
                  {autoFieldS::property, "SECOND", "Second"},
                  {autoFieldS::property, "CHECKEDIN", "CheckedIn"},
                  {autoFieldS::property, "CHECKEDOUT", "CheckedOut"}}},
  };
  return cls;
}

const autoClassS& seriesClass() {
  static const autoClassS cls{
      .name = "TeamcenterSeries",
      .schema = {"ITEMTYPE",
                 {{autoFieldS::property, "TYPE", "Type"},
                  {autoFieldS::property, "NEXT", "Next"},
                  {autoFieldS::property, "REVISION", "Revision"}}},
  };
  return cls;
}

const autoClassS& listClass() {
  static const autoClassS cls = sestandin::plainClass("TeamcenterList");
  return cls;
}

// The server's file of the two texts (any case), or null.
autoObjectC* fileNamed(autoObjectC& server, const VARIANT& first, const VARIANT& second) {
  const autoObjectC* files = server.child("files");
  for (size_t k = 1; k <= files->count(); ++k) {
    autoObjectC* file = files->item(k);
    if (sameText(first, file->property("First")) && sameText(second, file->property("Second"))) return file;
  }
  return nullptr;
}

// The status the member answers (the control's), when it is not S_OK; the member then does
// nothing else.
HRESULT statusOf(const autoCallC& call, const char* key) {
  return static_cast<HRESULT>(number(call.object().property(key)));
}

const autoClassS& teamcenterClass() {
  static const autoClassS cls{
      .name = "Teamcenter",
      .members = cadauto::members(
          // GetLocalCache(out text): the cache folder as the control wrote it.
          autoMemberS{0x60010000,
                      u"GetLocalCache",
                      autoKindE::method,
                      {VT_BYREF | VT_BSTR},
                      1,
                      [](autoCallC& call) {
                        call.setOut(0, call.object().property("Cache"));
                        return S_OK;
                      }},
          // CheckIn(files by reference, flag): each text of the array is a checked-in file of the server
          // from now on (its second text empty), not checked out; an array of another element fails
          // the call and marks nothing.
          autoMemberS{0x60010001,
                      u"CheckIn",
                      autoKindE::method,
                      {VT_BYREF | VT_ARRAY | VT_VARIANT, VT_BOOL},
                      2,
                      [](autoCallC& call) {
                        if (const HRESULT status = statusOf(call, "CheckInStatus"); status != S_OK)
                          return status;
                        std::vector<_variant_t> elements;
                        if (!cadauto::arrayElements(call.argument(0), elements)) return E_INVALIDARG;
                        for (const _variant_t& element : elements)
                          if (element.vt != VT_BSTR) return E_INVALIDARG;
                        for (const _variant_t& element : elements) {
                          autoObjectC* file = fileNamed(call.object(), element, _variant_t(""));
                          if (!file) {
                            file = call.object().child("files")->addItem(fileClass());
                            file->setProperty("First", element);
                            file->setProperty("Second", _variant_t(""));
                          }
                          file->setProperty("CheckedIn", _variant_t(true));
                          file->setProperty("CheckedOut", _variant_t(false));
                        }
                        return S_OK;
                      }},
          // CheckOut(first, second, flag, text, number): the server's file of the two texts is checked
          // out; a file the server lacks: E_INVALIDARG.
          autoMemberS{0x60010002,
                      u"CheckOut",
                      autoKindE::method,
                      {VT_BSTR, VT_BSTR, VT_BOOL, VT_BSTR, VT_I4},
                      5,
                      [](autoCallC& call) {
                        if (const HRESULT status = statusOf(call, "CheckOutStatus"); status != S_OK)
                          return status;
                        autoObjectC* file = fileNamed(call.object(), call.argument(0), call.argument(1));
                        if (!file) return E_INVALIDARG;
                        file->setProperty("CheckedOut", _variant_t(true));
                        return S_OK;
                      }},
          // FileExists(first, second, out flag): whether the server has the file of the two texts.
          autoMemberS{0x60010005,
                      u"FileExists",
                      autoKindE::method,
                      {VT_BSTR, VT_BSTR, VT_BYREF | VT_BOOL},
                      3,
                      [](autoCallC& call) {
                        call.setOut(2, _variant_t(fileNamed(call.object(), call.argument(0),
                                                            call.argument(1)) != nullptr));
                        return S_OK;
                      }},
          // GetMode(out flag) and SetMode(flag).
          autoMemberS{0x60010006,
                      u"GetMode",
                      autoKindE::method,
                      {VT_BYREF | VT_BOOL},
                      1,
                      [](autoCallC& call) {
                        call.setOut(0, _variant_t(truth(call.object().property("Mode"))));
                        return S_OK;
                      }},
          autoMemberS{0x60010007,
                      u"SetMode",
                      autoKindE::method,
                      {VT_BOOL},
                      1,
                      [](autoCallC& call) {
                        call.object().setProperty("Mode",
                                                  _variant_t(call.argument(0).boolVal != VARIANT_FALSE));
                        return S_OK;
                      }},
          // Login(five texts): kept nowhere; the journal shows each as "***".
          autoMemberS{.id = 0x60010008,
                      .name = u"Login",
                      .kind = autoKindE::method,
                      .arguments = {VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR},
                      .required = 5,
                      .handler = [](autoCallC& call) { return statusOf(call, "LoginStatus"); },
                      .secret = true},
          // AssignItemId(item type, out item id, out revision id): the next id of the type's series,
          // "ID" and its number in four digits, and the series' revision; the series counts on. A type
          // without a series: E_INVALIDARG.
          autoMemberS{0x60010009,
                      u"AssignItemId",
                      autoKindE::method,
                      {VT_BSTR, VT_BYREF | VT_BSTR, VT_BYREF | VT_BSTR},
                      3,
                      [](autoCallC& call) {
                        if (const HRESULT status = statusOf(call, "AssignStatus"); status != S_OK)
                          return status;
                        const autoObjectC* series = call.object().child("series");
                        for (size_t k = 1; k <= series->count(); ++k) {
                          autoObjectC* type = series->item(k);
                          if (!sameText(call.argument(0), type->property("Type"))) continue;
                          const long next = number(type->property("Next"));
                          char id[32];
                          std::snprintf(id, sizeof id, "ID%04ld", next);
                          call.setOut(1, _variant_t(id));
                          call.setOut(2, type->property("Revision"));
                          type->setProperty("Next", _variant_t(next + 1));
                          return S_OK;
                        }
                        return E_INVALIDARG;
                      }},
          // GetUserLog(out value): the value the control set, of whatever type.
          autoMemberS{0x60010011,
                      u"GetUserLog",
                      autoKindE::method,
                      {VT_BYREF | VT_VARIANT},
                      1,
                      [](autoCallC& call) {
                        call.setOut(0, call.object().property("UserLog"));
                        return S_OK;
                      }}),
      .onCreate =
          [](autoObjectC& server) {
            server.setProperty("Mode", _variant_t(false));
            server.setProperty("Cache", _variant_t(""));
            for (const char* key : {"LoginStatus", "CheckInStatus", "CheckOutStatus", "AssignStatus"})
              server.setProperty(key, _variant_t(0L));
            server.addChild("files", listClass());
            server.addChild("series", listClass());
          },
      .schema = {"TEAMCENTER",
                 {{autoFieldS::property, "MODE", "Mode"},
                  {autoFieldS::property, "CACHE", "Cache"},
                  {autoFieldS::property, "USERLOG", "UserLog", nullptr, true},
                  {autoFieldS::property, "LOGINSTATUS", "LoginStatus"},
                  {autoFieldS::property, "CHECKINSTATUS", "CheckInStatus"},
                  {autoFieldS::property, "CHECKOUTSTATUS", "CheckOutStatus"},
                  {autoFieldS::property, "ASSIGNSTATUS", "AssignStatus"},
                  {autoFieldS::collection, "FILES", "files", &fileClass()},
                  {autoFieldS::collection, "SERIES", "series", &seriesClass()}}},
  };
  return cls;
}

}  // namespace

std::vector<cadauto::autoMemberS> sestandin::teamcenterMembers() {
  std::vector<cadauto::autoMemberS> rows;
  // Teamcenter: the application's Teamcenter object, or the null object by the control.
  rows.push_back({102, u"Teamcenter", autoKindE::get, {}, 0, [](autoCallC& call) {
                    call.setResult(present() ? call.object().child("teamcenter") : nullptr);
                    return S_OK;
                  }});
  return rows;
}

void sestandin::addTeamcenterChildren(autoObjectC& application) {
  application.addChild("teamcenter", teamcenterClass());
}

void sestandin::resetTeamcenter(autoObjectC* application) {
  present() = true;
  if (application) application->addChild("teamcenter", teamcenterClass());
}

void sestandin::setTeamcenterPresent(bool on) {
  std::lock_guard<std::recursive_mutex> guard(standinControl()->lock());
  present() = on;
}

int32_t sestandin::readTeamcenter(autoObjectC* application, const char* path) {
  return readServer(application, "teamcenter", teamcenterClass(), path);
}

int32_t sestandin::writeTeamcenter(autoObjectC* application, const char* path) {
  return writeServer(application, "teamcenter", path);
}
