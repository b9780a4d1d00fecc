// The receivers that bring converted text back from the string service: each collects the blocks
// the service delivers into a string it owns. A receiver lives for one conversion; the converting
// string operation owns it.
#pragma once

#include <string>

#include "QuilCore/loader/mzComImpl.h"
#include "quilcore/mzIStringService.h"

// "mzIByteReceiver" answers this object; everything else as mzComBaseC.
class mzIByteReceiverImpl : public mzComImplT<mzIByteReceiver> {
 public:
  // Appends length bytes (nothing for a negative length or null data). Answers 0.
  unsigned receive(const char* data, int32_t length) override;

  // The bytes received so far.
  std::string& received() noexcept { return received_; }

 private:
  std::string received_;
};

// "mzIWCharReceiver" answers this object; everything else as mzComBaseC.
class mzIWCharReceiverImpl : public mzComImplT<mzIWCharReceiver> {
 public:
  // Appends count units (nothing for a negative count or null data). Answers 0.
  unsigned receive(const char16_t* data, int32_t count) override;

  std::u16string& received() noexcept { return received_; }

 private:
  std::u16string received_;
};
