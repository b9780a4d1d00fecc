// Reading a part table file, shared by the table's own reading and the index nodes.
#pragma once

#include <QString>

#include "geomcore/QuilTab.h"

// Reads the table file into the table, replacing what it held; a refused file leaves it not
// valid with the message, the path in front.
bool quilTabReadFile(QuilTab& table, const QString& path);
