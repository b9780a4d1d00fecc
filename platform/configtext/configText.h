// The text of the host's and the core library's configuration files: "[Section]" lines and
// "key=value" lines, sections and keys compared without regard to ASCII case and without the
// blanks around them; other lines (comments starting with ';' or '#', blank lines, anything else)
// stay where they are.
#pragma once

#include <string>
#include <vector>

// Sets the key's value (all three without surrounding blanks): in place when the section has the
// key, else after the section's last entry (or its header), else in a new section at the end.
void configSetEntry(std::vector<std::string>& lines, const std::string& section, const std::string& key,
                    const std::string& value);
// The key's value; false when the section has no such key.
bool configFindEntry(const std::vector<std::string>& lines, const std::string& section,
                     const std::string& key, std::string& value);
// The lines of a file's bytes: split at line feeds, a carriage return before one dropped; a last
// line without a line feed counts.
std::vector<std::string> configLines(const std::string& bytes);
// The text without blanks and tabs at both ends.
std::string configTrimmed(const std::string& text);
