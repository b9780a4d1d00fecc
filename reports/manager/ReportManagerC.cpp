/*
 * Store operations are passed on to the private object, while the store's paths and the generators
 * are worked out here. The three filtered queries share one lookup and differ only in the key they
 * pass. Generators come from the reportTypes() table, whose create functions are called anew for
 * each request.
 */
#include "manager/ReportManagerC.h"

#include "manager/ReportManagerCPrivate.h"
#include "manager/reportTypes.h"
#include "quilcore/PPathName.h"

ReportGeneratorI::~ReportGeneratorI() = default;

ReportManagerC::ReportManagerC() : d_(new ReportManagerCPrivate(this)) {}

// The manager alone owns d_, so copying is deleted in the header: a copy would delete it twice.
ReportManagerC::~ReportManagerC() { delete d_; }

PString ReportManagerC::getBasePath() const { return PString("$TAVORIN_USER/Reports/").resolved(); }

PString ReportManagerC::getConfigPath() const {
  return PString("$TAVORIN_USER/Reports/reports.cfg").resolved();
}

PString ReportManagerC::getGlobalPath(const PString& classId, const PString& path) {
  const PString classFolder = PPathName::MergeDirAndFile(getBasePath(), classId);
  // The check must come before the join: with "..", the joined path would lead to the base folder,
  // not to a report's.
  if (!ReportManagerCPrivate::isReportFolder(classFolder.toQString(), path.toQString())) return {};
  return PPathName::MergeDirAndFile(classFolder, path);
}

bool ReportManagerC::addReport(const PString& classId, ReportDescriptor& descriptor) {
  return d_->addReport(classId, descriptor);
}

bool ReportManagerC::deleteReport(const PString& classId, const PString& path) {
  return d_->deleteReport(classId, path);
}

QList<ReportDescriptor> ReportManagerC::getReports(const PString& classId) { return d_->reports(classId); }

QList<ReportDescriptor> ReportManagerC::getReportsByIndexPath(const PString& classId, const PString& value) {
  return d_->reports(classId, ReportManagerCPrivate::keyE::indexPath, value);
}

QList<ReportDescriptor> ReportManagerC::getReportsByName(const PString& classId, const PString& value) {
  return d_->reports(classId, ReportManagerCPrivate::keyE::name, value);
}

QList<ReportDescriptor> ReportManagerC::getReportsByPath(const PString& classId, const PString& value) {
  return d_->reports(classId, ReportManagerCPrivate::keyE::path, value);
}

PRefPtr<ReportGeneratorI> ReportManagerC::getReportGenerator(const PString& classId) {
  for (const reportTypeS& type : reportTypes()) {
    // The first row with the id wins, so a second type with the same id could not be reached here.
    if (classId == PString(type.classId)) return PRefPtr<ReportGeneratorI>(type.create());
  }
  return {};
}

QList<PRefPtr<ReportGeneratorI>> ReportManagerC::getReportGenerators() {
  QList<PRefPtr<ReportGeneratorI>> generators;
  for (const reportTypeS& type : reportTypes()) generators.append(PRefPtr<ReportGeneratorI>(type.create()));
  return generators;
}
