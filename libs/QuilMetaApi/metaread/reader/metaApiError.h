// metaApiErrorC: the exception of the neutral-model layer, thrown by the tree reader. The message
// is kept as UTF-8 text (the string client's third form).
#pragma once

#include <stdexcept>

#include "QuilCore/loader/mzComString.h"

class metaApiErrorC : public std::runtime_error {
 public:
  explicit metaApiErrorC(const mzComStringC& message) : std::runtime_error(message.toThirdForm()) {}
};
