// The family-table visit actions: a copy of each visited record appended to the caller's list.
#include "proe/tkFamtable.h"

namespace {

template <class Record>
ProError appendRecord(const Record* record, ProAppData data) {
  // The visit goes on also when a record cannot be kept; the caller's list then lacks it.
  if (record && data) (void)static_cast<blockListT<Record>*>(data)->add(*record);
  return PRO_TK_NO_ERROR;
}

}  // namespace

ProError ProFamtableInstanceVisitActionCallback(ProFaminstance* instance, ProError, ProAppData data) {
  return appendRecord(instance, data);
}

ProError ProFamtableItemVisitActionCallback(ProFamtableItem* item, ProError, ProAppData data) {
  return appendRecord(item, data);
}
