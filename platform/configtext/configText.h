// The text of the host's and the core library's configuration files: "[Section]" lines and
// "key=value" lines, sections and keys compared without regard to ASCII case and without the
// blanks around them; other lines (comments starting with ';' or '#', blank lines, anything else)
// stay where they are.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Sets the key's value (all three without surrounding blanks): in place when the section has the
// key, else after the section's last entry (or its header), else in a new section at the end.
void configSetEntry(std::vector<std::string>& lines, const std::string& section, const std::string& key,
                    const std::string& value);
// The key's value; false when the section has no such key.
bool configFindEntry(const std::vector<std::string>& lines, const std::string& section,
                     const std::string& key, std::string& value);
// configSetEntry of each (key, value) in order, in one pass over the lines.
void configSetEntries(std::vector<std::string>& lines, const std::string& section,
                      const std::vector<std::pair<std::string, std::string>>& entries);
// Appends the entries after the section's last entry (or its header), else in a new section at
// the end, without looking for their keys: for distinct keys the section is known not to hold,
// where it gives what configSetEntries gives.
void configAppendEntries(std::vector<std::string>& lines, const std::string& section,
                         const std::vector<std::pair<std::string, std::string>>& entries);
// The values of the keys "<key>.1", "<key>.2", ... (configFindEntry of each number in turn) up to
// the first number missing, at most count of them; in one pass over the lines. The texts lie in
// the lines: valid while they are not changed.
std::vector<std::string_view> configNumberedValues(const std::vector<std::string>& lines,
                                                   const std::string& section, const std::string& key,
                                                   size_t count);
// Removes the entries of the section whose key (without blanks) the test accepts; answers how many.
size_t configRemoveEntries(std::vector<std::string>& lines, const std::string& section,
                           const std::function<bool(const std::string& key)>& test);
// Removes every occurrence of the section: its header and every line up to the next section.
// False when there is none.
bool configRemoveSection(std::vector<std::string>& lines, const std::string& section);
// Whether the lines hold a header of the section (an empty section counts).
bool configHasSection(const std::vector<std::string>& lines, const std::string& section);
// The lines of a file's bytes: split at line feeds, a carriage return before one dropped; a last
// line without a line feed counts.
std::vector<std::string> configLines(const std::string& bytes);
// The text without blanks and tabs at both ends.
std::string configTrimmed(const std::string& text);
// The text with ASCII capitals made small (how sections and keys compare).
std::string configLowered(std::string text);

// Writes a file whole or not at all. fill writes the new content to the descriptor (false when
// it fails, errno set) of a new file beside the target (".<name>.<pid>.<n>", for this process
// alone), which is synced and renamed over the target: readers see the old file or the new one,
// and a symbolic link at the target is replaced itself, never written through. The new file gets
// mode (when not -1), else an existing target's permission bits, else newMode less the umask.
// replace false: an existing target (a link too) is kept and the write fails. A target that is
// neither absent nor a regular file (a link to one too) is refused before anything is made. On
// failure the temporary file is removed and cause (when given) says why.
bool configReplaceFile(const std::string& path, const std::function<bool(int fd)>& fill, std::string* cause,
                       unsigned newMode, int mode = -1, bool replace = true);
// configReplaceFile with the text as the new content.
bool configWriteFile(const std::string& path, const std::string& text, std::string* cause, unsigned newMode);
