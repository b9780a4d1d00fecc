// The host side of "zkttools.remotecadconn": the registrations its "Register" and "Remove"
// count, which its "ServerCount" answers unless the script gives an answer; and the file a
// catalog object's member writes where the script says so (WRITE), as the catalog's "Export"
// writes its target.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "hostScript.h"
#include "hostVariant.h"

inline constexpr const char* hostRemoteConnectionName = "zkttools.remotecadconn";

class hostRemoteConnectionC {
 public:
  // Whether the script object is the remote CAD connection (creatable under its class).
  static bool isConnection(const hostObjectS& object);
  // A successful call of the member (any letter case) on the connection of the script's element
  // index: "Register" adds a registration, "Remove" takes one away (not below 0); "ServerCount"
  // without a scripted answer answers their number. Every object made from the element shares it.
  void answer(size_t index, const std::string& member, bool scripted, hostVariantC& result);

 private:
  std::mutex mutex_;
  std::map<size_t, int32_t> registrations_;
};

// Writes text to the file at path (replacing it); false with error when it cannot.
bool hostWriteFile(const std::string& path, const std::string& text, std::string& error);
