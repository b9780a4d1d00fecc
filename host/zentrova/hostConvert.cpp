/*
 * Runs registered translator plug-ins on request: it prints a plug-in's description, converts a
 * job, or lets a plug-in update its option pages. Arguments are gathered by parseConvertArgument
 * and then checked as a set by checkConvertOptions. Both job runs go through openJob, which reads
 * the execution context, changes it by the options and only then picks the plug-in, so the options
 * can sway the choice. The context is a tree in the host's store, edited through contextTreeC and
 * released by jobS; a conversion hands that same tree to the plug-in and then writes it as the
 * result.
 */
#include "hostConvert.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

#include "geomcore/geomcoreAssemblyVariant.h"
#include "geomcore/geomcoreFixture.h"
#include "hostConfigFile.h"
#include "hostFormatManager.h"
#include "hostString.h"
#include "translator/mzITranslatorDialogExt.h"
#include "translator/mzITranslatorPluginV1.h"
#include "translator/mzITranslatorProgress.h"
#include "zentrovaHost.h"

namespace {

// The statuses the host journals for an option-page update that did not reach the plug-in's
// answer: the plug-in lacks the interface, or an exception left it.
constexpr unsigned hostNoInterface = 0x80004002u;
constexpr unsigned hostPluginThrew = 0x80020009u;

// The options that take a value, with what they fill.
bool takesValue(const std::string& arg) {
  // Keep this list in step with the chain at the end of parseConvertArgument: an option named here
  // but not there would fill the language.
  return arg == "--caps" || arg == "--convert" || arg == "--update-pages" || arg == "--input" ||
         arg == "--assembly" || arg == "--output" || arg == "--set" || arg == "--entry" ||
         arg == "--plugin" || arg == "--result" || arg == "--language" || arg == "--mesh-out";
}

// A key of the neutral-model text: letters, digits and "_", not beginning with a digit.
bool isKeyWord(const std::string& key) {
  // The tests name ASCII ranges, so the locale has no say: "_1" and "A1" pass, "1A" and an empty
  // key do not.
  if (key.empty() || (key[0] >= '0' && key[0] <= '9')) return false;
  for (const char c : key) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  }
  return true;
}

// Element edits of the execution context through the tree store.
class contextTreeC {
 public:
  // Only a reference is kept, so the store must outlive this object. The methods are const because
  // they leave the object alone, though several of them change the tree.
  explicit contextTreeC(IMetaTreeApi& store) : s_(store) {}
  IMetaTreeApi& store() const { return s_; }

  // The first child element of node with that key, or null.
  metaTreePtrT child(metaTreePtrT node, const std::string& key) const {
    metaTreePtrT current = nullptr;
    // A null node answers null, which lets callers nest lookups without testing each level.
    if (!node || s_.getFirstChild(node, &current) != 0) return nullptr;
    for (; current; (void)s_.getNextSibling(current, &current)) {
      int32_t key_ = 0;
      std::string text;
      // Children without a key, such as text and number values, are passed over.
      if (s_.isKey(current, &key_) == 0 && key_ && s_.getKeyText(current, &text) == 0 && text == key)
        return current;
    }
    return nullptr;
  }
  // The child element, appended empty when missing.
  metaTreePtrT safeChild(metaTreePtrT node, const std::string& key) const {
    metaTreePtrT found = child(node, key);
    if (!found && s_.createChild(node, key, -1, &found) != 0) found = nullptr;
    return found;
  }
  // The text content of the child element; false when it has none.
  bool text(metaTreePtrT node, const std::string& key, std::string& out) const {
    metaTreePtrT value = nullptr;
    const metaTreePtrT element = child(node, key);
    int32_t yes = 0;
    // Only the first child counts as the content, and it must be a string; a number there answers
    // false.
    return element && s_.getFirstChild(element, &value) == 0 && value && s_.isString(value, &yes) == 0 &&
           yes && s_.getStringText(value, &out) == 0;
  }
  // The number content of the child element, 0 when it has none.
  int32_t integer(metaTreePtrT node, const std::string& key) const {
    metaTreePtrT value = nullptr;
    const metaTreePtrT element = child(node, key);
    int32_t yes = 0;
    double number = 0;
    // The fraction is cut off, so 2.9 gives 2. Since missing content gives 0, a job without
    // "INMODE" is treated as input mode 0.
    if (element && s_.getFirstChild(element, &value) == 0 && value && s_.isNumber(value, &yes) == 0 && yes &&
        s_.getNumber(value, &number) == 0)
      return static_cast<int32_t>(number);
    return 0;
  }
  // The child element (appended when missing) holds the text alone.
  void setText(metaTreePtrT node, const std::string& key, const std::string& text) const {
    const metaTreePtrT element = safeChild(node, key);
    metaTreePtrT value = nullptr;
    // The old content goes first, as text() and integer() look at the first child only and would
    // otherwise still see the old value.
    if (!element || s_.clearChildren(element) != 0 || s_.newStringNode(text, &value) != 0) return;
    (void)s_.appendChild(value, element);
  }
  // The element holds the node alone (its previous children released).
  void setContent(metaTreePtrT element, metaTreePtrT node) const {
    if (!element || s_.clearChildren(element) != 0) return;
    (void)s_.appendChild(node, element);
  }
  // The "OUTFMT" of the description's first io pair that reads inFormat and writes outFormat
  // (names compared exactly), or null. Of several such pairs the first whose input reads inMode
  // (its "INMODE", or none given) is taken.
  metaTreePtrT offeredOutput(metaTreePtrT description, const std::string& inFormat, int32_t inMode,
                             const std::string& outFormat) const {
    // The node returned lies inside the description, so the caller must be done with it, or have
    // copied it, before releasing the description.
    metaTreePtrT pair = nullptr;
    metaTreePtrT first = nullptr;
    const metaTreePtrT pairs = child(description, "IOPAIRS");
    if (!pairs || s_.getFirstChild(pairs, &pair) != 0) return nullptr;
    for (; pair; (void)s_.getNextSibling(pair, &pair)) {
      std::string name;
      const metaTreePtrT input = child(pair, "INFMT");
      // The same string is used for the output names below, so it is read afresh for each pair.
      if (!text(input, "NAME", name) || name != inFormat) continue;
      metaTreePtrT output = nullptr;
      const metaTreePtrT outputs = child(pair, "OUTFMTS");
      if (!outputs || s_.getFirstChild(outputs, &output) != 0) continue;
      for (; output; (void)s_.getNextSibling(output, &output)) {
        if (!text(output, "NAME", name) || name != outFormat) continue;
        // With inMode 1, a matching pair of "INMODE" 0 is only remembered in first, and a later
        // matching pair of "INMODE" 1 is returned. Without that later pair the remembered one is
        // the answer.
        if (!child(input, "INMODE") || integer(input, "INMODE") == inMode) return output;
        if (!first) first = output;
        // One output of that name is enough for this pair; the search goes on with the next pair.
        break;
      }
    }
    return first;
  }

 private:
  IMetaTreeApi& s_;
};

// An absolute form of a name: as it is when absolute, else taken below the folder.
std::string absoluteBelow(const std::filesystem::path& folder, const std::string& name) {
  const std::filesystem::path path(name);
  // Below "/jobs/a" the name "../in.dat" becomes "/jobs/in.dat". This works on the text alone: the
  // file need not exist and symbolic links are not followed.
  return (path.is_absolute() ? path : folder / path).lexically_normal().string();
}

// The progress call-back of a conversion: each report is journaled as a call of "progress".
class hostProgressC final : public hostUnknownC, public mzITranslatorProgress {
 public:
  explicit hostProgressC(hostFormatRegistryC& journal) : journal_(journal) {}
  [[nodiscard]] unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    // The progress interface is answered here and any other is left to the base class.
    if (answerInterface<mzITranslatorProgress>(iid, this, out)) return 0;
    return hostUnknownC::queryInterface(iid, out);
  }
  // Forwarded to the base, so that references taken through the progress interface count on the
  // one object.
  unsigned addRef() override { return hostUnknownC::addRef(); }
  unsigned release() override { return hostUnknownC::release(); }
  unsigned setProgress(int percent, const mzComStringC& text) override {
    const hostStringC& shown = hostStringC::of(text);
    // The percentage and text are journaled twice over, as arguments and as a readable line, with
    // status 0.
    journal_.journal("progress", "setProgress",
                     hostListOf({hostVariantC(int32_t{percent}), hostVariantC(shown)}), 0,
                     "setProgress " + std::to_string(percent) + " " + shown.toLocal8Bit());
    return 0;
  }

 private:
  hostFormatRegistryC& journal_;
};

// The translator interface of a registered plug-in; empty when it lacks it.
mzComPtrT<mzITranslatorPluginV1> translatorOf(const hostPluginS& plugin) {
  return hostQuery<mzITranslatorPluginV1>(plugin.object.iface());
}

// The plug-in that converts the context: the one named, else the first whose description offers
// the pair of INNAME and NAME.
hostPluginS choosePlugin(IMetaTreeApi& store, hostFormatRegistryC& formats, const contextTreeC& tree,
                         metaTreePtrT context, const std::string& named, std::string& error) {
  if (!named.empty()) {
    // A plug-in asked for by name is taken without checking that it offers the job's formats.
    hostPluginS plugin = formats.find(named);
    if (!plugin.object) error = "no translator plug-in " + named + " is registered";
    return plugin;
  }
  std::string inFormat, outFormat;
  (void)tree.text(context, "INNAME", inFormat);
  (void)tree.text(context, "NAME", outFormat);
  // The registry's order decides between several plug-ins that offer the pair.
  for (const hostPluginS& plugin : formats.plugins()) {
    const mzComPtrT<mzITranslatorPluginV1> translator = translatorOf(plugin);
    metaTreePtrT description = nullptr;
    // A plug-in that is no translator or gives no description is skipped, not treated as an error.
    if (!translator || translator->getCaps(description) != 0 || !description) continue;
    const bool offered =
        tree.offeredOutput(description, inFormat, tree.integer(context, "INMODE"), outFormat) != nullptr;
    (void)store.releaseNode(description);
    // The description is already released at this point, which is why only a yes or no was kept
    // from the lookup.
    if (offered) return plugin;
  }
  error = "no translator plug-in converts \"" + inFormat + "\" to \"" + outFormat + "\"";
  return {};
}

// The changes the options make to the context read from the job. False with error when the input
// tree cannot be read.
bool applyOptions(IMetaTreeApi& store, const contextTreeC& tree, metaTreePtrT context,
                  const std::filesystem::path& jobFolder, const hostConvertOptionsS& options,
                  std::string& error) {
  // Read before the --set texts are applied, so the job's own "INMODE" decides how --input is
  // taken.
  const bool fileInput = tree.integer(context, "INMODE") == 0;
  // Names in the job are relative to its folder.
  std::string name;
  // The job's own names are made absolute before any option is applied; texts given by options are
  // thus not placed below the job's folder.
  if (tree.text(context, "OUTPUTLOCATION", name) && !name.empty())
    tree.setText(context, "OUTPUTLOCATION", absoluteBelow(jobFolder, name));
  // Only in input mode 0 does "INPUTDATA" hold a file name to resolve.
  const metaTreePtrT file = tree.child(tree.child(context, "INPUTDATA"), "FILE");
  if (fileInput && file && tree.text(file, "NAME", name) && !name.empty())
    tree.setText(file, "NAME", absoluteBelow(jobFolder, name));

  if (!options.input.empty()) {
    const metaTreePtrT input = tree.safeChild(context, "INPUTDATA");
    metaTreePtrT content = nullptr;
    if (fileInput) {
      // In mode 0 the file is only named, for the plug-in to open. In the other modes it is read
      // here, and its tree becomes the input.
      if (store.newElementNode("FILE", &content) != 0) return false;
      tree.setText(content, "NAME", fromCurrentFolder(options.input));
    } else if (store.readFile(options.input.c_str(), &content) != 0 || !content) {
      std::string message;
      (void)store.getReadError(&message);
      error = "cannot read the input " + options.input + (message.empty() ? "" : ": " + message);
      return false;
    }
    // Whatever input the job carried is cleared, so the option's content stands alone.
    tree.setContent(input, content);
  }
  if (!options.assembly.empty()) {
    std::string message;
    // This comes after --input and clears what that put in place. Even so, an --input that cannot
    // be read has already ended the run by now.
    const refHandle<AssMainC> assembly =
        geomcoreReadAssemblyFile(fromCurrentFolder(options.assembly).c_str(), message);
    const metaTreePtrT content = assembly.isNull() ? nullptr : geomcoreAssemblyVariantNode(assembly);
    if (!content) {
      error = "cannot read the assembly " + options.assembly + (message.empty() ? "" : ": " + message);
      return false;
    }
    tree.setContent(tree.safeChild(context, "INPUTDATA"), content);
  }
  // Applied in command-line order, each replacing the text before it, so the last one given for a
  // key wins.
  for (const auto& [key, text] : options.sets) tree.setText(context, key, text);
  for (const auto& [key, text] : options.entries) {
    // The containers are made when missing, but each pair gets an "ENTRY" of its own: a repeated
    // key adds a second entry rather than replacing the first.
    const metaTreePtrT entries = tree.safeChild(tree.safeChild(context, "CUSTOMDATA"), "ENTRIES");
    metaTreePtrT entry = nullptr;
    if (!entries || store.createChild(entries, "ENTRY", -1, &entry) != 0) continue;
    tree.setText(entry, "KEY", key);
    tree.setText(entry, "TEXT", text);
  }
  return true;
}

}  // namespace

std::string fromCurrentFolder(const std::string& name) {
  std::error_code error;
  // The form with an error code does not throw. When the current folder cannot be found, names are
  // taken below "/".
  const std::filesystem::path current = std::filesystem::current_path(error);
  return absoluteBelow(error ? std::filesystem::path("/") : current, name);
}

const std::string* hostOptionValue(const std::vector<std::string>& args, size_t& i, std::string& error) {
  // An empty value is refused because hostSetOnce and checkConvertOptions read an empty string as
  // "not given".
  if (i + 1 >= args.size() || args[i + 1].empty()) {
    error = "option " + args[i] + " needs a value";
    return nullptr;
  }
  // Moves i onto the value, so the caller's loop goes on behind it. The pointer leads into args
  // and holds only while args is unchanged.
  return &args[++i];
}

bool hostSetOnce(std::string& target, const std::string& option, const std::string& value,
                 std::string& error) {
  // A filled target is the only sign of an earlier use, so this relies on hostOptionValue having
  // refused empty values.
  if (!target.empty()) {
    error = "option " + option + " given twice";
    return false;
  }
  target = value;
  return true;
}

int parseConvertArgument(const std::vector<std::string>& args, size_t& i, hostConvertOptionsS& options,
                         std::string& error) {
  // Bound to the element, not to the index: it still names the option after hostOptionValue has
  // moved i. The function answers 0 for an argument that is not its own, 1 for one taken and -1
  // with the error set.
  const std::string& arg = args[i];
  if (!takesValue(arg)) return 0;
  const std::string* given = hostOptionValue(args, i, error);
  if (!given) return -1;
  const std::string& value = *given;
  if (arg == "--set" || arg == "--entry") {
    // Split at the first "=", so "A=b=c" gives the key "A" and the text "b=c". "A=" is accepted
    // and gives an empty text.
    const size_t equals = value.find('=');
    const std::string key = value.substr(0, equals);
    // Without a "=" the key is the whole value, so the missing sign has to be tested as well. An
    // --entry key may hold any characters but must not be empty.
    if (equals == std::string::npos || (arg == "--set" ? !isKeyWord(key) : key.empty())) {
      error = "option " + arg + " takes KEY=TEXT" + std::string(arg == "--set" ? " with a key word" : "") +
              ", not '" + value + "'";
      return -1;
    }
    (arg == "--set" ? options.sets : options.entries).emplace_back(key, value.substr(equals + 1));
    return 1;
  }
  if (arg == "--output") {
    if (!hostSetOnce(options.output, arg, value, error)) return -1;
    // Stored as a pair like those of --set, so the order on the command line decides between the
    // two. options.output itself serves to catch a second --output.
    options.sets.emplace_back("OUTPUTLOCATION", fromCurrentFolder(value));
    return 1;
  }
  // The last branch takes whatever takesValue let through and no test above it names.
  std::string& target = arg == "--caps"           ? options.caps
                        : arg == "--convert"      ? options.job
                        : arg == "--update-pages" ? options.updatePages
                        : arg == "--input"        ? options.input
                        : arg == "--assembly"     ? options.assembly
                        : arg == "--plugin"       ? options.plugin
                        : arg == "--result"       ? options.result
                        : arg == "--mesh-out"     ? options.meshOut
                                                  : options.language;
  return hostSetOnce(target, arg, value, error) ? 1 : -1;
}

bool checkConvertOptions(const hostConvertOptionsS& options, std::string& error) {
  // --output needs no test of its own, as it has left a pair in sets. --caps and --language are
  // not counted, so they may stand without a job.
  const bool jobOptions = !options.input.empty() || !options.assembly.empty() || !options.sets.empty() ||
                          !options.entries.empty() || !options.plugin.empty() || !options.result.empty();
  if (jobOptions && options.job.empty() && options.updatePages.empty()) {
    error =
        "options --input, --output, --set, --entry, --plugin and --result need --convert or "
        "--update-pages";
    return false;
  }
  // Stricter than the test above: --update-pages is not enough, since only a conversion goes on to
  // write the mesh.
  if (!options.meshOut.empty() && options.job.empty()) {
    error = "option --mesh-out needs --convert";
    return false;
  }
  if (!options.job.empty() && !options.updatePages.empty()) {
    error = "options --convert and --update-pages run one job each: give one of them";
    return false;
  }
  return true;
}

const char* hostConvertUsageText() {
  // Adjacent literals join into one string of static lifetime, so the caller has nothing to free.
  return "  --caps CLASS     print the description of the translator plug-in registered under\n"
         "                   the class name\n"
         "  --convert JOB    convert the job (an execution context; its names are relative to\n"
         "                   the job's folder) with a registered translator plug-in\n"
         "  --update-pages JOB\n"
         "                   let the plug-in of the job (chosen as for --convert) update the option\n"
         "                   pages of the job's io pair (mzITranslatorDialogExt); --result gets the pages\n"
         "  --input FILE     the input file (input mode 0) or the input tree (other modes)\n"
         "  --assembly FIXTURE\n"
         "                   INPUTDATA holds the catalog assembly of the geometry library's fixture\n"
         "                   (a variant of the Qt meta type \"refHandle<AssMainC>\"), replacing --input\n"
         "  --output DIR     where the output goes (--set OUTPUTLOCATION=DIR)\n"
         "  --set KEY=TEXT   replace the job's top-level text KEY (repeatable)\n"
         "  --entry KEY=TEXT add an ini entry to the job's CUSTOMDATA (repeatable)\n"
         "  --plugin CLASS   the plug-in to convert with (default: the first registered one\n"
         "                   offering the job's INNAME and NAME)\n"
         "  --result FILE    write the execution context after the conversion (the pages after\n"
         "                   the update) to FILE\n"
         "  --language L     the installation's language TAVORIN_LANGUAGE for the run\n"
         "  --mesh-out FILE  write the mesh assembly that OUTPUTDATA holds after --convert (a variant\n"
         "                   of the Qt meta type \"refHandle<FEMeshAssemblyC>\") as the geometry\n"
         "                   library's dump to FILE\n";
}

bool hostPrintCaps(zentrovaHostC& host, const std::string& className) {
  IMetaTreeApi* store = host.store();
  const hostPluginS plugin = host.formats()->find(className);
  const mzComPtrT<mzITranslatorPluginV1> translator = translatorOf(plugin);
  // One message serves both cases: a class that is not registered and one that lacks the
  // translator interface.
  if (!store || !translator) {
    std::fprintf(stderr, "zentrova: no translator plug-in %s is registered\n", className.c_str());
    return false;
  }
  metaTreePtrT description = nullptr;
  const unsigned status = translator->getCaps(description);
  std::string text;
  // A description can exist even when the call or the writing failed, so the failing path releases
  // it too.
  if (status != 0 || !description || store->writeString(description, &text, 1, 1) != 0) {
    std::fprintf(stderr, "zentrova: %s gives no description (status %u)\n", className.c_str(), status);
    if (description) (void)store->releaseNode(description);
    return false;
  }
  (void)store->releaseNode(description);
  // The description alone goes to standard output and messages go to standard error, so the output
  // can be redirected by itself.
  std::fputs(text.c_str(), stdout);
  if (!text.empty() && text.back() != '\n') std::fputc('\n', stdout);
  return true;
}

namespace {

// A job read for a run: its execution context (released with the job) changed by the options, and
// the plug-in chosen for it.
struct jobS {
  explicit jobS(IMetaTreeApi& s) : store(s), tree(s) {}
  // The body runs before the members are destroyed, so the context is released while the plug-in
  // and its translator are still held.
  ~jobS() {
    if (context) (void)store.releaseNode(context);
  }
  // A copy would release the same context a second time.
  jobS(const jobS&) = delete;
  jobS& operator=(const jobS&) = delete;

  IMetaTreeApi& store;
  contextTreeC tree;
  metaTreePtrT context = nullptr;
  hostPluginS plugin;
  mzComPtrT<mzITranslatorPluginV1> translator;
};

// Reads the job, applies the options and chooses the plug-in; false with a message on standard
// error when one of them fails.
bool openJob(zentrovaHostC& host, const std::string& path, const hostConvertOptionsS& options, jobS& job) {
  // The context is stored in the job at once, so each return below leaves its release to the
  // destructor.
  if (job.store.readFile(path.c_str(), &job.context) != 0 || !job.context) {
    std::string message;
    (void)job.store.getReadError(&message);
    std::fprintf(stderr, "zentrova: cannot read the job %s%s%s\n", path.c_str(), message.empty() ? "" : ": ",
                 message.c_str());
    return false;
  }
  std::string error;
  // Made absolute first because a bare name has no parent: from "/work", "job.xml" becomes
  // "/work/job.xml" and its folder "/work".
  const std::filesystem::path jobFolder = std::filesystem::path(fromCurrentFolder(path)).parent_path();
  bool ok = applyOptions(job.store, job.tree, job.context, jobFolder, options, error);
  if (ok) {
    // Runs after the options, so a --set of "INNAME" or "NAME" changes which plug-in is found.
    job.plugin = choosePlugin(job.store, *host.formats(), job.tree, job.context, options.plugin, error);
    ok = static_cast<bool>(job.plugin.object);
  }
  if (ok) job.translator = translatorOf(job.plugin);
  if (ok && !job.translator) error = job.plugin.className + " is no translator plug-in";
  // The translator stays empty when the options, the choice or the interface failed, so this one
  // test reports all three.
  if (!job.translator) std::fprintf(stderr, "zentrova: %s\n", error.c_str());
  return static_cast<bool>(job.translator);
}

// Writes the node (alone) to the result file when one is named; false with a message when it
// cannot.
bool writeResult(IMetaTreeApi& store, metaTreePtrT node, const std::string& path) {
  if (path.empty()) return true;
  int32_t whole = 0;
  // Success needs both the status 0 and the store's word that the file was written whole.
  if (store.writeFile(node, path.c_str(), 1, 1, &whole) == 0 && whole == 1) return true;
  std::fprintf(stderr, "zentrova: cannot write the result %s\n", path.c_str());
  return false;
}

// Writes the dump of the mesh assembly variant in OUTPUTDATA to the file when one is named; false
// with a message when OUTPUTDATA holds none or the file cannot be written.
bool writeMeshOut(const contextTreeC& tree, metaTreePtrT context, const std::string& path) {
  if (path.empty()) return true;
  IMetaTreeApi& store = tree.store();
  metaTreePtrT content = nullptr;
  const metaTreePtrT output = tree.child(context, "OUTPUTDATA");
  // Only the first child is looked at, as for the other contents of the context.
  if (output && store.getFirstChild(output, &content) != 0) content = nullptr;
  const refHandle<FEMeshAssemblyC> assembly = geomcoreMeshAssemblyOfVariantNode(content);
  if (assembly.isNull()) {
    std::fprintf(stderr, "zentrova: OUTPUTDATA holds no mesh assembly for --mesh-out\n");
    return false;
  }
  // Whole or not at all, never into a FIFO or a device.
  std::string cause;
  // A new file is asked for with mode 0666, not the default 0600, so under a umask of 022 it comes
  // out as 0644.
  if (hostWriteFileAtomically(path, geomcoreDumpAssembly(*assembly), &cause, 0666)) return true;
  std::fprintf(stderr, "zentrova: cannot write the mesh %s: %s\n", path.c_str(), cause.c_str());
  return false;
}

// What an exception that left a plug-in says.
std::string thrownText() {
  try {
    // Throws the exception now being handled once more, to sort it by type. Call this only from
    // inside a catch block; elsewhere it ends the program.
    throw;
  } catch (const std::exception& thrown) {
    return "it threw: " + std::string(thrown.what());
  } catch (...) {
    return "it threw";
  }
}

}  // namespace

bool hostConvertJob(zentrovaHostC& host, const hostConvertOptionsS& options) {
  IMetaTreeApi* store = host.store();
  if (!store) {
    std::fprintf(stderr, "zentrova: no tree store to read the job with\n");
    return false;
  }
  // Declared before anything that refers to it, so the context and the plug-in last until the
  // function returns.
  jobS job(*store);
  if (!openJob(host, options.job, options, job)) return false;
  const contextTreeC& tree = job.tree;
  const mzComPtrT<mzITranslatorPluginV1>& translator = job.translator;
  const hostPluginS& plugin = job.plugin;
  metaTreePtrT context = job.context;

  int accepted = 0;
  const unsigned tested = translator->testPrecondition(context, accepted);
  // The line builds up as the run goes on: "ok 1, answer 0" for a conversion that worked, "ok 0,
  // not converted" for a job the plug-in turned down.
  std::string status = "ok " + std::to_string(accepted);
  bool converted = false;
  if (tested != 0) {
    status = "testPrecondition answered " + std::to_string(tested);
  } else if (accepted == 1) {
    mzComPtrT<mzITranslatorProgress> progress(new hostProgressC(*host.formats()));
    // On the calling thread, the engine's home thread.
    try {
      // Only an answer of 0 counts as converted. An exception is caught here so that the report
      // and the output files below still follow.
      const unsigned answer = translator->convertMetaTree(context, progress);
      status += ", answer " + std::to_string(answer);
      converted = answer == 0;
    } catch (...) {
      status += ", " + thrownText();
    }
  } else {
    status += ", not converted";
  }
  std::fprintf(stderr, "zentrova: conversion by %s: %s\n", plugin.className.c_str(), status.c_str());
  std::string response;
  // Read after the run, so it shows what the context holds by then, also when the conversion
  // failed.
  if (tree.text(context, "RESTEXT", response))
    std::fprintf(stderr, "zentrova: response text: %s\n", response.c_str());

  // Done in its own statement, so that a failed mesh does not keep the result from being written.
  // Both are tried even when the conversion failed, but success needs all three.
  const bool meshWritten = writeMeshOut(tree, context, options.meshOut);
  return writeResult(*store, context, options.result) && meshWritten && converted;
}

bool hostUpdatePages(zentrovaHostC& host, const hostConvertOptionsS& options) {
  IMetaTreeApi* store = host.store();
  if (!store) {
    std::fprintf(stderr, "zentrova: no tree store to read the job with\n");
    return false;
  }
  jobS job(*store);
  if (!openJob(host, options.updatePages, options, job)) return false;
  std::string inFormat, outFormat;
  (void)job.tree.text(job.context, "INNAME", inFormat);
  (void)job.tree.text(job.context, "NAME", outFormat);
  const int32_t inMode = job.tree.integer(job.context, "INMODE");
  const int32_t outMode = job.tree.integer(job.context, "OUTMODE");
  // Built before the interface is asked for, because the journal gets the same arguments whether
  // or not the plug-in can be called.
  const hostVariantListC arguments = hostListOf({hostVariantC(inFormat.c_str()), hostVariantC(inMode),
                                                 hostVariantC(outFormat.c_str()), hostVariantC(outMode)});
  const std::string call = "updateOptionPages " + inFormat + " " + std::to_string(inMode) + " " + outFormat +
                           " " + std::to_string(outMode);
  // Points into the job's plug-in, so it is valid as long as the job is.
  const char* name = job.plugin.className.c_str();
  const mzComPtrT<mzITranslatorDialogExt> dialog =
      hostQuery<mzITranslatorDialogExt>(job.plugin.object.iface());
  if (!dialog) {
    host.formats()->journal(name, "updateOptionPages", arguments, hostNoInterface,
                            call + ": no mzITranslatorDialogExt");
    std::fprintf(stderr, "zentrova: %s has no option pages to update (no mzITranslatorDialogExt)\n", name);
    return false;
  }
  // The option pages of the pair's output format, as the plug-in describes them (an empty list
  // when it gives none).
  metaTreePtrT pages = nullptr;
  metaTreePtrT description = nullptr;
  if (job.translator->getCaps(description) == 0 && description) {
    // Each missing level gives null, and the next lookup passes it on, so a single test at the end
    // is enough.
    const metaTreePtrT offered = job.tree.child(
        job.tree.child(job.tree.offeredOutput(description, inFormat, inMode, outFormat), "OPTIONS"),
        "TRANSFEROPTPAGES");
    // Copied because releasing the description would take the original with it; the plug-in also
    // gets pages of its own to change.
    if (offered && store->copyNode(offered, &pages) != 0) pages = nullptr;
    (void)store->releaseNode(description);
  }
  if (!pages && store->newElementNode("TRANSFEROPTPAGES", &pages) != 0) return false;

  unsigned answer = 0;
  std::string status;
  try {
    // The host has no page manager of its own: an empty one.
    mzComPtrC noPageManager;
    // The string objects are temporaries that live until the end of this statement, so their
    // records hold throughout the call.
    answer =
        dialog->updateOptionPages(hostStringC(inFormat.c_str()).record(), inMode,
                                  hostStringC(outFormat.c_str()).record(), outMode, pages, noPageManager);
    status = "answer " + std::to_string(answer);
  } catch (...) {
    // Gives the journal a status for a call that never returned one, and being other than 0 it
    // also makes the run fail.
    answer = hostPluginThrew;
    status = thrownText();
  }
  host.formats()->journal(name, "updateOptionPages", arguments, answer, call + ": " + status);
  std::fprintf(stderr, "zentrova: updateOptionPages by %s: %s\n", name, status.c_str());
  // Written whatever the answer was, so the file shows the pages as the plug-in left them. Without
  // --result this is true, and the answer alone decides.
  const bool written = writeResult(*store, pages, options.result);
  (void)store->releaseNode(pages);
  return written && answer == 0;
}
