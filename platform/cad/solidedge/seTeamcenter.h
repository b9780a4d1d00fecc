// The Teamcenter connection of the Solid Edge stand-in: the application's Teamcenter object (102)
// over a server the control reads and writes: the mode flag, the local cache folder, files, an
// item-id series per item type, the user log value and the statuses some members answer. The
// members are listed in MEMBERS.md, "Teamcenter".
#pragma once

#include <cstdint>

#include <vector>

#include "cad/automation/autoClass.h"
#include "cad/automation/autoObject.h"

namespace sestandin {

// The member the application has for Teamcenter: 102.
std::vector<cadauto::autoMemberS> teamcenterMembers();
// A new application's Teamcenter object (its child "teamcenter", with an empty server).
void addTeamcenterChildren(cadauto::autoObjectC& application);
// Back to the state the module loaded in: the Teamcenter object present; the running
// application's (when there is one) has an empty server again.
void resetTeamcenter(cadauto::autoObjectC* application);

// The control's functions (each under the stand-in's lock).
// 1: the application's 102 answers its Teamcenter object; 0: the null object.
void setTeamcenterPresent(bool present);
// The running application's Teamcenter server read from a file of its form (TEAMCENTER), or
// written to one; 0 on success, 1 when no application runs or the file is refused (after a
// refused read the server is empty).
int32_t readTeamcenter(cadauto::autoObjectC* application, const char* path);
int32_t writeTeamcenter(cadauto::autoObjectC* application, const char* path);

}  // namespace sestandin
