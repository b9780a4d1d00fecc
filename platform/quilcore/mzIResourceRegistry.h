// The engine's registry of compiled resource tables: a library hands the engine its table when
// the engine starts and takes it back when it stops. While registered, the table's files are the
// engine's resources (translation catalogs among them).
#pragma once

#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"

// A compiled resource collection (the standard compiled Qt resource format, version 1): its tree
// of 14-byte entries, its name table and its data table. The library owns the bytes; they stay
// valid while it is loaded.
struct mzComResourceTableS {
  const unsigned char* tree;
  const unsigned char* names;
  const unsigned char* data;
};

class mzIResourceRegistry : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIResourceRegistry"};
    return id;
  }

  // Slot 3: the table's files become resources. 0, or 1 for a null table, one of another format
  // and one registered already.
  virtual unsigned registerResource(const mzComResourceTableS* table) = 0;
  // Slot 4: the table's files are resources no more, nor the translations loaded from them. 0, or
  // 1 for a table that is not registered.
  virtual unsigned unregisterResource(const mzComResourceTableS* table) = 0;

 protected:
  ~mzIResourceRegistry() = default;
};
