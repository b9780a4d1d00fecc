// metatree: reads neutral-model files (.psx, .ps3, .gph), reports the first error of each with
// line and column, and prints a file back in canonical form or writes it back normalised.
//
//   metatree [--check | --write] [--compact] FILE...     FILE "-" reads standard input
//
// Exit status: 0 all files read, 1 a file had an error, 2 bad usage.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "metaTreeStore.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: metatree [--check | --write] [--compact] FILE...\n"
               "  prints each FILE in canonical form; --check only reports errors;\n"
               "  --write rewrites each FILE in canonical form; --compact uses the one-line form.\n");
  return 2;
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
  std::vector<const char*> files;
  for (int k = 1; k < argc; ++k) {
    if (!std::strcmp(argv[k], "--check")) {
      check = true;
    } else if (!std::strcmp(argv[k], "--write")) {
      write = true;
    } else if (!std::strcmp(argv[k], "--compact")) {
      compact = true;
    } else if (!std::strcmp(argv[k], "--help") || !std::strcmp(argv[k], "-h")) {
      usage();
      return 0;
    } else if (argv[k][0] == '-' && argv[k][1]) {
      return usage();
    } else {
      files.push_back(argv[k]);
    }
  }
  if (files.empty() || (check && write)) return usage();

  IMetaTreeApi& api = metastore::metaTreeStore();
  int status = 0;
  for (const char* file : files) {
    bool fromStdin = !std::strcmp(file, "-");
    metaTreePtrT root = nullptr;
    unsigned rc;
    if (fromStdin) {
      std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
      rc = api.parseString(text, &root);
    } else {
      rc = api.readFile(file, &root);
    }
    if (rc != 0 || !root) {
      std::string message;
      (void)api.getReadError(&message);
      std::fprintf(stderr, "%s: %s\n", fromStdin ? "<stdin>" : file, message.c_str());
      status = 1;
      continue;
    }
    if (write && !fromStdin) {
      int32_t result = 0;
      if (api.writeFile(root, file, 0, compact ? 0 : 1, &result) != 0 || !result) {
        std::fprintf(stderr, "%s: the file could not be written\n", file);
        status = 1;
      }
    } else if (!check) {
      std::string text;
      if (api.writeString(root, &text, 0, compact ? 0 : 1) != 0) {
        std::fprintf(stderr, "%s: the tree could not be written\n", file);
        status = 1;
      } else {
        if (compact) text.push_back('\n');
        std::fwrite(text.data(), 1, text.size(), stdout);
      }
    }
    releaseChain(api, root);
  }
  return status;
}
