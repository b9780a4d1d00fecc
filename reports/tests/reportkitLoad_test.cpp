// The report library opened and closed at run time in a process that does not link it: what it
// exports, and what its load and unload leave behind.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <string>

#include "QuilCadSystem/mzGlobalCleanup.h"
#include "quilcore/PString.h"

namespace {

const char* const library = QUIL_INST_DIR "/bin/x86/64/reportkit.so";

int ownCleanups = 0;
bool countOwnCleanup() {
  ++ownCleanups;
  return true;
}

TEST(reportkitLoad, ExportsOnlyTheFourClassesOfTheHost) {
  const std::string command = std::string(QUIL_NM) + " -D -C --defined-only '" + library + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  QStringList foreign;
  int exported = 0;
  char line[4096];
  while (fgets(line, sizeof line, pipe)) {
    const QString symbol = QString::fromUtf8(line).trimmed().section(' ', 2);
    // The sanitizer build's function-type checks give function types type information of their own.
    if (symbol.startsWith("typeinfo") && symbol.endsWith(")")) continue;
    // Its coverage instrumentation can leave the linker's bounds of its counter sections exported.
    if (symbol.startsWith("__start___sancov_") || symbol.startsWith("__stop___sancov_")) continue;
    // The linker's own section marks.
    if (symbol.isEmpty() || QStringList({"_init", "_fini", "__bss_start", "_edata", "_end"}).contains(symbol))
      continue;
    bool ours = false;
    for (const char* name :
         {"ReportManagerC", "ReportDescriptor", "ReportGeneratorI", "AssemblyDistributorAwareI"}) {
      const QString n = QString::fromLatin1(name);
      ours = ours || symbol.startsWith(n + "::") || symbol.endsWith(" " + n);
    }
    if (ours)
      ++exported;
    else
      foreign << symbol;
  }
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_GT(exported, 0);
  EXPECT_TRUE(foreign.isEmpty()) << foreign.join('\n').toStdString();
}

TEST(reportkitLoad, OpensAndClosesLeavingOtherModulesCleanupsRegistered) {
  mzRegisterGlobalCleanup(&countOwnCleanup, 0);
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  EXPECT_NE(dlsym(handle, "_ZN14ReportManagerCC1Ev"), nullptr);
  EXPECT_EQ(dlsym(handle, "_Z11reportTypesv"), nullptr);
  ASSERT_EQ(dlclose(handle), 0) << dlerror();
  EXPECT_EQ(ownCleanups, 0);
  // Unloaded: opening it without loading finds nothing.
  EXPECT_EQ(dlopen(library, RTLD_NOW | RTLD_NOLOAD), nullptr);
  mzRunGlobalCleanupFor(reinterpret_cast<const void*>(&countOwnCleanup));
  EXPECT_EQ(ownCleanups, 1);
}

// The resource tree's files: the two icons, the dialog forms and one catalogue per language.
QStringList resourceFiles() {
  QStringList files = {":/icons/arrow_down.png", ":/icons/arrow_up.png"};
  files << ":/forms/dlgRequestForPrices.ui"
        << ":/forms/dlgSendMail.ui"
        << ":/forms/dlgCustomVariables.ui"
        << ":/forms/dlgSearchOptions.ui"
        << ":/forms/dlgSearchResults.ui"
        << ":/forms/dlgDuplicateOptions.ui"
        << ":/forms/dlgReportList.ui"
        << ":/forms/dlgSupplierBranchOptions.ui"
        << ":/forms/dlgKanbanOptions.ui";
  for (const char* code : {"de", "cz", "es", "en", "fr", "zh", "ru", "it", "ja", "ko", "pl", "pt"}) {
    files << QString(":/translations/reportkit_%1.qm").arg(QLatin1String(code));
  }
  return files;
}

TEST(reportkitLoad, HoldsItsResourcesAndEnglishTextsWhileLoadedOnly) {
  ASSERT_EQ(setenv("TAVORIN_LANGUAGE", "en", 1), 0);
  for (const QString& file : resourceFiles()) EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  for (const QString& file : resourceFiles()) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
  EXPECT_EQ(PString::translate("Dubletten Report", "reportkit").toQString(), "Duplicates Report");
  EXPECT_EQ(PString::translate("Kein Text der Tabelle", "reportkit").toQString(), "Kein Text der Tabelle");
  ASSERT_EQ(dlclose(handle), 0) << dlerror();
  for (const QString& file : resourceFiles()) EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
}

}  // namespace
