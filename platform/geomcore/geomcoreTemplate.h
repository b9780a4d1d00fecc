// The geometry library stand-in's check of a template file's text, for tests and tools: the
// engine's reader (PStaticHtmlBase.h, TEMPLATES.md) without an expansion.
#pragma once

#include <QByteArray>
#include <QString>

#include "geomcore/geomcoreExport.h"

// True when the bytes are a template the engine reads: UTF-8, every tag closed, every "do" with
// its "loop", every "if" with its "endif". Otherwise false and the first rule broken in message
// ("line 3, column 7: ...").
QUILGEOMCORE_API bool geomcoreCheckTemplate(const QByteArray& bytes, QString& message);
