// The Solid Edge stand-in's Insight object: a server of named files and folders with their
// check-in and check-out marks and document states, downloads copied into a folder the caller
// names, the developer-log flag, and the credentials call, whose texts are never kept or
// journaled.

#include "cad/solidedge/seInsight.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "cad/automation/autoControl.h"
#include "cad/automation/autoDocumentFile.h"
#include "cad/automation/autoValue.h"
#include "cad/solidedge/seFeatures.h"
#include "cad/solidedge/seModel.h"

namespace {

namespace fs = std::filesystem;
using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoFieldS;
using cadauto::autoKindE;
using cadauto::autoObjectC;
using sestandin::truth;

// The global parameter that names the Insight cache folder.
constexpr long cacheParameter = 22;

struct insightS {
  bool present = true;
  std::string cache;
};
insightS& insight() {
  static insightS state;
  return state;
}

std::string utf8(const VARIANT& value) { return cadauto::valueText(value); }

const autoClassS& itemClass() {
  static const autoClassS cls{
      .name = "InsightItem",
      .schema = {"ITEM",
                 {{autoFieldS::property, "NAME", "Name"},
                  {autoFieldS::property, "FOLDER", "Folder"},
                  {autoFieldS::path, "SOURCE", "Source", nullptr, true},
                  {autoFieldS::property, "CHECKEDIN", "CheckedIn"},
                  {autoFieldS::property, "CHECKEDOUT", "CheckedOut"},
                  {autoFieldS::property, "STATE", "State"}}},
  };
  return cls;
}

const autoClassS& itemsClass() {
  static const autoClassS cls = sestandin::plainClass("InsightItems");
  return cls;
}

// The server's entry of that name (any case) and kind, or null.
autoObjectC* entryNamed(autoObjectC& server, const VARIANT& name, bool folder) {
  const _bstr_t text(name.vt == VT_BSTR ? name.bstrVal : nullptr, true);
  autoObjectC* found =
      server.child("items")->itemNamed(std::u16string(text.GetBSTR() ? text.GetBSTR() : u"", text.length()));
  return found && truth(found->property("Folder")) == folder ? found : nullptr;
}

// A new entry of the server, unmarked.
autoObjectC* addEntry(autoObjectC& server, const std::string& name, bool folder) {
  autoObjectC* entry = server.child("items")->addItem(itemClass());
  entry->setProperty("Name", _variant_t(name.c_str()));
  entry->setProperty("Folder", _variant_t(folder));
  entry->setProperty("CheckedIn", _variant_t(false));
  entry->setProperty("CheckedOut", _variant_t(false));
  entry->setProperty("State", _variant_t(0L));
  return entry;
}

// The texts of a file list (count elements of an array of texts); false for another value.
bool namesOf(const autoCallC& call, std::vector<std::string>& names) {
  std::vector<_variant_t> elements;
  if (!cadauto::arrayElements(call.argument(1), elements) ||
      elements.size() != static_cast<size_t>(call.argument(0).lVal))
    return false;
  for (const _variant_t& element : elements) {
    if (element.vt != VT_BSTR) return false;
    names.push_back(utf8(element));
  }
  return true;
}

// A query of the server answered through the out flag (argument 1).
cadauto::autoMemberS existsMember(DISPID id, std::u16string name, bool folder) {
  return {
      id, std::move(name), autoKindE::method, {VT_BSTR, VT_BYREF | VT_BOOL}, 2, [folder](autoCallC& call) {
        call.setOut(1, _variant_t(entryNamed(call.object(), call.argument(0), folder) != nullptr));
        return S_OK;
      }};
}

const autoClassS& insightClass() {
  static const autoClassS cls{
      .name = "Insight",
      .members = cadauto::members(
          // IsSupported(out flag).
          cadauto::autoMemberS{32,
                               u"IsSupported",
                               autoKindE::method,
                               {VT_BYREF | VT_BOOL},
                               1,
                               [](autoCallC& call) {
                                 call.setOut(0, _variant_t(truth(call.object().property("Supported"))));
                                 return S_OK;
                               }},
          // EnableDeveloperLog(flag): the flag's 16-bit value is kept as sent (1 and -1 both switch it on).
          cadauto::autoMemberS{17,
                               u"EnableDeveloperLog",
                               autoKindE::method,
                               {VT_BOOL},
                               1,
                               [](autoCallC& call) {
                                 call.object().setProperty(
                                     "DeveloperLog", _variant_t(static_cast<long>(call.argument(0).boolVal)));
                                 return S_OK;
                               }},
          // CreateFolders(count, folder list): each folder the server lacks is made.
          cadauto::autoMemberS{26,
                               u"CreateFolders",
                               autoKindE::method,
                               {VT_I4, VT_VARIANT},
                               2,
                               [](autoCallC& call) {
                                 std::vector<std::string> names;
                                 if (!namesOf(call, names)) return E_INVALIDARG;
                                 for (const std::string& name : names)
                                   if (!entryNamed(call.object(), _variant_t(name.c_str()), true))
                                     addEntry(call.object(), name, true);
                                 return S_OK;
                               }},
          existsMember(28, u"FolderExists", true), existsMember(25, u"FileExists", false),
          // CheckInDocumentsToServer(count, file list, optional): each named file is on the server from
          // now on, checked in and not checked out; an empty name is passed over.
          cadauto::autoMemberS{7,
                               u"CheckInDocumentsToServer",
                               autoKindE::method,
                               {VT_I4, VT_VARIANT, VT_VARIANT},
                               2,
                               [](autoCallC& call) {
                                 std::vector<std::string> names;
                                 if (!namesOf(call, names)) return E_INVALIDARG;
                                 for (const std::string& name : names) {
                                   if (name.empty()) continue;
                                   autoObjectC* entry =
                                       entryNamed(call.object(), _variant_t(name.c_str()), false);
                                   if (!entry) entry = addEntry(call.object(), name, false);
                                   entry->setProperty("CheckedIn", _variant_t(true));
                                   entry->setProperty("CheckedOut", _variant_t(false));
                                 }
                                 return S_OK;
                               }},
          // CheckOutDocumentsFromServer(count, file list): each named file of the server is checked out;
          // a name the server lacks fails the call and marks nothing.
          cadauto::autoMemberS{6,
                               u"CheckOutDocumentsFromServer",
                               autoKindE::method,
                               {VT_I4, VT_VARIANT},
                               2,
                               [](autoCallC& call) {
                                 std::vector<std::string> names;
                                 std::vector<autoObjectC*> entries;
                                 if (!namesOf(call, names)) return E_INVALIDARG;
                                 for (const std::string& name : names) {
                                   entries.push_back(
                                       entryNamed(call.object(), _variant_t(name.c_str()), false));
                                   if (!entries.back()) return E_INVALIDARG;
                                 }
                                 for (autoObjectC* entry : entries)
                                   entry->setProperty("CheckedOut", _variant_t(true));
                                 return S_OK;
                               }},
          // SetCredentials(four texts): kept nowhere; the journal shows each as "***".
          cadauto::autoMemberS{.id = 11,
                               .name = u"SetCredentials",
                               .kind = autoKindE::method,
                               .arguments = {VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR},
                               .required = 4,
                               .handler = [](autoCallC&) { return S_OK; },
                               .secret = true},
          // DownloadDocument(file, flag, in/out folder, four optionals): the file of the server is copied
          // into the folder (its source, or an empty file without one) under its name's last part; the
          // folder argument then holds the copy's path. A file the server lacks: E_INVALIDARG; a copy
          // that cannot be written: E_FAIL.
          cadauto::autoMemberS{
              0,
              u"DownloadDocument",
              autoKindE::method,
              {VT_BSTR, VT_I4, VT_BYREF | VT_BSTR, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT},
              3,
              [](autoCallC& call) {
                autoObjectC* entry = entryNamed(call.object(), call.argument(0), false);
                if (!entry) return E_INVALIDARG;
                std::string name = utf8(call.argument(0));
                name = name.substr(name.find_last_of("/\\") + 1);
                _variant_t given;
                (void)cadauto::copyDereferenced(&given, call.argument(2));
                const std::string folder = utf8(given);
                if (name.empty() || folder.empty() || !fs::is_directory(folder)) return E_FAIL;
                const fs::path target = fs::path(folder) / name;
                const _variant_t source = entry->property("Source");
                std::error_code failed;
                if (source.vt == VT_BSTR && source.bstrVal && *source.bstrVal) {
                  fs::copy_file(utf8(source), target, fs::copy_options::overwrite_existing, failed);
                } else if (!std::ofstream(target, std::ios::binary | std::ios::trunc)) {
                  failed = std::make_error_code(std::errc::io_error);
                }
                if (failed || !fs::is_regular_file(target)) return E_FAIL;
                call.setOut(2, _variant_t(target.string().c_str()));
                return S_OK;
              }},
          // SetDocumentState(file, state, six optionals): the file of the server takes the state; a file
          // it lacks: E_INVALIDARG.
          cadauto::autoMemberS{
              22,
              u"SetDocumentState",
              autoKindE::method,
              {VT_BSTR, VT_I4, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT},
              2,
              [](autoCallC& call) {
                autoObjectC* entry = entryNamed(call.object(), call.argument(0), false);
                if (!entry) return E_INVALIDARG;
                entry->setProperty("State", _variant_t(call.argument(1).lVal));
                return S_OK;
              }}),
      .onCreate =
          [](autoObjectC& server) {
            server.setProperty("Supported", _variant_t(true));
            server.setProperty("DeveloperLog", _variant_t(0L));
            server.addChild("items", itemsClass());
          },
      .schema = {"INSIGHT",
                 {{autoFieldS::property, "SUPPORTED", "Supported"},
                  {autoFieldS::property, "DEVELOPERLOG", "DeveloperLog"},
                  {autoFieldS::collection, "ITEMS", "items", &itemClass()}}},
  };
  return cls;
}

}  // namespace

std::vector<cadauto::autoMemberS> sestandin::insightMembers() {
  std::vector<cadauto::autoMemberS> rows;
  // Insight: the application's Insight object, or the null object by the control.
  rows.push_back({86, u"Insight", autoKindE::get, {}, 0, [](autoCallC& call) {
                    call.setResult(insight().present ? call.object().child("insight") : nullptr);
                    return S_OK;
                  }});
  // GetGlobalParameter(number, out value): 22 the Insight cache folder; another number E_INVALIDARG.
  rows.push_back(
      {83, u"GetGlobalParameter", autoKindE::method, {VT_I4, VT_BYREF | VT_VARIANT}, 2, [](autoCallC& call) {
         if (call.argument(0).lVal != cacheParameter) return E_INVALIDARG;
         call.setOut(1, _variant_t(insight().cache.c_str()));
         return S_OK;
       }});
  cadauto::appendMembers(rows, cadauto::bagProperty(76, u"Setting76", "Setting76", VT_I4));
  return rows;
}

void sestandin::addInsightChildren(autoObjectC& application) {
  application.addChild("insight", insightClass());
  application.setProperty("Setting76", _variant_t(0L));
}

void sestandin::resetInsight(autoObjectC* application) {
  insight() = insightS{};
  if (application) application->addChild("insight", insightClass());
}

void sestandin::setInsightPresent(bool present) {
  std::lock_guard<std::recursive_mutex> guard(standinControl()->lock());
  insight().present = present;
}

void sestandin::setInsightCache(const char* folder) {
  std::lock_guard<std::recursive_mutex> guard(standinControl()->lock());
  insight().cache = folder ? folder : "";
}

int32_t sestandin::readInsight(autoObjectC* application, const char* path) {
  return readServer(application, "insight", insightClass(), path);
}

int32_t sestandin::writeInsight(autoObjectC* application, const char* path) {
  return writeServer(application, "insight", path);
}

int32_t sestandin::readServer(autoObjectC* application, const char* child, const autoClassS& cls,
                              const char* path) {
  std::lock_guard<std::recursive_mutex> guard(standinControl()->lock());
  if (!application || !path) return 1;
  std::string error;
  if (cadauto::openDocument(*application->addChild(child, cls), path, error)) return 0;
  std::fprintf(stderr, "solidedge: %s\n", error.c_str());
  application->addChild(child, cls);
  return 1;
}

int32_t sestandin::writeServer(autoObjectC* application, const char* child, const char* path) {
  std::lock_guard<std::recursive_mutex> guard(standinControl()->lock());
  std::string error;
  return application && path && cadauto::saveDocument(*application->child(child), path, error) ? 0 : 1;
}

namespace sestandin {

bool truth(const _variant_t& value) {
  if (value.vt == VT_BOOL) return value.boolVal != VARIANT_FALSE;
  return value.vt == VT_I4 && value.lVal != 0;
}

}  // namespace sestandin
