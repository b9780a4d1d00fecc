// The saved state of a table header, as the report windows keep it in "windows.cfg"
// (QHeaderView::saveState). The file is the user's and may be damaged or edited: the header's own
// reader takes counts from it without a bound (a section count of 2^31 makes it allocate without
// end or abort), so a state is looked at before it is handed over.
#pragma once

#include <QByteArray>

// True when state has the layout of a header state of at most 1024 sections, whose counts the
// bytes can hold; false for anything else (which is then not restored).
bool headerStateIsSound(const QByteArray& state);
