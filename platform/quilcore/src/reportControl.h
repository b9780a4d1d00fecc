// Inside the core library stand-in: the state of the report services' control entries.
#pragma once

#include <QMutex>
#include <QQueue>
#include <QStringList>

#include "quilcore/quilcoreReportControl.h"

namespace quilcore {

struct reportControlS {
  QMutex mutex;
  QQueue<int> answers;
  quilcoreMailModeE mailMode = quilcoreMailModeE::ok;
  QStringList addressBook;
  QStringList refusedRecipients;
};

reportControlS& reportControl();

}  // namespace quilcore
