// The base of the host's own objects (the dictionary, the configuration file, the context and
// configuration services, the script manager): a table of the members each takes, checked as the
// scripted objects' tables are, and every call journaled under the object's name.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "hostComObject.h"
#include "hostVariant.h"

class hostSimulationC;

// One member: its name in lower case, the call flags it takes and its number of arguments.
struct hostShapeS {
  const char* name;
  unsigned flags;
  int32_t arguments;
};

// Checks a call against the table: 0, or the status of the broken table with error set (unknown
// member, call kind, argument count).
unsigned hostCheckCall(std::span<const hostShapeS> shapes, const std::string& member, unsigned flags,
                       int32_t count, std::string& error);

class hostOwnObjectC : public hostDispatchC {
 public:
  hostOwnObjectC(hostSimulationC& host, const char* journalName, std::span<const hostShapeS> shapes)
      : host_(host), journalName_(journalName), shapes_(shapes) {}

  // Checks the call, answers it (answer) and journals it; a failure's text goes to exception with
  // the object's name as its source.
  [[nodiscard]] unsigned invokeByName(const mzComStringC& name, unsigned flags,
                                      const mzComVariantArrayC& arguments, mzComVariantC& result,
                                      mzComPtrT<mzIException>& exception) final;

 protected:
  // A checked call of the member (lower case): 0 with result, or a status with error.
  virtual unsigned answer(const std::string& member, unsigned flags, const hostVariantListC& arguments,
                          hostVariantC& result, std::string& error) = 0;

  hostSimulationC& host_;

 private:
  const char* journalName_;
  std::span<const hostShapeS> shapes_;
};

// A service with one method that hands out a new object at each call (the context service's
// "CreateContext", the configuration service's "GetConfig").
class hostMakerServiceC final : public hostOwnObjectC {
 public:
  // A new object for the caller (one reference).
  using makeF = mzIUnknown* (*)(hostSimulationC& host);

  hostMakerServiceC(hostSimulationC& host, const char* journalName, std::span<const hostShapeS> method,
                    makeF make)
      : hostOwnObjectC(host, journalName, method), make_(make) {}

 private:
  unsigned answer(const std::string& member, unsigned flags, const hostVariantListC& arguments,
                  hostVariantC& result, std::string& error) override;

  makeF make_;
};
