// The fixture of the builders' tests through the 3D build driver: the stand-in's template folder,
// a pool folder in the test's folder, texts with the marks "@/" (the test's folder) and "%T" (the
// template folder) placed and trees shown with them, the simulated host started with the builders'
// host script, and the stand-in's documents handed to the host.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "QuilCadWin/scriptingProxy.h"
#include "invToolsTestSupport.h"

namespace invtoolstest {

class invBuildTest : public invToolsTest {
 protected:
  void SetUp() override {
    invToolsTest::SetUp();
    templates_ = std::string(QUIL_INST_DIR) + "/cad/inventor/templates";
    std::filesystem::create_directories(dir_ / "pool");
  }

  // The text with each mark replaced by its value.
  static std::string replaced(std::string text,
                              const std::vector<std::pair<std::string, std::string>>& marks) {
    for (const auto& [mark, value] : marks)
      for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
    return text;
  }
  // The text with the test's folder for "@/" and the template folder for "%T".
  std::string placed(const std::string& text) const {
    return replaced(text, {{"%T", templates_}, {"@/", dir_.string() + "/"}});
  }
  // The tree with the test's folder shown as "@" and the template folder as "%T".
  metaObjectC shown(metaTreePtrT tree) const {
    const std::string text = replaced(canon(tree), {{dir_.string(), "@"}, {templates_, "%T"}});
    metaTreePtrT root = nullptr;
    EXPECT_EQ(store().parseString(text, &root), 0u) << text;
    return metaObjectC(root, true);
  }

  // The host started with a script of the test's own: the call-backs answered in order (every
  // later one, and all without answers, true), then the rules; an assembly builder's keys too
  // when assemblies is set.
  void startScript(const std::string& answers, const std::string& rules, bool assemblies) {
    const std::string path = at("host." + std::to_string(getpid()) + ".psx");
    std::ofstream(path) << placed(builderHostScript(answers, rules, assemblies));
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(path));
  }
  // Hands the host's object "inventor" the stand-in's documents, for rules that open files.
  void handDocuments() {
    mzIDispatchC holder = mzIDispatchC::createObject("test.inventor");
    ASSERT_TRUE(holder.isValid());
    mzComVariantC value;
    value = QuilCadWin::createScriptingProxy(documents_.get());
    EXPECT_EQ(holder.setProperty(mzComStringC("Documents"), value), 0u);
  }

  std::string templates_;
};

}  // namespace invtoolstest
