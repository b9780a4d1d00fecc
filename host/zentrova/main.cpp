// zentrova: the stand-in of the catalog host (see zentrovaHost.h).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "geomcore/geomcoreCatalog.h"
#include "hostOptions.h"
#include "zentrovaHost.h"

namespace {

// Flushes and closes standard output: a full disk or a closed pipe is a failure, not success.
bool closeOutput() {
  const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
  const int error = errno;
  const bool closed = std::fclose(stdout) == 0;
  if (flushed && closed) return true;
  std::fprintf(stderr, "zentrova: standard output: %s\n", std::strerror(flushed ? errno : error));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  hostOptionsS options;
  std::string error;
  if (!parseHostOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(hostUsageText(), stdout);
    return closeOutput() ? 0 : 1;
  }
  std::string installation = options.installation.empty() ? hostOwnInstallation() : options.installation;
  while (installation.size() > 1 && installation.back() == '/') installation.pop_back();
  if (installation.empty()) {
    std::fprintf(stderr, "zentrova: cannot tell the installation tree; give it with --inst\n");
    return 2;
  }

  // The installation's language, for the modules' translations of this run.
  if (!options.convert.language.empty()) setenv("TAVORIN_LANGUAGE", options.convert.language.c_str(), 1);
  // The catalog fixture a report run searches, read when the catalog index is first used.
  if (!options.report.reportClass.empty()) geomcoreSetCatalogFixture(options.report.catalog.c_str());
  hostSetWaitLimit(options.waitLimitSeconds);
  hostReportCrashes();
  zentrovaHostC host;
  if (!host.start(installation)) return 2;
  bool ok = host.registerServices();
  if (!options.hostScript.empty()) {
    int status = 0;
    if (!host.startSimulation(options.hostScript, &status)) {
      (void)host.stop();
      return status;
    }
  }
  // A report run loads the report library alone (hostRunReport), unless modules are named.
  const bool report = !options.report.reportClass.empty();
  const std::vector<std::string> modules =
      options.modules.empty() && !report ? host.pluginModules() : options.modules;
  if (modules.empty() && !report)
    std::printf("zentrova: no plug-in modules in %s\n", host.binFolder().c_str());
  ok = host.loadModules(modules) && ok;
  for (const std::string& name : options.createClasses) ok = host.createObject(name) && ok;
  if (!options.convert.caps.empty()) ok = hostPrintCaps(host, options.convert.caps) && ok;
  if (!options.convert.job.empty()) ok = hostConvertJob(host, options.convert) && ok;
  if (!options.convert.updatePages.empty()) ok = hostUpdatePages(host, options.convert) && ok;
  int reportStatus = 0;
  if (report) {
    reportStatus = hostRunReport(host, options.report);
    ok = reportStatus == 0 && ok;
  }
  // The call-backs due by now are made before the engine stops.
  host.waitForCallbacks();
  if (!options.hostJournal.empty()) ok = host.writeJournal(options.hostJournal) && ok;
  ok = host.stop() && ok;
  ok = host.unloadModules() && ok;
  std::printf("zentrova: %s\n", ok ? "done" : "done with errors");
  if (!closeOutput()) return 1;
  if (reportStatus != 0) return reportStatus;
  return ok ? 0 : 1;
}
