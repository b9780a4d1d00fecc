/*
 * Keeps a registration count per script element under a mutex, and replaces a file's content with
 * a given text.
 */
#include "hostRemoteConnection.h"

#include <fstream>

bool hostRemoteConnectionC::isConnection(const hostObjectS& object) {
  return object.className == hostRemoteConnectionName;
}

void hostRemoteConnectionC::answer(size_t index, const std::string& member, bool scripted,
                                   hostVariantC& result) {
  const std::string key = hostLower(member);
  std::lock_guard<std::mutex> lock(mutex_);
  // The first use of an index creates its count at 0.
  int32_t& count = registrations_[index];
  if (key == "register") {
    ++count;
  } else if (key == "remove") {
    if (count > 0) --count;
  } else if (key == "servercount" && !scripted) {
    result = hostVariantC(count);
  }
}

bool hostWriteFile(const std::string& path, const std::string& text, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out << text;
  // Flushing brings buffered write errors out before success is reported; a failed open ends here
  // too.
  if (out.flush()) return true;
  error = "cannot write " + path;
  return false;
}
