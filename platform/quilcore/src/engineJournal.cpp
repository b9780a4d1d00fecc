/*
 * Keeps a process-wide list of text lines that can be appended, counted, copied out and cleared,
 * and passes each new line to one optional observer. A single mutex guards the lines and the
 * observer with its context. The helper moduleNameOf uses none of this state; it turns a code
 * address into the file name of the library holding it.
 */
#include "engineJournal.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace quilcore {

namespace {

struct journalS {
  std::mutex mutex;
  std::vector<std::string> lines;
  quilcoreJournalObserverF observer = nullptr;
  void* context = nullptr;
};

journalS& journal() {
  // Never destroyed: modules write to it from their own unload, after this library's statics.
  static journalS* j = new journalS;
  return *j;
}

}  // namespace

void journalAdd(const std::string& line) {
  journalS& j = journal();
  quilcoreJournalObserverF observer;
  void* context;
  {
    std::lock_guard<std::mutex> lock(j.mutex);
    j.lines.push_back(line);
    observer = j.observer;
    context = j.context;
  }
  // Called with the mutex released, so the observer may use the journal itself without deadlock.
  if (observer) observer(context, line.c_str());
}

size_t journalSize() {
  journalS& j = journal();
  std::lock_guard<std::mutex> lock(j.mutex);
  return j.lines.size();
}

bool journalLine(size_t index, char* buffer, size_t size) {
  journalS& j = journal();
  std::lock_guard<std::mutex> lock(j.mutex);
  if (index >= j.lines.size() || !buffer || size == 0) return false;
  const std::string& line = j.lines[index];
  // Keeps one byte for the terminator: a line of 10 characters with size 4 copies 3 and still
  // answers true.
  const size_t n = line.size() < size - 1 ? line.size() : size - 1;
  std::memcpy(buffer, line.data(), n);
  buffer[n] = 0;
  return true;
}

void journalClear() {
  journalS& j = journal();
  std::lock_guard<std::mutex> lock(j.mutex);
  j.lines.clear();
}

void journalSetObserver(quilcoreJournalObserverF observer, void* context) {
  journalS& j = journal();
  std::lock_guard<std::mutex> lock(j.mutex);
  j.observer = observer;
  j.context = context;
}

std::string moduleNameOf(const void* address) {
  Dl_info info;
  if (!address || dladdr(address, &info) == 0 || !info.dli_fname) return "?";
  const char* name = info.dli_fname;
  const char* slash = std::strrchr(name, '/');
  return slash ? slash + 1 : name;
}

}  // namespace quilcore
