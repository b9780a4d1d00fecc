// The report services of the core stand-in: messages, the busy indicator, the translation
// manager and the control entries that stand in for the user.
#include <QMutex>
#include <QQueue>
#include <cstdio>

#include "engineJournal.h"
#include "engineTranslations.h"
#include "quilcore/PMessage.h"
#include "quilcore/PTranslateManager.h"
#include "quilcore/quilcoreReportControl.h"
#include "reportControl.h"

namespace quilcore {

// One shared state, built on first use. The mutex is inside it, so callers lock
// reportControl().mutex before touching any other field.
reportControlS& reportControl() {
  static reportControlS control;
  return control;
}

}  // namespace quilcore

using quilcore::reportControl;

void quilcoreReportControl::queueAnswer(int answer) {
  QMutexLocker guard(&reportControl().mutex);
  reportControl().answers.enqueue(answer);
}

int quilcoreReportControl::queuedAnswers() {
  QMutexLocker guard(&reportControl().mutex);
  return reportControl().answers.size();
}

void quilcoreReportControl::setMailMode(quilcoreMailModeE mode) {
  QMutexLocker guard(&reportControl().mutex);
  reportControl().mailMode = mode;
}

void quilcoreReportControl::setAddressBook(const QStringList& addresses) {
  QMutexLocker guard(&reportControl().mutex);
  reportControl().addressBook = addresses;
}

// One lock spans all four fields, so another thread holding the mutex sees either the old settings
// or the defaults, not a mixture.
void quilcoreReportControl::reset() {
  QMutexLocker guard(&reportControl().mutex);
  reportControl().answers.clear();
  reportControl().mailMode = quilcoreMailModeE::ok;
  reportControl().addressBook.clear();
  reportControl().refusedRecipients.clear();
}

void quilcoreReportControl::setRefusedRecipients(const QStringList& addresses) {
  QMutexLocker guard(&reportControl().mutex);
  reportControl().refusedRecipients = addresses;
}

namespace {

// The buttons of a message mode, in order, by their ids.
QList<int> buttonsOf(int mode) {
  // Only the low four bits choose the set: mode 0x102 gives 2 and so {3, 4, 5}. 0 and the values
  // from 6 up share the single button 1, so the list is never empty and Show may call first() on
  // it.
  switch (mode & 0xF) {
    case 1:
      return {1, 2};
    case 2:
      return {3, 4, 5};
    case 3:
      return {6, 7, 2};
    case 4:
      return {6, 7};
    case 5:
      return {4, 2};
    default:
      return {1};
  }
}

void journalAndShow(const QString& line) {
  // The bytes need a name of their own: constData() points into them and must stay valid during
  // the print.
  const QByteArray text = line.toUtf8();
  std::fprintf(stderr, "%s\n", text.constData());
  quilcore::journalAdd(text.toStdString());
}

}  // namespace

int PMessage::Show(const PString& text, int mode) {
  const QList<int> buttons = buttonsOf(mode);
  // Bits 8 to 11 are the zero-based position of the default button. Mode 0x203 has buttons {6, 7,
  // 2} and position 2, so it answers 2; mode 0x204 has only {6, 7}, so position 2 falls back to
  // the first, 6.
  const int preferred = (mode >> 8) & 0xF;
  int answer = buttons.value(preferred, buttons.first());
  {
    // The empty check and the dequeue share one lock, so two threads can't both take the last
    // answer. A queued answer wins over the default and isn't checked against the buttons. The
    // lock ends with this block, before the journal is written.
    QMutexLocker guard(&reportControl().mutex);
    if (!reportControl().answers.isEmpty()) answer = reportControl().answers.dequeue();
  }
  // The message text is filled in last, because each arg() replaces the lowest marker left: a "%2"
  // inside a text inserted earlier would be taken for the answer's place.
  journalAndShow(QStringLiteral("PMessage mode=0x%1 answer=%2 text=%3")
                     .arg(QString::number(mode, 16))
                     .arg(answer)
                     .arg(text.toQString()));
  return answer;
}

void PWorking::open(const PString& text, int mode) {
  journalAndShow(QStringLiteral("PWorking open mode=%1 text=%2").arg(mode).arg(text.toQString()));
}

void PWorking::close() { journalAndShow(QStringLiteral("PWorking close")); }

namespace {

struct languageS {
  const char* code;
  const char* name;
  // The main country first, then the others that speak it.
  const char* countries;
};

// Both lookups scan from the top and take the first match, so a country listed under two languages
// would map to the upper one. Codes are lower case and countries upper case, as the lookups fold
// their input that way.
const languageS languages[] = {
    {"de", "german", "DE AT CH LI"},
    {"cz", "czech", "CZ"},
    {"es", "spanish", "ES MX AR CO CL"},
    {"en", "english", "GB US IE CA AU NZ"},
    {"fr", "french", "FR"},
    {"zh", "chinese", "CN TW"},
    {"ru", "russian", "RU"},
    {"it", "italian", "IT"},
    {"ja", "japanese", "JP"},
    {"ko", "korean", "KR"},
    {"pl", "polish", "PL"},
    {"pt", "portuguese", "PT BR"},
};

}  // namespace

PTranslateManager& PTranslateManager::instance() {
  static PTranslateManager manager;
  return manager;
}

void PTranslateManager::registerModule(const PString& module) {
  quilcore::registerModuleTranslation(module.toQString().toStdU16String());
}

// Takes the name or the code: " German " and "de" both end at "DE AT CH LI", whose first entry,
// "DE", is returned. An unknown language gives an empty string.
PString PTranslateManager::mapLangToCountryIso(const PString& language) {
  const QString wanted = language.toQString().trimmed().toLower();
  for (const languageS& l : languages) {
    if (wanted == QLatin1String(l.name) || wanted == QLatin1String(l.code))
      return PString(QString::fromLatin1(l.countries).section(QLatin1Char(' '), 0, 0));
  }
  return PString();
}

PString PTranslateManager::mapIsoToLang(const PString& country) {
  const QString wanted = country.toQString().trimmed().toUpper();
  if (wanted.size() != 2) return PString();
  for (const languageS& l : languages) {
    // Splitting compares whole entries, so "at" becomes "AT" and finds german. The result is the
    // language's name, not its code.
    if (QString::fromLatin1(l.countries).split(QLatin1Char(' ')).contains(wanted)) return PString(l.name);
  }
  return PString();
}
