// The metatree tool run as a user runs it, on every kind of file and output: its exit status,
// its message, what it printed and what the files are afterwards.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "fileCaseSupport.h"
#include "metaTextFormat.h"
#include "storeTestSupport.h"

namespace {

using namespace filecase;

// Each table row is prepared in a scratch folder of its own, its watched paths are recorded, the
// tool is started there as a child process, and then its exit status, its streams and the recorded
// states are compared. The record has to be taken after the setup and before the run, since the
// expected end state is derived from it. The second test uses the same runner without the table,
// to check how the argument parser treats leading dashes.
constexpr const char* kTool = QUIL_INST_DIR "/bin/x86/64/metatree";

// Runs the tool in the scratch folder (so names are relative, as a user types them).
childS runTool(const fs::path& scratch, const std::vector<std::string>& args, childOptionsS options) {
  // The folder change and the exec happen in the child, so the test process keeps its own working
  // directory and goes on to the next row.
  return runChild(
      [&]() {
        // 124 here and 127 below lie outside the tool's own statuses 0, 1 and 2, so a launch that
        // failed cannot pass for a result of the tool.
        if (::chdir(scratch.c_str()) != 0) return 124;
        // execv takes pointers to non-const char, hence the casts; the strings belong to kTool and
        // args, which outlive the call.
        std::vector<char*> argv{const_cast<char*>(kTool)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        ::execv(kTool, argv.data());
        return 127;
      },
      options, scratch);
}

// What the run may do to a watched path: kept demands the same state as before, rewritten allows
// only the bytes and the size to change, to those of the canonical text.
enum class afterE { kept, rewritten };

struct toolCaseS {
  const char* what;
  std::function<void(const fs::path&)> setup;
  std::vector<std::string> args;
  std::string input;   // standard input, relative to the scratch folder; empty: /dev/null
  std::string output;  // standard output; empty: captured
  int status;
  std::string err;       // all of standard error
  bool printsCanonical;  // standard output holds the canonical text
  // Paths are relative to the scratch folder unless they start with a slash, as /dev/full does.
  std::vector<std::pair<std::string, afterE>> watched;
  // Rows with this set are skipped where the test process cannot drop its privileges.
  bool asNobody = false;
};

}  // namespace

TEST(metatreeTool, ExitStatusMessageOutputAndFilesForEveryKindOfPath) {
  const std::string old = oldText();
  const std::string canonical = canonicalText();
  // 250 + 4 = 254 characters, one below the usual limit of 255 for a file name, so a temporary
  // name made by lengthening this one by more than a character would be refused.
  const std::string name254 = std::string(250, 'n') + ".psx";
  auto file = [old](const std::string& name, mode_t mode) {
    // The returned setup copies name, old and mode, because it runs long after this call has
    // ended.
    return [=](const fs::path& d) { put(d / name, old, mode); };
  };
  const std::string full = "metatree: standard output: no space left on the device\n";
  const toolCaseS cases[] = {
      {"output to a full device",
       file("part.psx", 0644),
       {"part.psx"},
       "",
       "/dev/full",
       1,
       full,
       false,
       {{"part.psx", afterE::kept}}},
      {"the help to a full device", file("part.psx", 0644), {"--help"}, "", "/dev/full", 1, full, false, {}},
      {"printing a file",
       file("part.psx", 0644),
       {"part.psx"},
       "",
       "",
       0,
       "",
       true,
       {{"part.psx", afterE::kept}}},
      {"--write of a read-only file",
       file("ro.psx", 0444),
       {"--write", "ro.psx"},
       "",
       "",
       1,
       "ro.psx: the file cannot be written: it is read-only\n",
       false,
       {{"ro.psx", afterE::kept}}},
      {"--write of a 0600 file",
       file("private.psx", 0600),
       {"--write", "private.psx"},
       "",
       "",
       0,
       "",
       false,
       {{"private.psx", afterE::rewritten}}},
      {"--write through a symbolic link",
       [=](const fs::path& d) {
         // The new text has to arrive in t/target.psx while link.psx stays as it was; replacing
         // the link itself by a file would fail the row.
         put(d / "t" / "target.psx", old, 0640);
         fs::create_symlink("t/target.psx", d / "link.psx");
       },
       {"--write", "link.psx"},
       "",
       "",
       0,
       "",
       false,
       {{"link.psx", afterE::kept}, {"t/target.psx", afterE::rewritten}}},
      {"--write of a hard link",
       [=](const fs::path& d) {
         put(d / "one.psx", old, 0644);
         // Both names start as one file. Writing in place would change two.psx too, so the row
         // passes only if one.psx becomes a new file.
         fs::create_hard_link(d / "one.psx", d / "two.psx");
       },
       {"--write", "one.psx"},
       "",
       "",
       0,
       "",
       false,
       {{"one.psx", afterE::rewritten}, {"two.psx", afterE::kept}}},
      {"--write of a 254-character name",
       file(name254, 0644),
       {"--write", name254},
       "",
       "",
       0,
       "",
       false,
       {{name254, afterE::rewritten}}},
      {"a FIFO",
       [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "fifo.psx").c_str(), 0644), 0); },
       {"fifo.psx"},
       "",
       "",
       1,
       "fifo.psx: the file cannot be read: it is not a regular file\n",
       false,
       {{"fifo.psx", afterE::kept}}},
      {"--write of a device",
       [](const fs::path&) {},
       {"--write", "/dev/full"},
       "",
       "",
       1,
       "/dev/full: the file cannot be read: it is not a regular file\n",
       false,
       {{"/dev/full", afterE::kept}}},
      {"a folder",
       [](const fs::path& d) { fs::create_directories(d / "folder.psx"); },
       {"folder.psx"},
       "",
       "",
       1,
       "folder.psx: the file cannot be read: it is a folder\n",
       false,
       {{"folder.psx", afterE::kept}}},
      {"a missing file among good ones",
       file("part.psx", 0644),
       {"--check", "part.psx", "missing.psx"},
       "",
       "",
       1,
       "missing.psx: the file cannot be opened: no such file\n",
       false,
       {{"missing.psx", afterE::kept}}},
      {"standard input", file("part.psx", 0644), {"-"}, "part.psx", "", 0, "", true, {}},
      {"standard input over the bound",
       [](const fs::path& d) {
         put(d / "huge.psx", "", 0644);
         // Growing the empty file gives one byte more than the reader's limit without writing out
         // the contents.
         fs::resize_file(d / "huge.psx", metastore::metaTextLimits().maxTextBytes + 1);
       },
       {"-"},
       "huge.psx",
       "",
       1,
       "<stdin>: the input is larger than the reader accepts\n",
       false,
       {{"huge.psx", afterE::kept}}},
      {"\"--\" ends the options", file("-dash.psx", 0644), {"--", "-dash.psx"}, "", "", 0, "", true, {}},
      {"another user's 0600 file",
       file("private.psx", 0600),
       {"private.psx"},
       "",
       "",
       1,
       "private.psx: the file cannot be opened: permission denied\n",
       false,
       {{"private.psx", afterE::kept}},
       true},
      {"--write of another user's file",
       [=](const fs::path& d) {
         // The folder is opened to everyone, so that the refusal must come from the file's own
         // mode 0644 and not from a folder in which no replacement could be created.
         fs::create_directories(d / "open");
         ::chmod((d / "open").c_str(), 0777);
         put(d / "open" / "root.psx", old, 0644);
       },
       {"--write", "open/root.psx"},
       "",
       "",
       1,
       "open/root.psx: the file cannot be written: permission denied\n",
       false,
       {{"open/root.psx", afterE::kept}},
       true},
  };
  for (const toolCaseS& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.asNobody && !canDropPrivileges()) continue;
    scratchC scratch;
    c.setup(scratch.root());
    auto at = [&](const std::string& path) {
      return path[0] == '/' ? fs::path(path) : scratch.root() / path;
    };
    std::vector<fileStateS> before;
    // Entry k belongs to watched[k]. A path that does not exist is recorded as well, so
    // missing.psx must still be absent after the run.
    for (const auto& [path, after] : c.watched) before.push_back(stateOf(at(path)));
    childOptionsS options = childOptionsS::nobody(c.asNobody);
    options.output = c.output;
    // The input name is resolved against the scratch folder here, while the output name is passed
    // on as the row gives it.
    if (!c.input.empty()) options.input = at(c.input).string();
    const childS run = runTool(scratch.root(), c.args, options);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.err, c.err);
    if (c.printsCanonical) {
      EXPECT_EQ(run.out, canonical);
    }
    for (size_t k = 0; k < c.watched.size(); ++k) {
      SCOPED_TRACE(c.watched[k].first);
      // Starting from the recorded state means that any other property held in fileStateS must
      // survive a rewrite unchanged.
      fileStateS expected = before[k];
      if (c.watched[k].second == afterE::rewritten) {
        expected.bytes = canonical;
        expected.size = canonical.size();
      }
      EXPECT_EQ(stateOf(at(c.watched[k].first)), expected);
    }
    EXPECT_EQ(hiddenNames(scratch.root()), std::vector<std::string>{}) << "a temporary file was left";
  }
}

TEST(metatreeTool, AnOptionAfterTheFilesIsAnOptionUnlessDoubleDashCameFirst) {
  scratchC scratch;
  put(scratch.root() / "-dash.psx", oldText(), 0644);
  // Without "--" the name starts with a dash and matches no option, so the tool stops with its
  // usage text before it opens a file.
  const childS plain = runTool(scratch.root(), {"-dash.psx"}, {});
  EXPECT_EQ(plain.status, 2);
  EXPECT_EQ(plain.err.rfind("usage: metatree", 0), 0u) << plain.err;
  // The first "--check" is an option, so the readable -dash.psx prints nothing; the last one is
  // taken as a file name, and that missing file alone gives the message and status 1.
  const childS ended = runTool(scratch.root(), {"--check", "--", "-dash.psx", "--check"}, {});
  EXPECT_EQ(ended.status, 1) << "\"--check\" after \"--\" is a file name";
  EXPECT_EQ(ended.err, "--check: the file cannot be opened: no such file\n");
}
