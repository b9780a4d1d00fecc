// "zkttools.metaobjectfactory": makes the host object of a neutral-model node for the host's
// scripts. "Create"(key) answers a new object of the script's OBJECT that a METAOBJECT names for
// the node key (the element's name), which answers prxMetaBaseI when that OBJECT names the
// interface; an empty answer for a key the script does not list.
#pragma once

#include "hostOwnObject.h"

class hostMetaFactoryC final : public hostOwnObjectC {
 public:
  static constexpr const char* className = "zkttools.metaobjectfactory";

  explicit hostMetaFactoryC(hostSimulationC& host);

 private:
  unsigned answer(const std::string& member, unsigned flags, const hostVariantListC& arguments,
                  hostVariantC& result, std::string& error) override;
};
