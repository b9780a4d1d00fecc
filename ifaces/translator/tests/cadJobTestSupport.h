// The setting of the conversion-job tests of a link whose CAD stand-in runs as a program of its
// own: the host in process, a folder of the test's own with its inputs ("in"), the output folder
// ("out"), the user's folder ("user", the restart counter's file) and TEMP, a private running
// object table, the engine's waits scaled to a thousandth, the installation's registry and the
// stand-in's control file. What a job leaves is read back masked: the run's folder written as
// "RUN", its inputs as "$DIR", its TEMP as "$TMP", the private part of a job folder's and a
// preview file's name left out.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "hostRunTree.h"
#include "translatorTestSupport.h"

// What differs between the links' job tests.
struct cadJobSettingsS {
  const char* folder;           // the tests' folder below QUIL_TEST_BIN_DIR
  const char* runningPattern;   // mkdtemp pattern of the running object table (a short path)
  const char* controlVariable;  // the environment variable that names the stand-in's control file
  const char* controlFile;      // its name in the test's folder
  const char* counterFile;      // the restart counter's file in the user's folder
  const char* jobFolder;        // the prefix of a job's private folder under TEMP
  const char* pidFile;          // the file the stand-in's program writes its process id into
};

class cadJobTestC : public translatorHostTest {
 protected:
  explicit cadJobTestC(const cadJobSettingsS& settings) : settings_(settings) {}

  void SetUp() override {
    translatorHostTest::SetUp();
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '-';
    dir_ =
        std::filesystem::path(QUIL_TEST_BIN_DIR) / settings_.folder / (name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    for (const char* sub : {"in", "out", "user"}) std::filesystem::create_directories(dir_ / sub);
    // The running object table's sockets need a short path.
    std::string pattern = settings_.runningPattern;
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    running_ = pattern;
    ::setenv("TEMP", (dir_ / "temp").c_str(), 1);
    // The check-in's previews go to the system's temporary folder.
    if (const char* set = std::getenv("TMPDIR")) previousTmpdir_ = set;
    ::setenv("TMPDIR", (dir_ / "temp").c_str(), 1);
    ::setenv("tavorin_user", (dir_ / "user").c_str(), 1);
    ::setenv("QUIL_RUNNING_OBJECTS", running_.c_str(), 1);
    ::setenv("QUIL_ENGINE_TIME_SCALE", "0.001", 1);
    ::setenv("QUIL_REGISTRY_MACHINE", QUIL_INST_DIR "/cad/HKEY_LOCAL_MACHINE.reg", 1);
    ::setenv(settings_.controlVariable, (dir_ / settings_.controlFile).c_str(), 1);
  }
  // After the test's own tear-down has ended its programs.
  void TearDown() override {
    for (const char* setting : {"TEMP", "tavorin_user", "QUIL_RUNNING_OBJECTS", "QUIL_ENGINE_TIME_SCALE",
                                "QUIL_REGISTRY_MACHINE", settings_.controlVariable})
      ::unsetenv(setting);
    if (previousTmpdir_.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", previousTmpdir_.c_str(), 1);
    translatorHostTest::TearDown();
    std::error_code failed;
    std::filesystem::remove_all(dir_, failed);
    if (!running_.empty()) std::filesystem::remove_all(running_, failed);
  }

  // TEMP made a folder of the run, or a file (no private folder can be made under it).
  void makeTemp(bool folder) {
    if (folder)
      std::filesystem::create_directories(dir_ / "temp");
    else
      std::ofstream(dir_ / "temp") << "a file\n";
  }
  // The program the last creation started, remembered.
  void notePrograms() {
    long pid = 0;
    std::ifstream(dir_ / settings_.pidFile) >> pid;
    if (pid > 0 && std::find(programs_.begin(), programs_.end(), pid) == programs_.end())
      programs_.push_back(static_cast<pid_t>(pid));
  }
  // The position (from 1) of the program that wrote the process id last among those started; 0
  // for none.
  long servingProgram() const {
    long pid = 0;
    std::ifstream(dir_ / settings_.pidFile) >> pid;
    const auto program = std::find(programs_.begin(), programs_.end(), static_cast<pid_t>(pid));
    return program == programs_.end() ? 0 : program - programs_.begin() + 1;
  }
  // Each program started waited for, killed first when it never ends by itself, and killed when it
  // does not end (a failure unless quiet).
  void waitForPrograms(bool quiet, bool neverEnds) {
    if (neverEnds)
      for (pid_t pid : programs_) ::kill(pid, SIGKILL);
    for (pid_t pid : programs_)
      if (!processGone(pid)) {
        if (!quiet) ADD_FAILURE() << "the program " << pid << " is still running; killed";
        ::kill(pid, SIGKILL);
        (void)processGone(pid);
      }
    programs_.clear();
  }
  // The restart counter in the user's file; -1 without one.
  int counter() const {
    std::ifstream in(dir_ / "user" / settings_.counterFile);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find("RestartCounter=");
    return at == std::string::npos ? -1 : std::stoi(text.substr(at + 15));
  }
  // The text with the run's folders masked and the private parts of names left out.
  std::string masked(std::string text) const {
    text = replaced(text, (dir_ / "temp").string(), "$TMP");
    text = replaced(text, (dir_ / "in").string(), "$DIR");
    text = replaced(text, dir_.string(), "RUN");
    text = std::regex_replace(text, std::regex(std::string(settings_.jobFolder) + "[0-9a-zA-Z]{6,}"),
                              settings_.jobFolder);
    return std::regex_replace(text, std::regex("preview[A-Za-z0-9]{6}\\."), "preview#.");
  }
  metaObjectC maskedTree(metaTreePtrT node) const { return parseTree(masked(canon(node))); }
  // The host journal's calls of the objects named, masked.
  metaObjectC hostCalls(const std::vector<std::string>& objects) const {
    const metaObjectC journal(host_.simulation()->journalTree(), true);
    std::string kept = "JOURNAL(";
    for (metaTreePtrT call = metaops::firstChild(journal.getThis()); call;
         call = metaops::nextSibling(call)) {
      const std::vector<std::string> object = textsOf(childNamed(call, "OBJECT"));
      if (!object.empty() && std::find(objects.begin(), objects.end(), object[0]) != objects.end())
        kept += " " + canon(call);
    }
    return parseTree(masked(kept + " )"));
  }
  // The values the restart counter was given, in order (host journal).
  std::vector<std::string> counterWrites() const {
    const metaObjectC journal(host_.simulation()->journalTree(), true);
    std::vector<std::string> values;
    for (metaTreePtrT call = metaops::firstChild(journal.getThis()); call; call = metaops::nextSibling(call))
      if (textsOf(childNamed(call, "MEMBER")) == std::vector<std::string>{"AddEntry"})
        values.push_back(textsOf(childNamed(call, "ARGS")).back());
    return values;
  }
  // The files below the folder, relative to it, masked and sorted.
  std::vector<std::string> filesBelow(const std::filesystem::path& folder) const {
    std::vector<std::string> found;
    if (std::filesystem::is_directory(folder))
      for (const std::filesystem::directory_entry& entry :
           std::filesystem::recursive_directory_iterator(folder))
        found.push_back(masked(std::filesystem::relative(entry.path(), folder).string()));
    std::sort(found.begin(), found.end());
    return found;
  }

  // The job's RESULT: its RESTEXT and OUTPUTDATA where it has them, masked.
  metaObjectC jobResult(const metaObjectC& job) const {
    std::string result = "RESULT(";
    for (const char* key : {"RESTEXT", "OUTPUTDATA"})
      if (const metaTreePtrT element = childNamed(job.getThis(), key)) result += " " + canon(element);
    return parseTree(masked(result + " )"));
  }
  // HOST: the host's calls of the exchange service, the add-in and the option service.
  metaObjectC jobHostCalls() const {
    return parseTree("HOST( " + canon(hostCalls({"xchg", "addin", "options"}).getThis()) + " )");
  }
  // The files below the folder as the key's texts.
  metaObjectC filesElement(const char* key, const std::filesystem::path& folder) const {
    std::string files = std::string(key) + "(";
    for (const std::string& file : filesBelow(folder)) files += " \"" + file + "\"";
    return parseTree(files + " )");
  }
  // The journal file of the test's folder, masked, under the key.
  metaObjectC journalElement(const char* key, const std::string& file) const {
    return parseTree(std::string(key) + "( " + canon(maskedTree(readTree(dir_ / file).getThis()).getThis()) +
                     " )");
  }

  std::filesystem::path dir_;
  std::filesystem::path running_;
  std::vector<pid_t> programs_;

 private:
  cadJobSettingsS settings_;
  std::string previousTmpdir_;
};
