// One stored result of a report, read back: it keeps the result's record (type, classification,
// class id, line ids, distance) and makes the display item it stands for on first use, so catalog
// lookups happen when a result is first shown, not when the report is read. The types, compared
// exactly:
//   "IndexTreeDisplayItemC"              the catalog item of the node (a line item for a line id
//                                        other than -1), with 48, 49 and (16, 2) set; none when no
//                                        node matches (tried again on the next use);
//   "IndexTreeDisplayItemCustomSourcesC" a result line marked 1 whose source is that catalog item,
//                                        without source when no node matches;
//   "IndexTreeDisplayItemFileC"          the file item of the classification (its folder) and the
//                                        class id (its name), without a lookup.
// Any other type makes no target. One thread at a time: the target is made without a lock.
#pragma once

#include "items/IndexTreeDisplayItemDelegateC.h"

class IndexTreeDisplayItemDelegateFactoryC : public IndexTreeDisplayItemDelegateC {
 public:
  // Keeps the record; makes nothing yet.
  IndexTreeDisplayItemDelegateFactoryC(const PString& type, const PString& classification,
                                       const PString& classId, int lineId, int subLineId, double distance);

  // The target, made when there is none yet: a new reference, null when none can be made.
  PRefPtr<IndexTreeDisplayItemI> getTarget() const override;
  // The same target as getTarget.
  PRefPtr<IndexTreeDisplayItemI> getWritableTarget() override;

  // The stored result the factory was made with, unchanged: what Report.xml holds of it.
  struct recordS {
    PString type;
    PString classification;
    PString classId;
    int lineId;
    int subLineId;
    double distance;
  };
  recordS getRecord() const { return {type_, classification_, classId_, lineId_, subLineId_, distance_}; }

  // The catalog node of the classification and class id: the first visible one of category "cat",
  // else the first; null when none has both.
  PRefPtr<IndexTreeNodeC> findNode() const;

 private:
  // Sets the line id, sub-line id and distance on the item, in this order.
  void setResultValues(IndexTreeDisplayItemI& item) const;

  mutable PRefPtr<IndexTreeDisplayItemI> built_;
  const PString type_;
  const PString classification_;
  const PString classId_;
  const int lineId_;
  const int subLineId_;
  const double distance_;
};
