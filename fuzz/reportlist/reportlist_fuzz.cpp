// Any bytes as the files the report list window reads when it opens: "reports.cfg" (the stored
// reports of the type), then, after a line "----", "windows.cfg" (the saved window geometry and
// the tree header's saved state). The window shows one row per report the store lists, takes
// whatever state it can, and stores its own on closing; no crash, no hang.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTreeWidget>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "manager/ReportManagerC.h"
#include "viewer/dlgReportListC.h"

namespace {

void checkAt(bool ok, int line) {
  if (!ok) {
    std::fprintf(stderr, "reportlist_fuzz: the check of line %d failed\n", line);
    std::abort();
  }
}
#define check(ok) checkAt((ok), __LINE__)

void store(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
}

}  // namespace

// What Qt and the font libraries keep for the life of the process (caches of fonts, styles and
// the platform plug-in), which the leak check would take for leaks of an input.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt5Core.so\nleak:libQt5Gui.so\nleak:libQt5Widgets.so\nleak:libQt5WebKit.so\n"
         "leak:libQt5WebKitWidgets.so\nleak:libqoffscreen.so\nleak:libfreetype.so\nleak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString user = [] {
    char folder[] = "/tmp/reportlist_fuzz.XXXXXX";
    check(::mkdtemp(folder) != nullptr);
    // Removed at the end, after the application (made after this).
    static std::string made = folder;
    std::atexit([] { std::filesystem::remove_all(made); });
    qputenv("TAVORIN_USER", folder);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return QString::fromLocal8Bit(folder);
  }();
  static int argc = 1;
  static char name[] = "reportlist_fuzz";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
  const QString base = user + "/Reports";
  check(QDir(base).removeRecursively() && QDir().mkpath(base));
  const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
  const int split = bytes.indexOf("\n----\n");
  store(base + "/reports.cfg", split < 0 ? bytes : bytes.left(split));
  store(user + "/windows.cfg", split < 0 ? QByteArray() : bytes.mid(split + 6));

  const int stored = ReportManagerC().getReports(PString("Duplicates")).size();
  {
    dlgReportListC list(PString("Duplicates"), nullptr, nullptr);
    const auto* tree = list.findChild<QTreeWidget*>("tvReports");
    check(tree && tree->topLevelItemCount() == stored);
    // What the window keeps of itself reads back.
    list.restoreState(list.saveState());
  }
  return 0;
}
