// The viewer's script bridge: a report page in an offscreen web view calls it as the viewer adds
// it ("zentrova"), against the catalog host in-process on a host script. What each call did (the
// host's journal, the host application's commands, the tree views' selections, the links handed
// to the desktop, the calling thread's last error) is compared with an expected file as a tree.
#include "viewer/JSReportProxyC.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMetaMethod>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <ostream>
#include <string>
#include <vector>

#include "QuilCore/loader/mzComLastError.h"
#include "QuilCore/qt/mzComStringQt.h"
#include "geomcore/FileTreeGroup.h"
#include "geomcore/IndexTreeC.h"
#include "geomcore/geomcoreCatalog.h"
#include "quilgui/PApplication.h"
#include "reportTestSupport.h"

namespace {

std::string viewerData(const std::string& name) {
  return std::string(QUIL_SOURCE_DIR) + "/reports/tests/data/viewer/" + name;
}

// One call of a page into the bridge.
struct bridgeCaseS {
  const char* name;      // the test's name and the CASE of the expected file
  const char* expected;  // the file of expected effects
  const char* script;    // the host script
  const char* call;      // the page's script
  bool treeGroup = true;
  const char* application = "Zentrova";
};

// A failing case is named by its test's name.
void PrintTo(const bridgeCaseS& c, std::ostream* out) { *out << c.name; }

const bridgeCaseS bridgeCases[] = {
    // Opening a part: the proxy hands out the application; line ids other than -1 go into the
    // part identifier, 0 included.
    {"OpenPartWithLineAndSubLine", "parts.expected", "host.psx", "zentrova.openPart('VIEW', 'BOLT', 3, 1)"},
    {"OpenPartWithLineZeroAndNoSubLine", "parts.expected", "host.psx",
     "zentrova.openPart('VIEW', 'BOLT', 0, -1)"},
    {"OpenPartOfTwoNodesTakesTheCatNode", "parts.expected", "host.psx",
     "zentrova.openPart('VIEW', 'TWIN', -1, -1)"},
    {"OpenPartWithoutNodeOpensNothing", "parts.expected", "host.psx",
     "zentrova.openPart('VIEW', 'NONE', 3, 1)"},
    {"OpenPartWithoutProxyCallsNothing", "parts.expected", "noproxy.psx",
     "zentrova.openPart('VIEW', 'BOLT', 3, 1)"},
    {"OpenPartWithoutApplication", "parts.expected", "noapplication.psx",
     "zentrova.openPart('VIEW', 'BOLT', 3, 1)"},
    // The part comparison: line settings only for ids above 0; a path that cannot be resolved
    // stops before anything is loaded; a file result is its folder and file name merged.
    {"ComparePartLoadsBothAndShowsThePage", "compare.expected", "host.psx",
     "zentrova.comparePart('VIEW', 'BOLT', 5, 1, 'VIEW', 'TWIN', 0, -1)"},
    {"ComparePartWithoutFirstPathLoadsNothing", "compare.expected", "host.psx",
     "zentrova.comparePart('VIEW', 'EMPTY', 5, 1, 'VIEW', 'BOLT', 2, 3)"},
    {"ComparePartWithoutSecondPathLoadsNothing", "compare.expected", "host.psx",
     "zentrova.comparePart('VIEW', 'BOLT', 5, 1, '', '', 2, 3)"},
    {"ComparePartOfAFileResult", "compare.expected", "host.psx",
     "zentrova.comparePart('/daten/teile', 'welle.stp', 2, 3, 'VIEW', 'BOLT', -1, 0)"},
    {"AddComparePartPassesItsLineIds", "compare.expected", "host.psx",
     "zentrova.addComparePart('VIEW', 'TWIN', 4, 0)"},
    {"AddComparePartWithoutPathAddsNothing", "compare.expected", "host.psx",
     "zentrova.addComparePart('VIEW', 'EMPTY', 4, 0)"},
    {"ShowPartCompare", "compare.expected", "host.psx", "zentrova.showPartCompare()"},
    {"ClearCompareParts", "compare.expected", "host.psx", "zentrova.clearCompareParts()"},
    // Without the host's application every comparison call has no effect but the last error.
    {"ComparePartWithoutApplication", "compare.expected", "noapplication.psx",
     "zentrova.comparePart('VIEW', 'BOLT', 5, 1, 'VIEW', 'TWIN', 0, -1)"},
    {"AddComparePartWithoutApplication", "compare.expected", "noapplication.psx",
     "zentrova.addComparePart('VIEW', 'TWIN', 4, 0)"},
    {"ShowPartCompareWithoutApplication", "compare.expected", "noapplication.psx",
     "zentrova.showPartCompare()"},
    {"ClearComparePartsWithoutApplication", "compare.expected", "noapplication.psx",
     "zentrova.clearCompareParts()"},
    // The catalog tree: only inside the catalog host; without a tree group the command alone.
    {"OpenDirectorySelectsTheCatNode", "tree.expected", "host.psx", "zentrova.openDirectory('VIEW', 'TWIN')"},
    {"OpenDirectoryInAnotherApplication", "tree.expected", "host.psx",
     "zentrova.openDirectory('VIEW', 'TWIN')", true, "Berichte"},
    {"OpenDirectoryWithoutTreeGroup", "tree.expected", "host.psx", "zentrova.openDirectory('VIEW', 'TWIN')",
     false},
    {"OpenDirectoryWithoutNode", "tree.expected", "host.psx", "zentrova.openDirectory('VIEW', 'NONE')"},
    {"OpenCatalogSelectsTheCatalog", "tree.expected", "host.psx", "zentrova.openCatalog('Normteile DIN')"},
    {"OpenCatalogInAnotherApplication", "tree.expected", "host.psx", "zentrova.openCatalog('Normteile DIN')",
     true, "Berichte"},
    {"OpenCatalogWithoutTreeGroup", "tree.expected", "host.psx", "zentrova.openCatalog('Normteile DIN')",
     false},
    {"OpenCatalogWithoutCatalog", "tree.expected", "host.psx", "zentrova.openCatalog('Keine')"},
    // Links for the desktop: the web and mail only.
    {"OpenExternalLinkOfTheWeb", "links.expected", "host.psx",
     "zentrova.openExternalLink('https://example.org')"},
    {"OpenExternalLinkOfMail", "links.expected", "host.psx", "zentrova.openExternalLink('mailto:a@b.c')"},
    {"OpenExternalLinkIgnoresALocalProgram", "links.expected", "host.psx",
     "zentrova.openExternalLink('file:///bin/sh')"},
    {"OpenExternalLinkIgnoresAScript", "links.expected", "host.psx",
     "zentrova.openExternalLink('javascript:x')"},
};

// A tree of the store, released with its chain.
class treeC {
 public:
  treeC(IMetaTreeApi& store, metaTreePtrT root) : store_(store), root_(root) {}
  ~treeC() {
    while (root_) {
      metaTreePtrT next = nullptr;
      (void)store_.getNextSibling(root_, &next);
      (void)store_.releaseNode(root_);
      root_ = next;
    }
  }
  treeC(const treeC&) = delete;
  treeC& operator=(const treeC&) = delete;
  metaTreePtrT root() const { return root_; }

 private:
  IMetaTreeApi& store_;
  metaTreePtrT root_;
};

// A new element of the name with one string child per text, as the last child of parent.
void appendTexts(IMetaTreeApi& store, metaTreePtrT parent, std::string_view name, const QStringList& texts) {
  metaTreePtrT element = nullptr;
  ASSERT_EQ(store.createChild(parent, name, -1, &element), 0u);
  for (const QString& text : texts) {
    metaTreePtrT value = nullptr;
    ASSERT_EQ(store.newStringNode(text.toStdString(), &value), 0u);
    ASSERT_EQ(store.appendChild(value, element), 0u);
  }
}

// The calling thread's last error as its source and description; none without one.
QStringList lastError() {
  const mzComPtrT<mzIException> error = mzComGetLastError();
  if (!error.isValid()) return {};
  mzComStringC source, description;
  (void)error->getSource(source);
  (void)error->getDescription(description);
  return {toQString(source), toQString(description)};
}

// The bridge's catalog (data/viewer/viewer.catalog) for the test, the sample catalog again
// afterwards.
class bridgeCatalogTest : public reportHostTest {
 protected:
  void SetUp() override {
    reportHostTest::SetUp();
    useCatalog(viewerData("viewer.catalog"));
  }
  void TearDown() override {
    useCatalog(reportSampleCatalog());
    QCoreApplication::setApplicationName("Zentrova");
    reportHostTest::TearDown();
  }
  static void useCatalog(const std::string& path) {
    geomcoreSetCatalogFixture(path.c_str());
    geomcoreReloadCatalog();
    ASSERT_EQ(IndexTreeC::instance()->getMessage(), "") << path;
  }
};

// The bridge added as the viewer adds it to every frame of a page that a view shows.
class viewerBridgeTest : public bridgeCatalogTest, public ::testing::WithParamInterface<bridgeCaseS> {
 protected:
  std::string script() const override { return "viewer/" + std::string(GetParam().script); }
};

TEST_P(viewerBridgeTest, PageCallDoesWhatTheExpectedFileSays) {
  const bridgeCaseS& c = GetParam();
  QWebView view;
  auto* bridge = new JSReportProxyC(&view);
  FileTreeGroup group;
  if (c.treeGroup) bridge->setFileTreeGroup(&group);
  QWebFrame* frame = view.page()->mainFrame();
  QObject::connect(frame, &QWebFrame::javaScriptWindowObjectCleared, bridge,
                   [frame, bridge] { frame->addToJavaScriptWindowObject("zentrova", bridge); });
  QFile page(QString::fromStdString(viewerData("page.html")));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  view.setHtml(QString::fromUtf8(page.readAll()));
  QCoreApplication::setApplicationName(c.application);
  (void)PApplication::takeCommands();
  (void)FileTreeGroup::takeSelections();
  desktopLinksC links;

  const QVariant answer = frame->evaluateJavaScript(QString(c.call) + "; 'called'");
  const QStringList error = lastError();
  EXPECT_EQ(answer.toString(), "called") << "the page could not call the bridge";

  IMetaTreeApi& store = *host_.store();
  simulation().waitForCallbacks();
  metaTreePtrT actualCase = nullptr;
  ASSERT_EQ(store.newElementNode("CASE", &actualCase), 0u);
  const treeC actual(store, actualCase);
  appendTexts(store, actualCase, "NAME", {c.name});
  ASSERT_EQ(store.appendChild(simulation().journalTree(), actualCase), 0u);
  appendTexts(store, actualCase, "COMMANDS", PApplication::takeCommands());
  appendTexts(store, actualCase, "SELECTIONS", FileTreeGroup::takeSelections());
  QStringList opened;
  for (const QUrl& link : links.links) opened.append(link.toString());
  appendTexts(store, actualCase, "LINKS", opened);
  appendTexts(store, actualCase, "LASTERROR", error);
  std::string text;
  (void)store.writeString(actualCase, &text, 1, 1);

  metaTreePtrT read = nullptr;
  ASSERT_EQ(store.readFile(viewerData(c.expected).c_str(), &read), 0u) << c.expected;
  const treeC expectedCases(store, read);
  metaTreePtrT pattern = nullptr;
  ASSERT_EQ(store.newElementNode("CASE", &pattern), 0u);
  const treeC patternTree(store, pattern);
  appendTexts(store, pattern, "NAME", {c.name});
  metaTreePtrT expected = nullptr;
  ASSERT_EQ(store.findMatch(pattern, expectedCases.root(), 1, &expected), 0u);
  ASSERT_NE(expected, nullptr) << c.expected << " has no CASE " << c.name << "; the call did\n" << text;
  int32_t equal = 0;
  ASSERT_EQ(store.compareTrees(actualCase, expected, 1, &equal), 0u);
  EXPECT_TRUE(equal) << "the call did\n" << text;
}

INSTANTIATE_TEST_SUITE_P(pageCalls, viewerBridgeTest, ::testing::ValuesIn(bridgeCases),
                         [](const ::testing::TestParamInfo<bridgeCaseS>& info) { return info.param.name; });

// The slots as the pages see them: their order and their parameter names.
TEST(JSReportProxyC, SlotsHaveTheOrderAndParameterNamesThePagesCall) {
  const struct {
    const char* signature;
    QList<QByteArray> parameters;
  } expected[] = {
      {"openDirectory(QString,QString)", {"classification", "classId"}},
      {"openCatalog(QString)", {"catalog"}},
      {"openPart(QString,QString,int,int)", {"classification", "classId", "lineId", "lineSubId"}},
      {"comparePart(QString,QString,int,int,QString,QString,int,int)",
       {"pClassification", "pClassId", "pLineId", "pLineSubId", "classification", "classId", "lineId",
        "lineSubId"}},
      {"addComparePart(QString,QString,int,int)", {"classification", "classId", "lineId", "lineSubId"}},
      {"showPartCompare()", {}},
      {"clearCompareParts()", {}},
      {"openExternalLink(QString)", {"link"}},
  };
  const QMetaObject& meta = JSReportProxyC::staticMetaObject;
  ASSERT_EQ(meta.methodCount() - meta.methodOffset(), int(std::size(expected)));
  for (int i = 0; i < int(std::size(expected)); ++i) {
    const QMetaMethod method = meta.method(meta.methodOffset() + i);
    EXPECT_EQ(method.methodSignature(), expected[i].signature) << i;
    EXPECT_EQ(method.methodType(), QMetaMethod::Slot) << i;
    EXPECT_EQ(method.access(), QMetaMethod::Public) << i;
    EXPECT_EQ(method.returnType(), QMetaType::Void) << i;
    EXPECT_EQ(method.parameterNames(), expected[i].parameters) << i;
  }
}

TEST(JSReportProxyC, LineSettingsHoldOnlyIdsAboveZero) {
  const struct {
    int lineId, lineSubId;
    const char* settings;
  } cases[] = {
      {5, 0, "{LINEID=5},"}, {5, 2, "{LINEID=5},{LINESUBID=2},"},   {0, 7, "{LINESUBID=7},"}, {0, -1, ""},
      {-1, -1, ""},          {12, 1, "{LINEID=12},{LINESUBID=1},"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JSReportProxyC::makeLineSettings(c.lineId, c.lineSubId).toQString(), c.settings)
        << c.lineId << " " << c.lineSubId;
  }
}

// Part paths of the bridge's catalog, as the comparison resolves them.
using partPathTest = bridgeCatalogTest;

TEST_F(partPathTest, TheFirstNodesDataPathElseTheFileOfFolderAndName) {
  const struct {
    const char *classification, *classId, *path;
  } cases[] = {
      {"VIEW", "BOLT", "/catalog/norm/bolt.stl"},
      // The first node, with no preference for the category "cat".
      {"VIEW", "TWIN", "/catalog/lager/twin.stl"},
      {"VIEW", "EMPTY", ""},
      {"/daten/teile", "welle.stp", "/daten/teile/welle.stp"},
      {"/daten/teile/", "welle.stp", "/daten/teile/welle.stp"},
      {"", "welle.stp", "welle.stp"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JSReportProxyC::resolvePartPath(c.classification, c.classId).toQString(), c.path)
        << c.classification << " " << c.classId;
  }
}

}  // namespace
