// Showing a stored report (the report viewer on its index page) and the stored reports of a class
// (the report list).
#include <QFileInfo>

#include "manager/ReportManagerC.h"
#include "quilcore/PPathName.h"
#include "viewer/dlgReportListC.h"
#include "viewer/dlgSearchResultsC.h"

bool ReportManagerC::displayReport(const PString& classId, const PString& path, FileTreeGroup* group,
                                   QWidget* parent) {
  const PString folder = getGlobalPath(classId, path);
  if (folder.toQString().isEmpty()) return false;
  const QString page = PPathName::MergeDirAndFile(folder, "index.html").toQString();
  if (!QFileInfo(page).isFile()) return false;
  (void)openReportViewer(page, classId, group, parent, getAssemblyDistributor());
  return true;
}

void ReportManagerC::showReportList(const PString& classId, FileTreeGroup* group, QWidget* parent) {
  auto* list = new dlgReportListC(classId, group, parent, Qt::WindowFlags());
  list->setAssemblyDistributor(getAssemblyDistributor());
  list->setAttribute(Qt::WA_DeleteOnClose);
  list->show();
}
