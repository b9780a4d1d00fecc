#include "manager/ReportManagerC.h"

#include "QuilCore/loader/PPrivateData.h"
#include "manager/reportTypes.h"
#include "quilcore/PPathName.h"

// Holds the back pointer to its manager; the store operations live here.
class ReportManagerCPrivate : public PPrivateData<ReportManagerC> {
 public:
  using PPrivateData<ReportManagerC>::PPrivateData;
};

ReportGeneratorI::~ReportGeneratorI() = default;

void SummaryGeneratorI::addUserObjects(PStaticHtml*, QList<PStaticUserObjBase*>&) {}

SummaryGeneratorI::~SummaryGeneratorI() = default;

ReportManagerC::ReportManagerC() : d_(new ReportManagerCPrivate(this)) {}

ReportManagerC::~ReportManagerC() { delete d_; }

PString ReportManagerC::getBasePath() const { return PString("$TAVORIN_USER/Reports/").resolved(); }

PString ReportManagerC::getConfigPath() const {
  return PString("$TAVORIN_USER/Reports/reports.cfg").resolved();
}

PString ReportManagerC::getGlobalPath(const PString& classId, const PString& path) {
  return PPathName::MergeDirAndFile(PPathName::MergeDirAndFile(getBasePath(), classId), path);
}

PRefPtr<ReportGeneratorI> ReportManagerC::getReportGenerator(const PString& classId) {
  for (const reportTypeS& type : reportTypes()) {
    if (classId == PString(type.classId)) return PRefPtr<ReportGeneratorI>(type.create());
  }
  return {};
}

QList<PRefPtr<ReportGeneratorI>> ReportManagerC::getReportGenerators() {
  QList<PRefPtr<ReportGeneratorI>> generators;
  for (const reportTypeS& type : reportTypes()) generators.append(PRefPtr<ReportGeneratorI>(type.create()));
  return generators;
}
