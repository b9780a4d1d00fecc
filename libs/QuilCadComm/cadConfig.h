// The host's configuration file object and the persistent execution counter kept in such a file.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComPath.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"

namespace QuilCadComm {

// The engine's configuration object ("zkttools.config"), created at construction (empty when the
// engine cannot create it); a copy shares the object. Every call goes by name; an integer result
// is 0 when the call fails or answers no integer, and a failed call is logged, never shown.
class cadConfigC {
 public:
  cadConfigC();

  bool isValid() const { return config_.isValid(); }
  int32_t LoadConfig();
  int32_t SaveConfig();
  int32_t SetConfigName(const mzComStringC& name);
  // Non-zero when the entry exists.
  int32_t EntryExists(const mzComStringC& section, const mzComStringC& key);
  // The value; empty when the call fails.
  mzComStringC GetEntry(const mzComStringC& section, const mzComStringC& key);
  int32_t AddEntry(const mzComStringC& section, const mzComStringC& key, const mzComStringC& value);

 private:
  int32_t callInt(const char* name, const mzComVariantArrayC& arguments);

  mzIDispatchC config_;
};

// An execution counter that survives the process: its value is the decimal text of a key in a
// section of a configuration file, read and written at every operation. Used by one thread of a
// process at a time; processes may share the file (increments hold a lock).
class PersistentCounterC {
 public:
  // The file name's variables are resolved; a missing file, or one without the entry, gets the
  // entry with the initial value (the file's other lines stay), under the increments' lock.
  PersistentCounterC(const mzComStringC& fileName, const mzComStringC& section, const mzComStringC& key,
                     int32_t initialValue);

  // The stored value; 0 when it is missing or no number.
  int32_t getExecutionCounter();
  void setExecutionCounter(int32_t newValue);
  // Stores the value + 1, holding an exclusive lock on the file name + ".lock" from the read to the
  // save, so that increments of several processes all count. The count stops at INT32_MAX (it
  // stays there, so a limit once reached stays reached) instead of running over.
  void incrementExecutionCounter();
  // getExecutionCounter() >= limit.
  bool executionLimitReached(int32_t limit);
  void assignExecutionCounter(int32_t value) { setExecutionCounter(value); }
  int32_t currentExecutionCounter() { return getExecutionCounter(); }

  const mzComPathC& file() const { return file_; }

 private:
  // A configuration object opened on the file and loaded.
  cadConfigC loaded();

  mzComPathC file_;
  mzComStringC section_;
  mzComStringC key_;
};

}  // namespace QuilCadComm
