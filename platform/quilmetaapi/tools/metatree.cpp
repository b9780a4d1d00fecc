// metatree: reads neutral-model files (.psx, .ps3, .gph), reports the first error of each with
// line and column, and prints a file back in canonical form or writes it back normalised.
//
//   metatree [--check | --write] [--compact] [--] FILE...     FILE "-" reads standard input
//
// Exit status: 0 every file read (and written), 1 a file had an error or the output could not be
// written, 2 bad usage.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "metaFileIo.h"
#include "metaTextFormat.h"
#include "metaTreeStore.h"

namespace {

constexpr const char* kUsage =
    "usage: metatree [--check | --write] [--compact] [--] FILE...\n"
    "  prints each FILE in canonical form (\"-\" reads standard input); --check only reports errors;\n"
    "  --write rewrites each FILE in canonical form; --compact uses the one-line form; \"--\" ends\n"
    "  the options.\n"
    "  --write replaces a file whole or not at all: it follows a symbolic link to its target, keeps\n"
    "  the file's mode (and its owner where it may), and refuses a file it may not write or that is\n"
    "  read-only. A file with further hard links gets a new file under the name given; its other\n"
    "  names keep the old text.\n"
    "exit status: 0 all read, 1 a file had an error or the output could not be written, 2 bad usage.\n";

int usageError() {
  std::fputs(kUsage, stderr);
  return 2;
}

// Writes to standard output; false (with the message given) once a write has failed.
bool putOut(const char* data, size_t size) {
  if (size && std::fwrite(data, 1, size, stdout) != size) {
    std::fprintf(stderr, "metatree: standard output: %s\n", metastore::metaCauseOf(errno).c_str());
    return false;
  }
  return true;
}

// Flushes and closes standard output; false with the message given when it fails, so a full disk
// or a closed pipe is not taken for success.
bool closeOut() {
  const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
  const int error = errno;
  const bool closed = std::fclose(stdout) == 0;
  if (flushed && closed) return true;
  std::fprintf(stderr, "metatree: standard output: %s\n",
               metastore::metaCauseOf(flushed ? errno : error).c_str());
  return false;
}

void releaseChain(IMetaTreeApi& api, metaTreePtrT node) {
  while (node) {
    metaTreePtrT next = nullptr;
    (void)api.getNextSibling(node, &next);
    (void)api.releaseNode(node);
    node = next;
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool check = false;
  bool write = false;
  bool compact = false;
  bool help = false;
  bool options = true;
  std::vector<const char*> files;
  for (int k = 1; k < argc; ++k) {
    const char* arg = argv[k];
    if (options && !std::strcmp(arg, "--")) {
      options = false;
    } else if (options && !std::strcmp(arg, "--check")) {
      check = true;
    } else if (options && !std::strcmp(arg, "--write")) {
      write = true;
    } else if (options && !std::strcmp(arg, "--compact")) {
      compact = true;
    } else if (options && (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h"))) {
      help = true;
    } else if (options && arg[0] == '-' && arg[1]) {
      return usageError();
    } else {
      files.push_back(arg);
    }
  }
  if (help) return putOut(kUsage, std::strlen(kUsage)) && closeOut() ? 0 : 1;
  if (files.empty() || (check && write)) return usageError();

  IMetaTreeApi& api = metastore::metaTreeStore();
  int status = 0;
  for (const char* file : files) {
    const bool fromStdin = !std::strcmp(file, "-");
    const char* name = fromStdin ? "<stdin>" : file;
    metaTreePtrT root = nullptr;
    std::string message;
    if (fromStdin) {
      std::string text;
      if (!metastore::metaReadStreamText(0, metastore::metaTextLimits().maxTextBytes, text, message) ||
          api.parseString(text, &root) != 0) {
        if (message.empty()) (void)api.getReadError(&message);
        root = nullptr;
      }
    } else if (api.readFile(file, &root) != 0) {
      (void)api.getReadError(&message);
      root = nullptr;
    }
    if (!root) {
      std::fprintf(stderr, "%s: %s\n", name, message.c_str());
      status = 1;
      continue;
    }
    bool written = true;
    if (write && !fromStdin) {
      int32_t result = 0;
      if (api.writeFile(root, file, 0, compact ? 0 : 1, &result) != 0 || !result) {
        std::fprintf(stderr, "%s: %s\n", file, metastore::metaTreeStoreWriteError().c_str());
        status = 1;
      }
    } else if (!check) {
      std::string text;
      if (api.writeString(root, &text, 0, compact ? 0 : 1) != 0) {
        std::fprintf(stderr, "%s: the tree could not be written\n", name);
        status = 1;
      } else {
        if (compact) text.push_back('\n');
        written = putOut(text.data(), text.size());
      }
    }
    releaseChain(api, root);
    if (!written) return 1;
  }
  return closeOut() ? status : 1;
}
