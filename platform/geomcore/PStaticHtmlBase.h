// The static HTML template engine of the geometry library: it expands template files (or lines)
// into text, asking the template objects registered with it for tags and loop blocks, and falls
// back to its own default keys and built-in tags. The syntax and the resolution order are in
// TEMPLATES.md. An engine and its objects are used by one thread at a time.
#pragma once

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "geomcore/IndexTreeDisplayItemI.h"
#include "geomcore/geomcoreExport.h"
#include "quilcore/PString.h"

class PStaticHtmlBase;
class PStaticLoopDataC;

namespace geomcoreTemplate {
struct nodeS;
struct templateS;
}  // namespace geomcoreTemplate

using PStaticItemT = PRefPtr<IndexTreeDisplayItemI>;

// The background colour of a picture that WriteBitmap writes (0 to 255 each).
struct PStaticHtmlRGB {
  int red = 255;
  int green = 255;
  int blue = 255;
};

// A template object: answers tags (ResolveTag) and, as a loop object, repeats the block between
// its begin and end tags (ExpandLoop). The engine that an object is registered with owns it.
class QUILGEOMCORE_CLASS PStaticUserObjBase {
 public:
  explicit PStaticUserObjBase(PStaticHtmlBase* engine) : engine_(engine) {}
  PStaticUserObjBase(const PStaticUserObjBase&) = delete;
  PStaticUserObjBase& operator=(const PStaticUserObjBase&) = delete;

  virtual ~PStaticUserObjBase();
  // The texts of a loop's opening and closing tags ("do lines", "loop lines"); the base has none.
  virtual PString BgnLoopTag();
  virtual PString EndLoopTag();
  // The steps of the base's ExpandLoop: LoopStart, then while Condition() is nonzero one pass
  // (the last when NextAvail() is 0) and Increment, then LoopEnd. The base makes no pass.
  virtual void LoopStart();
  virtual void LoopEnd();
  virtual int Condition();
  virtual int NextAvail();
  virtual void Increment();
  // 1 when the tag (its text: key and parameters) is the object's and result holds its text;
  // 0 when the engine should ask the next object. result starts empty.
  virtual int ResolveTag(const PStaticItemT& node, const PStaticItemT& line, const PString& tag,
                         PString& result);
  // The parameters of the tag the engine asks about next (kept in params_).
  virtual void setParamList(const PStringList& params);
  // Expands the loop's block into the loop data's result, once per element.
  virtual void ExpandLoop(const PStaticItemT& node, const PStaticItemT& line, PStaticLoopDataC* loopData);

  // 1 a plain object, 3 a loop object, 4 a tag object (never asked for a block).
  int32_t getObjType() const { return objType_; }
  PStaticHtmlBase* getEngine() const { return engine_; }

 protected:
  // Called inside ResolveTag: the result is markup and goes into a page unescaped. The object
  // escapes the data it puts into it (PStaticHtmlBase::EscapeHtml).
  void markResultAsMarkup() { markup_ = true; }

  PStaticHtmlBase* engine_;  // not owned
  int32_t objType_ = 1;
  PStringList params_;

 private:
  friend class PStaticHtmlBase;
  bool markup_ = false;
};

// A loop object: kind 3.
class QUILGEOMCORE_CLASS PStaticUserObjLoopBase : public PStaticUserObjBase {
 public:
  explicit PStaticUserObjLoopBase(PStaticHtmlBase* engine) : PStaticUserObjBase(engine) { objType_ = 3; }

 protected:
  // One pass of the block for the two items, appended to the loop data's result; last: the pass
  // is the loop's last (the block sees the key loop_last as "1"). A failing pass appends nothing
  // and throws std::exception.
  void MakeHtmlForLoop(const PStaticItemT& node, const PStaticItemT& line, PStaticLoopDataC* loopData,
                       bool last);
};

// What a loop object is handed for its block: the block's lines (its text split at line feeds),
// the range of them that is the block (0 to their count) and the text the passes append to.
// Valid during ExpandLoop.
class QUILGEOMCORE_CLASS PStaticLoopDataC {
 public:
  PStaticLoopDataC(const PStaticLoopDataC&) = delete;
  PStaticLoopDataC& operator=(const PStaticLoopDataC&) = delete;

  const PStringList& lines() const;
  int first() const { return 0; }
  int second() const { return static_cast<int>(lines().size()); }
  PString& result() const { return *result_; }

 private:
  friend class PStaticHtmlBase;
  PStaticLoopDataC(const geomcoreTemplate::templateS* source, const geomcoreTemplate::nodeS* block,
                   PString* result)
      : source_(source), block_(block), result_(result) {}

  const geomcoreTemplate::templateS* source_;
  const geomcoreTemplate::nodeS* block_;
  PString* result_;
  mutable std::unique_ptr<PStringList> lines_;
};

class QUILGEOMCORE_CLASS PStaticHtmlBase {
 public:
  // A text engine: tag results go into the output as they are (the price request mail's body).
  PStaticHtmlBase() : PStaticHtmlBase(false) {}
  PStaticHtmlBase(const PStaticHtmlBase&) = delete;
  PStaticHtmlBase& operator=(const PStaticHtmlBase&) = delete;
  // Deletes the registered objects.
  virtual ~PStaticHtmlBase();

  // Registers the object and takes it over; objects are asked in registration order. A null
  // object, or one registered already, is ignored.
  void AddUserObject(PStaticUserObjBase* object);
  // Sets a default key; a later call with the same key replaces the value.
  void AddDefaultKeyValue(const PString& key, const PString& value);
  // Sets a default key whose value is markup: the page engine writes it unescaped, so the caller
  // escapes the data it puts into it (EscapeHtml). A later AddDefaultKeyValue makes it text again.
  void AddDefaultMarkupValue(const PString& key, const PString& value);

  // Expands the template file (UTF-8) with parent as node item and item as line item and appends
  // the text to result. 1 on success; 0 when the file cannot be read, does not parse or its
  // expansion fails: result is then unchanged, GetLastError says why, and with showErrors the
  // message is shown (ShowMessage 1). Called by a template object during an expansion, a failure
  // throws std::exception instead.
  int MakeHtmlPage(const PString& templatePath, PString& result, const PStaticItemT& item,
                   const PStaticItemT& parent, bool showErrors);
  // Expands the lines first to second (not included), joined by line feeds, the same way.
  int MakeHtmlPage(const PStaticItemT& node, const PStaticItemT& line, const PStringList& lines, int first,
                   int second, PString& result);

  // Nonzero when the tag's key (its first word) is key.
  int CompareKey(const PString& tag, const PString& key) const;
  // The tag's parameters in order; answers their number (0 for a malformed tag, params empty).
  int GetKeyParams(const PString& tag, PStringList& params) const;
  // Resolves a tag text (key and parameters) as a tag of the template would be; 1 with its
  // unescaped value in result, 0 (result unchanged) when nothing answers it.
  int ResolveLineInHtml(const PStaticItemT& node, const PStaticItemT& line, const PString& text,
                        PString& result);
  // Whether loops skip the item: null or invisible.
  bool isInvalid(const PStaticItemT& item) const;

  // The folder of the pictures; the bare engine has none.
  virtual PString GetBaseDest() const;
  // Shows a message: 1 a template that cannot be used, 11 an item whose block failed (text: its
  // path); the stand-in shows it with PMessage (journal "PMessage ...").
  virtual void ShowMessage(int code, const PString& text);
  // Writes the picture source into the file target, width x height pixels (keepAspect nonzero:
  // the picture keeps its proportions on the background). 1 when written; the bare engine writes
  // none and answers 0.
  virtual int WriteBitmap(const PString& source, const PString& target, int width, int height, int keepAspect,
                          PStaticHtmlRGB& background);
  // The page file name of a catalog folder: its relative path made a file name, ".html".
  virtual PString CalcDestHtmlFilenameForDir(const PString& folder);
  // The project path that item_path shows for a resolved path: the path itself. An empty answer
  // makes item_path show the item's relative path (GetNodeRelPath).
  virtual PString GetProjectNamePath(const PString& path);
  virtual PString GetNodeRelPath(const PStaticItemT& item);

  // Why the last MakeHtmlPage answered 0.
  const PString& GetLastError() const { return lastError_; }

  // True for the page engine, which escapes tag results; false for the text engine, which writes
  // them as they are. An object that gives markup gives its plain text to the text engine.
  bool escapesHtml() const { return escapeHtml_; }

  // The text with & < > " ' as character references; "<br />" and "<wbr>" stay as written.
  static PString EscapeHtml(const PString& text);

 protected:
  // escapeHtml: tag results not marked as markup are escaped (the page engine).
  explicit PStaticHtmlBase(bool escapeHtml) : escapeHtml_(escapeHtml) {}

 private:
  friend class PStaticUserObjBase;
  friend class PStaticUserObjLoopBase;
  struct resolvedS;
  class runC;

  int run(const PString& where, bool showErrors, const std::function<void(QString&)>& expand,
          PString& result);
  void expandNodes(const geomcoreTemplate::templateS& source,
                   const std::vector<geomcoreTemplate::nodeS>& nodes, const PStaticItemT& node,
                   const PStaticItemT& line, QString& out);
  void expandLoop(const geomcoreTemplate::templateS& source, const geomcoreTemplate::nodeS& loop,
                  const PStaticItemT& node, const PStaticItemT& line, QString& out);
  void expandPass(PStaticLoopDataC* loopData, const PStaticItemT& node, const PStaticItemT& line, bool last);
  void expandText(const QString& text, const PStaticItemT& node, const PStaticItemT& line, QString& out);
  bool resolve(const PStaticItemT& node, const PStaticItemT& line, const QString& tag, resolvedS& answer);
  bool resolveBuiltIn(const PStaticItemT& node, const PStaticItemT& line, const QStringList& words,
                      QString& value);
  bool resolvePreview(const PStaticItemT& item, const QStringList& words, QString& value);
  void step();

  bool escapeHtml_;
  std::vector<PStaticUserObjBase*> objects_;  // owned
  QHash<QString, QString> defaults_;
  QHash<QString, bool> markupDefaults_;             // default keys whose value is markup
  QHash<QString, PStaticUserObjBase*> loopOwners_;  // block name -> its object (null: none)
  QHash<QString, bool> previews_;                   // picture file name -> written
  std::vector<bool> passes_;                        // the last flags of the passes being expanded
  std::vector<PStaticLoopDataC*> loops_;
  int depth_ = 0;
  int resolveDepth_ = 0;
  int64_t steps_ = 0;
  PString lastError_;
};
