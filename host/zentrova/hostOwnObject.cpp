/*
 * Runs a call by name on one of the host's own objects: the call is checked against the object's
 * table of shapes, handed to its answer method, and journaled whether it succeeded or not.
 */
#include "hostOwnObject.h"

#include "hostError.h"
#include "hostSimulation.h"

unsigned hostCheckCall(std::span<const hostShapeS> shapes, const std::string& member, unsigned flags,
                       int32_t count, std::string& error) {
  // Only the caller's name is lowered, so the tables must hold lower-case names: "Create" finds
  // "create", but a row named "Create" would never match.
  const std::string name = hostLower(member);
  bool known = false;
  const hostShapeS* shape = nullptr;
  for (const hostShapeS& candidate : shapes) {
    if (name != candidate.name) continue;
    known = true;
    // A member may have several rows, one per call kind; the last row sharing a flag with the call
    // sets the argument count.
    if (candidate.flags & flags) shape = &candidate;
  }
  if (!known) {
    error = "unknown member '" + member + "'";
    return hostUnknownMember;
  }
  if (!shape) {
    error = hostWrongCallKindText(member, flags);
    return hostWrongCallKind;
  }
  if (count != shape->arguments) {
    error = hostBadArgumentCountText(member, shape->arguments, -1, count);
    return hostBadArgumentCount;
  }
  return 0;
}

unsigned hostOwnObjectC::invokeByName(const mzComStringC& name, unsigned flags,
                                      const mzComVariantArrayC& argumentList, mzComVariantC& resultValue,
                                      mzComPtrT<mzIException>& exception) {
  const hostVariantListC& arguments = hostVariantListC::of(argumentList);
  hostVariantC& result = hostVariantC::of(resultValue);
  result.clear();
  const std::string member = hostStringC::of(name).toStdString();
  std::string error;
  unsigned status = hostCheckCall(shapes_, member, flags, arguments.count(), error);
  // answer runs only after the check, so it can rely on the argument count and gets the lowered
  // name.
  if (status == 0) status = answer(hostLower(member), flags, arguments, result, error);
  if (status != 0) {
    // Drops whatever answer had already stored, so a failed call returns and journals an empty
    // result.
    result.clear();
    hostRaise(exception, journalName_, error.c_str());
  }
  host_.journalCall(journalName_, member, flags, arguments, status, result);
  return status;
}

unsigned hostMakerServiceC::answer(const std::string&, unsigned, const hostVariantListC&,
                                   hostVariantC& result, std::string&) {
  // make_ runs on every call; the service keeps no object from an earlier one.
  result = hostVariantC(mzComPtrT<mzIUnknown>(make_(host_)));
  return 0;
}
