// Helpers of the template engine's tests: display items of a small report tree, template objects
// of the test's own (two nested loops and a few tags), the engines and the core's journal.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QString>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "geomcore/IndexTreeDisplayItemI.h"
#include "geomcore/PStaticHtml.h"
#include "quilcore/quilcoreEngineControl.h"

extern "C" const quilcoreEngineControlS* quilcoreEngineControl();

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

inline const QString htmlFixtures = QUIL_SOURCE_DIR "/platform/geomcore/tests/fixtures/html/";

inline PRefPtr<DisplayIndexC> displayKey(int k0) { return PRefPtr<DisplayIndexC>(new DisplayIndexC(k0)); }
inline PRefPtr<DisplayIndexC> displayKey(int k0, int k1) {
  return PRefPtr<DisplayIndexC>(new DisplayIndexC(k0, k1));
}

// A custom item with a name (2), a class id (65) and a resolved path (67).
inline PRefPtr<IndexTreeDisplayItemCustomC> customItem(const QString& name) {
  PRefPtr<IndexTreeDisplayItemCustomC> item(new IndexTreeDisplayItemCustomC());
  item->setValue(displayKey(2), name);
  item->setValue(displayKey(65), "id-" + name);
  item->setValue(displayKey(67), "/parts/" + name);
  return item;
}

// A root with the parts A (matches A1, A2) and B (match B1).
inline PStaticItemT reportTree() {
  const PRefPtr<IndexTreeDisplayItemCustomC> root = customItem("root");
  for (const auto& [part, matches] :
       std::vector<std::pair<QString, QStringList>>{{"A", {"A1", "A2"}}, {"B", {"B1"}}}) {
    const PRefPtr<IndexTreeDisplayItemCustomC> item = customItem(part);
    for (const QString& match : matches) item->addChild(PStaticItemT(customItem(match).data()));
    root->addChild(PStaticItemT(item.data()));
  }
  return PStaticItemT(root.data());
}

inline std::vector<PStaticItemT> childrenOf(const PStaticItemT& item) {
  std::vector<PStaticItemT> children;
  if (item.isNull()) return children;
  const PRefPtr<IndexTreeDisplayItemListC> list = item->getChildList(IndexTreeDisplayItemI::childsAll);
  for (int i = 0; list && i < list->count(); ++i) children.push_back(list->getItem(i));
  return children;
}

// A loop over the line item's children: each child becomes node and line item of its pass, the
// last pass flagged. guarded: a failing pass is shown with message 11 and the loop goes on.
class childLoopC : public PStaticUserObjLoopBase {
 public:
  childLoopC(PStaticHtmlBase* engine, const char* name, bool guarded = false)
      : PStaticUserObjLoopBase(engine), name_(name), guarded_(guarded) {}
  PString BgnLoopTag() override { return PString(QString("do ") + name_); }
  PString EndLoopTag() override { return PString(QString("loop ") + name_); }
  void ExpandLoop(const PStaticItemT&, const PStaticItemT& line, PStaticLoopDataC* data) override {
    const std::vector<PStaticItemT> children = childrenOf(line);
    for (size_t i = 0; i < children.size(); ++i) {
      try {
        MakeHtmlForLoop(children[i], children[i], data, i + 1 == children.size());
      } catch (const std::exception&) {
        if (!guarded_) throw;
        engine_->ShowMessage(11, children[i]->getResolvedPath());
      }
    }
  }

 private:
  const char* name_;
  bool guarded_;
};

// A loop that repeats its block a number of times through the engine's loop steps.
class countLoopC : public PStaticUserObjLoopBase {
 public:
  countLoopC(PStaticHtmlBase* engine, long long count) : PStaticUserObjLoopBase(engine), count_(count) {}
  PString BgnLoopTag() override { return PString("do times"); }
  PString EndLoopTag() override { return PString("loop times"); }
  void LoopStart() override { done_ = 0; }
  int Condition() override { return done_ < count_; }
  int NextAvail() override { return done_ + 1 < count_; }
  void Increment() override { ++done_; }

 private:
  long long count_;
  long long done_ = 0;
};

// Tags: "label" (its parameters joined by "|"), "flag" ("1" for an item named A, "" else),
// "script" (a script element as text), "bold" (markup), "boom" (fails for an item named B).
class testTagsC : public PStaticUserObjBase {
 public:
  explicit testTagsC(PStaticHtmlBase* engine) : PStaticUserObjBase(engine) { objType_ = 4; }
  int ResolveTag(const PStaticItemT&, const PStaticItemT& line, const PString& tag,
                 PString& result) override {
    const QString name = line.isNull() ? QString() : line->getName().toQString();
    PStringList params;
    engine_->GetKeyParams(tag, params);
    if (engine_->CompareKey(tag, "label")) {
      QStringList texts;
      for (const PString& p : params) texts << p.toQString();
      result = PString(texts.join('|'));
    } else if (engine_->CompareKey(tag, "flag")) {
      result = PString(name == "A" ? "1" : "");
    } else if (engine_->CompareKey(tag, "script")) {
      result = PString("<script>x</script>");
    } else if (engine_->CompareKey(tag, "bold")) {
      result = PString("<b>" + PStaticHtmlBase::EscapeHtml(PString(name)).toQString() + "</b>");
      markResultAsMarkup();
    } else if (engine_->CompareKey(tag, "boom")) {
      if (name == "B") throw std::runtime_error("boom");
      result = PString("ok");
    } else {
      return 0;
    }
    return 1;
  }
};

// The page engine, counting the pictures it is asked for.
class countingHtmlC : public PStaticHtml {
 public:
  countingHtmlC() : PStaticHtml(nullptr) {}
  int WriteBitmap(const PString& source, const PString& target, int width, int height, int keepAspect,
                  PStaticHtmlRGB& background) override {
    targets.push_back(target.toQString());
    return PStaticHtml::WriteBitmap(source, target, width, height, keepAspect, background);
  }
  QStringList targets;
};

// The text engine with the test objects: "do parts" and "do matches" loops and the tags.
inline void addTestObjects(PStaticHtmlBase& engine, bool guarded = false) {
  engine.AddUserObject(new childLoopC(&engine, "parts", guarded));
  engine.AddUserObject(new childLoopC(&engine, "matches"));
  engine.AddUserObject(new testTagsC(&engine));
}

// The page engine of the test page: the test objects, and the report name set twice (the later
// value holds).
inline void setUpTestPage(PStaticHtml& engine) {
  addTestObjects(engine);
  engine.AddDefaultKeyValue("ReportName", "first");
  engine.AddDefaultKeyValue("ReportName", "Teile & <Muster>");
}

// Appends the test page (fixtures/html/page.html) made for the report tree to result.
inline void appendTestPage(PStaticHtml& engine, PString& result) {
  const PStaticItemT root = reportTree();
  ASSERT_EQ(engine.MakeHtmlPage(PString(htmlFixtures + "page.html"), result, root, root, false), 1)
      << engine.GetLastError().toQString().toStdString();
}

inline PStringList linesOf(const QString& text) {
  PStringList lines;
  for (const QString& line : text.split('\n')) lines.push_back(PString(line));
  return lines;
}

inline QString readText(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return QString::fromUtf8(file.readAll());
}

inline std::vector<std::string> coreJournal() {
  std::vector<std::string> lines;
  char buffer[4096];
  for (size_t i = 0; quilcoreEngineControl()->journalLine(i, buffer, sizeof buffer); ++i)
    lines.emplace_back(buffer);
  return lines;
}

// A new empty folder below the test program's folder.
inline QString freshFolder(const char* name) {
  const std::string folder = std::string(QUIL_TEST_BIN_DIR) + "/" + name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return QString::fromStdString(folder);
}

// The application that web pages need (offscreen in the tests).
inline QApplication& guiApp() {
  static int argc = 1;
  static char name[] = "geomcore_html_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}
