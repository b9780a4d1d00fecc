// "scripting.dictionary": a real dictionary of keyed values, created through the engine. Its
// calls go to the host's journal like those of the scripted objects.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "hostOwnObject.h"

class hostSimulationC;

// Add(key, item), Item(key) (read; write with the value last), Exists(key), Remove(key),
// RemoveAll, Count, Keys, Items. Keys are texts compared with regard to case; Keys and Items
// answer arrays in the order the keys were added. Reading a missing Item adds it empty.
class hostDictionaryC final : public hostOwnObjectC {
 public:
  static constexpr const char* className = "scripting.dictionary";

  explicit hostDictionaryC(hostSimulationC& host);

 private:
  unsigned answer(const std::string& member, unsigned flags, const hostVariantListC& arguments,
                  hostVariantC& result, std::string& error) override;
  size_t find(const std::string& key) const;
  std::mutex mutex_;
  std::vector<std::string> keys_;
  std::vector<hostVariantC> items_;
};
