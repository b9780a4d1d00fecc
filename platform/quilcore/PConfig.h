// The core library's configuration file class: a file of "[Block]" lines and "key=value" lines, in
// the syntax of the host's configuration files (docs/model-keys.md): blocks and keys compare
// without regard to ASCII case, blanks around keys and values do not count, other lines are
// comments. The file is UTF-8. A numbered key is an ordered list of values under one key name,
// stored as "Key.1=", "Key.2=" and so on; the list ends before the first number missing. Line
// breaks in a value, key or block that is set become blanks, so that a set entry stays one line.
// A configuration is used by one thread at a time; the global cache may be used by any.
#pragma once

#include <QDateTime>
#include <QMap>
#include <QMutex>
#include <string>
#include <vector>

#include "quilcore/PRefObject.h"
#include "quilcore/PString.h"
#include "quilcore/quilcoreExport.h"

class PConfig;

// One value read from a configuration: the entry's text, or the default given for a missing one.
class QUILCORE_CLASS PConfigValue {
 public:
  explicit PConfigValue(const PString& text) : text_(text) {}

  // True for "true" (any case) and for a number other than 0; false for everything else.
  bool GetBool() const;
  // The C-locale number of the text (blanks around it allowed); 0.0 when it holds none.
  double GetDouble() const;

 private:
  PString text_;
};

// One entry of a configuration, to read or set: it stands for the key in the block of the
// configuration it came from, which must outlive it.
class QUILCORE_CLASS PConfigVal {
 public:
  PConfigVal(PConfig& config, const PString& key, const PString& block, const PString& defaultValue);

  // The entry's text, or the default's when the block has no such key.
  PString GetValue() const;
  // Sets the entry (in memory; WriteConfigFile writes it).
  void SetValue(const PString& value);

 private:
  PConfig& config_;
  PString key_;
  PString block_;
  PString default_;
};

class QUILCORE_CLASS PConfig : public PRefObject {
 public:
  // read: the file is read now (a missing or unreadable file gives a configuration without
  // entries); false: the configuration starts without entries and the file is not looked at.
  PConfig(const PString& path, bool read);
  // Out of line, so that the class's type information stays in the core library and is not
  // emitted (and exported) again by every library that makes a configuration.
  ~PConfig() override;

  PString getPath() const { return path_; }

  // The value of the key in the block; the default's text when the block has no such key.
  PConfigValue operator()(const PString& key, const PString& block, const PString& defaultValue) const;
  // The same as text.
  PString getItemValue(const PString& key, const PString& block, const PString& defaultValue) const;
  // The entry, to read or set.
  PConfigVal Item(const PString& key, const PString& block, const PString& defaultValue);
  // Sets the key's value in the block (in memory).
  void setItemValue(const PString& key, const PString& block, const PString& value);

  // The numbered key's values in order into values (replacing its content), at most count of
  // them (-1: all); answers how many.
  int GetNumberedKeyValues(const PString& key, const PString& block, PStringList& values, int count) const;
  // The numbered key's list becomes the values (the first count of them; -1: all): "Key.1" to
  // "Key.n" are set and every other number of the key is removed.
  void SetNumberedKeyValues(const PString& key, const PString& block, const PStringList& values, int count);
  // Removes the block with all its entries; false when there is none.
  bool RemoveBlock(const PString& block);
  // Whether the configuration has the block (also one without entries).
  bool HasBlock(const PString& block) const;

  // Writes the configuration to its file: a new file in the same folder, renamed over the old one
  // once written, so that an interrupted write leaves the old file as it was. False when it cannot
  // be written.
  bool WriteConfigFile();

 private:
  PString path_;
  std::vector<std::string> lines_;
};

// The configurations opened by path, shared: getConfig answers the same object for a path while
// its file is unchanged on disk (its modification time and size), and reads the file anew as a
// new object when it changed. Any thread.
class QUILCORE_CLASS PConfigCache {
 public:
  static PConfigCache& getGlobalCache();
  PRefPtr<PConfig> getConfig(const PString& path);

 private:
  struct entryS {
    PRefPtr<PConfig> config;
    QDateTime modified;
    qint64 size = -1;
  };
  QMutex mutex_;
  QMap<QString, entryS> entries_;
};

// The per-user configurations by name.
class QUILCORE_CLASS PConfigService {
 public:
  // type 0 (the only one; others give null): "$TAVORIN_USER/<name>.cfg" from the global cache.
  static PRefPtr<PConfig> getConfig(int type, const PString& name);
};
