// The Insight document management of the Solid Edge stand-in: the application's Insight object
// over a server of files and folders the control sets up, the application's global parameter 22
// (the Insight cache folder) and its property 76. The members are listed in MEMBERS.md, "Insight".
#pragma once

#include <cstdint>

#include <vector>

#include "cad/automation/autoClass.h"
#include "cad/automation/autoObject.h"

namespace sestandin {

// The members the application has for Insight: 86, 83 and 76.
std::vector<cadauto::autoMemberS> insightMembers();
// A new application's Insight object (its child "insight", with an empty server).
void addInsightChildren(cadauto::autoObjectC& application);
// Back to the state the module loaded in: the Insight object present, no cache folder; the
// running application's Insight object (when there is one) has an empty server again.
void resetInsight(cadauto::autoObjectC* application);

// The control's functions (each under the stand-in's lock).
// 1: the application's 86 answers its Insight object; 0: the null object.
void setInsightPresent(bool present);
// The folder global parameter 22 answers (UTF-8).
void setInsightCache(const char* folder);
// The running application's Insight server read from a file of its form (INSIGHT), or written
// to one; 0 on success, 1 when no application runs or the file is refused (after a refused read
// the server is empty).
int32_t readInsight(cadauto::autoObjectC* application, const char* path);
int32_t writeInsight(cadauto::autoObjectC* application, const char* path);

// The document-management objects' files: the application's child of that name made anew of the
// class and read from the file, or written to one (under the stand-in's lock); 0 on success, 1
// when no application runs or the file is refused (named on standard error; the child is made
// anew then).
int32_t readServer(cadauto::autoObjectC* application, const char* child, const cadauto::autoClassS& cls,
                   const char* path);
int32_t writeServer(cadauto::autoObjectC* application, const char* child, const char* path);

// A server file's flag: a boolean, or a nonzero 4-byte integer.
bool truth(const _variant_t& value);

}  // namespace sestandin
