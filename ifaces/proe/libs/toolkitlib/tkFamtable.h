// The family-table visit actions of the generators (source tkFamtable): passed to the toolkit's
// column and instance visits with a block list as application data, each appends a copy of the
// visited record to it and answers 0, so that every column and instance is visited.
#pragma once

#include "cad/proe/proetoolkitFamtable.h"
#include "proe/tkproe.h"

// data: a blockListT<ProFaminstance>*.
ProError ProFamtableInstanceVisitActionCallback(ProFaminstance* instance, ProError status, ProAppData data);
// data: a blockListT<ProFamtableItem>*.
ProError ProFamtableItemVisitActionCallback(ProFamtableItem* item, ProError status, ProAppData data);
