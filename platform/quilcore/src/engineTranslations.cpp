/*
 * Hands the compiled resource tables of modules to Qt and keeps one translator per module name for
 * looking texts up. A module's table has to be registered before its translation is, because the
 * catalog is read from a resource path which that table supplies. Unregistering a table also drops
 * the catalogs whose path has vanished with it. Tables and catalogs live in one state object
 * behind one mutex, and a flag outside that object tells late callers that it has been destroyed.
 * The two registry objects hold no data of their own.
 */
#include "engineTranslations.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTranslator>
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine.h"
#include "engineIid.h"
#include "engineJournal.h"
#include "resolverRules.h"
#include "stringText.h"

// Qt exports these two functions but declares them in no public header. The namespace macros make
// the declarations match a Qt that was built inside a namespace.
QT_BEGIN_NAMESPACE
bool qRegisterResourceData(int, const unsigned char*, const unsigned char*, const unsigned char*);
bool qUnregisterResourceData(int, const unsigned char*, const unsigned char*, const unsigned char*);
QT_END_NAMESPACE

namespace quilcore {

namespace {

// The compiled resource format the tables are written in.
constexpr int resourceFormat = 1;

struct catalogS {
  QString path;
  // The catalog's bytes, which the translator reads in place.
  QByteArray bytes;
  // Declared after bytes so that it is destroyed before them: members go in reverse order, and the
  // translator points into that buffer.
  std::unique_ptr<QTranslator> translator;
};

// Set when the state below is destroyed. A program that ends without ending its modules has them
// unregister their tables from its exit handlers, which may run after this library's static
// destructors: by then there is nothing left to unregister or translate.
bool stateGone = false;

struct stateS {
  ~stateS() { stateGone = true; }
  std::mutex mutex;
  std::vector<mzComResourceTableS> tables;
  // By module name, as registered.
  std::map<std::u16string, catalogS> catalogs;
};

stateS& state() {
  // Destroyed when this library is unloaded, or at the end of the process.
  static stateS s;
  return s;
}

// Tables are compared by their three addresses and not by content, so a copy of the record still
// names the same table.
bool sameTable(const mzComResourceTableS& a, const mzComResourceTableS& b) {
  return a.tree == b.tree && a.names == b.names && a.data == b.data;
}

// An empty answer means that the installation sets no language; registerModuleTranslation then
// loads nothing.
std::string languageOfInstallation() {
  std::wstring value;
  if (!resolver::installationVariable(L"TAVORIN_LANGUAGE", value)) return {};
  return QString::fromStdWString(value).toStdString();
}

// Both registries forward mzIUnknown to the engine, whose identity they share.
template <class I>
class registryPartT : public I {
 public:
  // Only the registry's own interface is answered here. Anything else, mzIUnknown included, goes
  // to the engine, so both registries and the engine compare as one object.
  unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    if (sameIid(iid, I::iid())) {
      out.attach(this);
      return 0;
    }
    return engineC::instance().queryInterface(iid, out);
  }
  // References are counted on the engine. The registries are static objects, so no release may
  // ever delete them.
  unsigned addRef() override { return engineC::instance().addRef(); }
  unsigned release() override { return engineC::instance().release(); }
};

class resourceRegistryC final : public registryPartT<mzIResourceRegistry> {
 public:
  unsigned registerResource(const mzComResourceTableS* table) override {
    const std::string module = moduleNameOf(table);
    stateS& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (!table || !table->tree || !table->names || !table->data) {
      // This method lets go of the lock before each journal line, so that nothing the journal does
      // runs while the mutex is held.
      lock.unlock();
      journalAdd("registerResource " + module + ": no resource table");
      return 1;
    }
    // Qt keeps one registration of a table however often it is given: so does the registry.
    if (std::any_of(s.tables.begin(), s.tables.end(),
                    [&](const mzComResourceTableS& t) { return sameTable(t, *table); })) {
      lock.unlock();
      journalAdd("registerResource " + module + ": registered already");
      return 1;
    }
    // False means that Qt did not accept the table; it is then not recorded, and a later
    // unregisterResource for it answers 1.
    if (!qRegisterResourceData(resourceFormat, table->tree, table->names, table->data)) {
      lock.unlock();
      journalAdd("registerResource " + module + ": not a resource table of format 1");
      return 1;
    }
    // Only the record of three pointers is copied. The data they point to stays in the module and
    // has to remain loaded until the table is unregistered.
    s.tables.push_back(*table);
    lock.unlock();
    journalAdd("registerResource " + module);
    return 0;
  }

  unsigned unregisterResource(const mzComResourceTableS* table) override {
    // This test has to come before state() is used, since the object behind it may already be
    // destroyed. Answering 0 lets a module's exit handler finish normally.
    if (stateGone) return 0;
    const std::string module = moduleNameOf(table);
    stateS& s = state();
    std::vector<std::unique_ptr<QTranslator>> dropped;
    std::vector<QByteArray> bytes;
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      const auto found =
          table ? std::find_if(s.tables.begin(), s.tables.end(),
                               [&](const mzComResourceTableS& t) { return sameTable(t, *table); })
                : s.tables.end();
      if (found == s.tables.end()) {
        journalAdd("unregisterResource " + module + ": not registered");
        return 1;
      }
      s.tables.erase(found);
      // Qt must forget the table before the loop below asks for files; otherwise the paths it
      // supplied would still exist and no catalog would be dropped.
      qUnregisterResourceData(resourceFormat, table->tree, table->names, table->data);
      // A catalog whose file no registered table holds any more goes with it.
      for (auto it = s.catalogs.begin(); it != s.catalogs.end();) {
        // The path still exists when another registered table supplies the same file, and the
        // catalog then stays in use.
        if (QFile::exists(it->second.path)) {
          ++it;
          continue;
        }
        dropped.push_back(std::move(it->second.translator));
        bytes.push_back(std::move(it->second.bytes));
        it = s.catalogs.erase(it);
      }
    }
    journalAdd("unregisterResource " + module);
    return 0;
  }
};

class translationRegistryC final : public registryPartT<mzITranslationRegistry> {
 public:
  unsigned registerTranslation(const mzComStringC& name) override {
    return registerModuleTranslation(std::u16string(textOf(clientStringHandle(&name))));
  }
};

}  // namespace

// Answers 0 in every case, because a missing language or catalog only means untranslated texts;
// the journal line tells the outcomes apart.
unsigned registerModuleTranslation(const std::u16string& module) {
  const std::string moduleText = QString::fromStdU16String(module).toStdString();
  const std::string language = languageOfInstallation();
  if (language.empty()) {
    journalAdd("registerTranslation " + moduleText + ": no language");
    return 0;
  }
  // Module "abc" with language "de" gives ":/translations/abc_de.qm".
  const QString path = QStringLiteral(":/translations/") + QString::fromStdU16String(module) + '_' +
                       QString::fromStdString(language) + QStringLiteral(".qm");
  catalogS catalog;
  catalog.path = path;
  QFile file(path);
  // A file that cannot be opened leaves bytes empty and ends in the same "no catalog" outcome as
  // one that the translator refuses.
  if (file.open(QIODevice::ReadOnly)) catalog.bytes = file.readAll();
  catalog.translator = std::make_unique<QTranslator>();
  if (catalog.bytes.isEmpty() ||
      !catalog.translator->load(reinterpret_cast<const uchar*>(catalog.bytes.constData()),
                                catalog.bytes.size())) {
    journalAdd("registerTranslation " + moduleText + ": no catalog " + path.toStdString());
    return 0;
  }
  {
    stateS& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Registering a module again replaces its catalog, while a failed attempt above leaves the
    // earlier one in place. Moving the byte array hands over its buffer without copying, so the
    // addresses the translator has kept stay valid.
    s.catalogs[module] = std::move(catalog);
  }
  journalAdd("registerTranslation " + moduleText + ": " + path.toStdString());
  return 0;
}

mzIResourceRegistry* resourceRegistry() {
  static resourceRegistryC registry;
  return &registry;
}

mzITranslationRegistry* translationRegistry() {
  static translationRegistryC registry;
  return &registry;
}

// The context serves twice: as the module name that selects the catalog and as the Qt context
// inside it. The output is written only when true is returned.
bool translateText(const std::u16string& text, const std::u16string& context, std::u16string& out) {
  if (stateGone) return false;
  stateS& s = state();
  // Held during the lookup too, so that no other thread can drop the translator while it is being
  // read.
  std::lock_guard<std::mutex> lock(s.mutex);
  const auto found = s.catalogs.find(context);
  if (found == s.catalogs.end()) return false;
  std::string source;
  appendUtf8(source, text);
  std::string contextText;
  appendUtf8(contextText, context);
  const QString translated = found->second.translator->translate(contextText.c_str(), source.c_str());
  // Qt answers an empty string for an unknown text, so an entry whose translation is empty also
  // counts as missing.
  if (translated.isEmpty()) return false;
  out = translated.toStdU16String();
  return true;
}

void resetTranslations() {
  if (stateGone) return;
  stateS& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Qt holds its own registration of each table, so clearing the list alone would leave the
  // resources reachable.
  for (const mzComResourceTableS& table : s.tables)
    qUnregisterResourceData(resourceFormat, table.tree, table.names, table.data);
  s.tables.clear();
  s.catalogs.clear();
}

}  // namespace quilcore
