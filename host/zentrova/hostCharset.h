// The host's character-set converter factory, the engine class "mzICharsetFactory": converters
// between the character sets ICU knows, by their names or aliases. Calls are journaled as calls of
// the objects "mzICharsetFactory" and "mzICharsetConverter".
#pragma once

#include <memory>
#include <string>

#include "hostComObject.h"
#include "quilcore/mzICharsetFactory.h"

class hostSimulationC;

inline constexpr const char* hostCharsetFactoryName = "mzICharsetFactory";

class hostCharsetFactoryC final : public hostUnknownC, public mzICharsetFactory {
 public:
  explicit hostCharsetFactoryC(hostSimulationC& host) : host_(host) {}

  [[nodiscard]] unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override;
  unsigned addRef() override { return hostUnknownC::addRef(); }
  unsigned release() override { return hostUnknownC::release(); }
  unsigned reservedOperation3() override { return 1; }
  unsigned reservedOperation4() override { return 1; }
  unsigned createConverter(const char* source, const char* target, mzComPtrC& converter) override;

 private:
  hostSimulationC& host_;
};

// Converts bytes of one character set into bytes of another; false (out untouched) when the bytes
// are no text of the source set or a character has no form in the target set. A set name ICU
// does not know also gives false.
bool hostConvertCharset(const std::string& source, const std::string& target, const std::string& input,
                        std::string& out);
// Whether ICU knows the character-set name.
bool hostKnowsCharset(const std::string& name);
