/*
 * Answers the dictionary's members by name over two parallel vectors, where the item at index k
 * belongs to the key at index k. Each call looks its key up once under the lock, and the branches
 * work from that position. Additions go to the end and removals take the same index out of both
 * vectors, so the order of the remaining keys holds.
 */
#include "hostDictionary.h"

#include "hostSimulation.h"

// Compares the keys one by one and returns the key count when none matches. The caller must hold
// mutex_, as answer does.
size_t hostDictionaryC::find(const std::string& key) const {
  for (size_t k = 0; k < keys_.size(); ++k) {
    if (keys_[k] == key) return k;
  }
  return keys_.size();
}

namespace {

// Item is read with the key and written with the key and the value.
constexpr hostShapeS dictionaryMembers[] = {{"add", hostMemberMethod, 2},
                                            {"item", hostMemberGet | hostMemberMethod, 1},
                                            {"item", hostMemberPut, 2},
                                            {"exists", hostMemberMethod, 1},
                                            {"remove", hostMemberMethod, 1},
                                            {"removeall", hostMemberMethod, 0},
                                            {"count", hostMemberGet | hostMemberMethod, 0},
                                            {"keys", hostMemberMethod | hostMemberGet, 0},
                                            {"items", hostMemberMethod | hostMemberGet, 0}};

}  // namespace

hostDictionaryC::hostDictionaryC(hostSimulationC& host)
    : hostOwnObjectC(host, className, dictionaryMembers) {}

unsigned hostDictionaryC::answer(const std::string& name, unsigned flags, const hostVariantListC& arguments,
                                 hostVariantC& result, std::string& error) {
  // A call without arguments gets an empty key; the branches for such members ignore the position
  // found for it.
  const std::string key = arguments.count() > 0 ? arguments.at(0).toString().toStdString() : std::string();
  std::lock_guard<std::mutex> lock(mutex_);
  const size_t at = find(key);
  if (name == "add") {
    if (at < keys_.size()) {
      error = "the key '" + key + "' is already in the dictionary";
      return hostKeyExists;
    }
    keys_.push_back(key);
    items_.push_back(arguments.at(1));
  } else if (name == "item" && flags == hostMemberPut) {
    // The write is matched before the plain item branch below, which would treat it as a read and
    // drop the value.
    if (at < keys_.size()) {
      items_[at] = arguments.at(1);
    } else {
      keys_.push_back(key);
      items_.push_back(arguments.at(1));
    }
  } else if (name == "item") {
    if (at == keys_.size()) {
      keys_.push_back(key);
      items_.emplace_back();
    }
    // Valid for a key just added too: with two keys and an unknown third, at is 2, and the new
    // empty item now sits at index 2.
    result = items_[at];
  } else if (name == "exists") {
    result = hostVariantC(at < keys_.size());
  } else if (name == "remove") {
    if (at == keys_.size()) {
      error = "the key '" + key + "' is not in the dictionary";
      return hostKeyMissing;
    }
    keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(at));
    // Both vectors must lose the same index, or later keys would answer with their neighbours'
    // items.
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
  } else if (name == "removeall") {
    keys_.clear();
    items_.clear();
  } else if (name == "count") {
    result = static_cast<int32_t>(keys_.size());
  } else {
    hostVariantListC list;
    for (size_t k = 0; k < keys_.size(); ++k) {
      list.append(name == "keys" ? hostVariantC(keys_[k].c_str()) : items_[k]);
    }
    result = list;
  }
  return 0;
}
