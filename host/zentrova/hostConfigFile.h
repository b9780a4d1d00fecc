// "zkttools.config": the host's configuration file object, on a real file. The file is UTF-8
// text of "[Section]" lines and "key=value" lines; sections and keys compare without regard to
// ASCII case, blanks around keys and values do not count, and every other line (comments, blank
// lines) stays where it is. Each object is used by one caller at a time.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>
#include <vector>

#include "configtext/configText.h"
#include "hostOwnObject.h"

class hostConfigFileC final : public hostOwnObjectC {
 public:
  static constexpr const char* className = "zkttools.config";

  explicit hostConfigFileC(hostSimulationC& host);

 private:
  // SetConfigName(path) → 1; LoadConfig() → 1 read, 0 (no entries) when the file cannot be read;
  // SaveConfig() → 1 written, 0 not (the file is then as it was: the text goes to a temporary
  // file beside it, which is renamed over it); EntryExists(section, key) → 1 or 0;
  // GetEntry(section, key) → the value, empty when there is none; AddEntry(section, key, value)
  // → 1: replaces the key's value in place, or appends the key to its section (the section
  // appended at the end when missing).
  unsigned answer(const std::string& member, unsigned flags, const hostVariantListC& arguments,
                  hostVariantC& result, std::string& error) override;

  std::mutex mutex_;
  std::string path_;
  std::vector<std::string> lines_;
};

// Writes the text to a temporary file in the target's folder and renames it over the target;
// false (the target unchanged, no temporary left) when any step fails, with the cause (the
// system's text of the step's error, "Permission denied") in *cause. The target keeps its
// permissions; a new one gets newMode less the umask.
bool hostWriteFileAtomically(const std::string& path, const std::string& text, std::string* cause = nullptr,
                             mode_t newMode = 0600);
