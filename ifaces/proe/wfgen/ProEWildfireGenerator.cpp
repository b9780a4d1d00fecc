// The generator's settings: plain setters and getters, traced.
#include "ProEWildfireGenerator.h"

#include "proe/tkproe.h"
#include "proeWfgenText.h"

ProEWildfireGenerator::ProEWildfireGenerator() = default;
ProEWildfireGenerator::~ProEWildfireGenerator() = default;

// The text is kept as a path object, so GetProEPath gives back that object's standard form, which
// need not match the characters passed in; the target path and source file work the same way.
void ProEWildfireGenerator::SetProEPath(const mzComStringC& value) {
  tkTraceResult("SetProEPath(value)", [&] { proEPath_ = PPathName(toPString(value)); });
}
void ProEWildfireGenerator::SetTargetPath(const mzComStringC& value) {
  tkTraceResult("SetTargetPath(value)", [&] { targetPath_ = PPathName(toPString(value)); });
}
void ProEWildfireGenerator::SetSourceFile(const mzComStringC& value) {
  tkTraceResult("SetSourceFile(value)", [&] { sourceFile_ = PPathName(toPString(value)); });
}
// Kept as given, since Execute compares the whole text with "META3DV2", "NATIVE" and "UDF"; any
// other text runs no command and the job answers 0.
void ProEWildfireGenerator::SetCommand(const mzComStringC& value) {
  tkTraceResult("SetCommand(value)", [&] { command_ = value; });
}
// Decides more than the session's end: ProcessMeta3DV2 erases the built model instead of
// displaying it, and the online add-in receives the flag as 1 or 0.
void ProEWildfireGenerator::SetBatched(bool value) {
  tkTraceResult("SetBatched(value)", [&] { batched_ = value; });
}

mzComStringC ProEWildfireGenerator::GetProEPath() {
  return tkTraceResult("GetProEPath()", [&] { return fromPString(proEPath_.standard()); });
}
mzComStringC ProEWildfireGenerator::GetTargetPath() {
  return tkTraceResult("GetTargetPath()", [&] { return fromPString(targetPath_.standard()); });
}
mzComStringC ProEWildfireGenerator::GetSourceFile() {
  return tkTraceResult("GetSourceFile()", [&] { return fromPString(sourceFile_.standard()); });
}
mzComStringC ProEWildfireGenerator::GetCommand() {
  return tkTraceResult("GetCommand()", [&] { return command_; });
}
bool ProEWildfireGenerator::GetBatched() {
  return tkTraceResult("GetBatched()", [&] { return batched_; });
}
