/*
 * Looks the key text up among the simulation's meta objects and makes a new object of the index
 * found; an unknown key still gives status 0, with the result left empty.
 */
#include "hostMetaFactory.h"

#include "hostSimulation.h"

namespace {

constexpr hostShapeS factoryMembers[] = {{"create", hostMemberMethod, 1}};  // the node's key text

}  // namespace

hostMetaFactoryC::hostMetaFactoryC(hostSimulationC& host) : hostOwnObjectC(host, className, factoryMembers) {}

unsigned hostMetaFactoryC::answer(const std::string&, unsigned, const hostVariantListC& arguments,
                                  hostVariantC& result, std::string&) {
  size_t index = 0;
  if (host_.findMetaObject(arguments.at(0).toString().toStdString(), index)) result = host_.newObject(index);
  return 0;
}
