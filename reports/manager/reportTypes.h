// The table of the report types, in the order the manager lists and matches them: each row gives
// the class id and a factory of a new generator.
#pragma once

#include <span>

#include "manager/ReportGeneratorI.h"

struct reportTypeS {
  const char* classId;
  ReportGeneratorI* (*create)();
};

std::span<const reportTypeS> reportTypes();
