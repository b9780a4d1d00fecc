/*
 * Writes the text of a catalog with pseudo-random samples, and separately keeps the search
 * journal. Lines are appended while the journal is on and stay until they are taken, even if it is
 * switched off meanwhile. The flag is atomic so that it can be read without the lock; the text is
 * touched only under the lock.
 */
#include <atomic>
#include <mutex>
#include <random>
#include <string>

#include "geomIndexData.h"
#include "geomcore/geomcoreSearch.h"

std::string geomcoreGenerateSearchCatalog(int parts, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> contour(0, 100), holes(0, 20);
  const auto sample = [&] {
    return " S(\"contour\" " + std::to_string(contour(random)) + " " + std::to_string(contour(random)) + " " +
           std::to_string(contour(random)) + ") S(\"holes\" " + std::to_string(holes(random)) + ")";
  };
  std::string text =
      "CATROOT( NAME(\"cat\")\n  GEOMINDEX( ALGO(\"contour\" 3 0 100) ALGO(\"holes\" 1 0 20)"
      " ALIAS(\"K\" \"contour\") ALIAS(\"B\" \"holes\") TEMPLATE(\"Form\" \"\" USE(\"K\") USE(\"B\")) )\n"
      "  CATALOG( NAME(\"Gen\") CLASSIFICATION(\"GEN\")";
  for (int n = 0; n < parts; ++n) {
    // Project 100 closes the folder F0 and opens F1; the first project has none to close.
    if (n % 100 == 0)
      text += (n ? " )" : "") + std::string("\n  FOLDER( NAME(\"F") + std::to_string(n / 100) + "\")";
    const std::string name = "P" + std::to_string(n);
    text += "\n    PROJECT( NAME(\"" + name + "\") DATA(\"/gen/" + name + ".stl\")" +
            (n % 13 == 12 ? " HIDDEN" : "");
    // P6, P13 and so on get three line samples and none of their own.
    if (n % 7 == 6) {
      text += " GEOM(";
      for (int line = 1; line <= 3; ++line) text += " LINE(" + std::to_string(line) + " 0" + sample() + ")";
      text += " ) )";
    } else {
      text += " GEOM(" + sample() + " ) )";
    }
  }
  // Closes the last folder, the catalog and the root; without projects no folder was opened.
  return text + (parts > 0 ? " ) ) )\n" : " ) )\n");
}

namespace {

// The journal of the search objects' calls (geomcoreSetSearchJournal), kept here for the search
// module and the geometric index alike.
std::atomic<bool> journalOn{false};
std::mutex journalLock;
std::string journalText;

}  // namespace

bool searchJournalOn() { return journalOn.load(std::memory_order_relaxed); }

void appendSearchJournal(const std::string& line) {
  // Tested before locking, so that calls cost little while the journal is off.
  if (!journalOn.load(std::memory_order_relaxed)) return;
  const std::lock_guard<std::mutex> hold(journalLock);
  journalText += line + "\n";
}

void geomcoreSetSearchJournal(bool on) {
  const std::lock_guard<std::mutex> hold(journalLock);
  journalOn.store(on, std::memory_order_relaxed);
}

std::string geomcoreTakeSearchJournal() {
  const std::lock_guard<std::mutex> hold(journalLock);
  std::string taken;
  // The swap leaves the journal empty, so each line is handed out once.
  taken.swap(journalText);
  return taken;
}
