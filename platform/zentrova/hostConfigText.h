// The text of the host's configuration files: "[Section]" lines and "key=value" lines, sections
// and keys compared without regard to ASCII case and without the blanks around them; other lines
// (comments starting with ';' or '#', blank lines, anything else) stay where they are.
#pragma once

#include <string>
#include <vector>

// Sets the key's value (all three without surrounding blanks): in place when the section has the
// key, else after the section's last entry (or its header), else in a new section at the end.
void hostConfigSetEntry(std::vector<std::string>& lines, const std::string& section, const std::string& key,
                        const std::string& value);
// The key's value; false when the section has no such key.
bool hostConfigFindEntry(const std::vector<std::string>& lines, const std::string& section,
                         const std::string& key, std::string& value);
// The text without blanks and tabs at both ends.
std::string hostConfigTrimmed(const std::string& text);
