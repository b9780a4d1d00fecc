// A command for the tests of the CAD links' build drivers that records what the tree reader hands
// it instead of building: RECORDS( SEEN( ELEMENT CONTENT MARK ) ... ), one entry per executed
// element with a copy of its content and a mark that the link's test reads from the reader and the
// data the command was given. A test makes records before its run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"

// What the recorders saw.
inline metaObjectC records;

// Base: the link's command base, made from the element name. Mark: the element name of the mark
// (Mark::name) and its value (Mark::of(reader, data)).
template <class Base, class Mark>
class metaRecorderT : public Base {
 public:
  explicit metaRecorderT(const char* name) : Base(mzComStringC(name)) {}
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override {
    const metaObjectC seen(records.addAttr(mzComStringC("SEEN")), false);
    metaObjStrC(seen.addAttr(mzComStringC("ELEMENT")), false).set(this->getName());
    metaTreePtrT copied = seen.addAttr(mzComStringC("CONTENT"));
    for (metaTreePtrT child = content; child; child = metaops::nextSibling(child))
      (void)metaObjectC(copied, false).insertAttr(nullptr, nullptr, child, 1);
    metaObjIntC(seen.addAttr(mzComStringC(Mark::name)), false).set(Mark::of(reader, data));
  }
};

// A recorder of the element Name, as a row of a driver's command table.
template <class Base, class Mark, const char* Name>
Base* makeMetaRecorder() {
  return new metaRecorderT<Base, Mark>(Name);
}

// The driver's command table with the given rows (by index from 0) put in.
template <class Table>
Table withRows(Table table, std::initializer_list<std::pair<size_t, typename Table::value_type>> rows) {
  for (const auto& [row, make] : rows) table[row] = make;
  return table;
}
