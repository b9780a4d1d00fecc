// The text layer of the Allplan NOI files: the stream's set-up (ISO 8859-1, line feeds only,
// reals with 10 significant digits in smart notation), tags written attribute by attribute, and
// the texts of the model made safe for an attribute value.
//
// A text of the model keeps every character an XML parser reads back: "&", "<", ">" and '"'
// become entity references, tab and line feed character references (so that attribute-value
// normalisation does not turn them into blanks), characters beyond ISO 8859-1 numeric character
// references. Other control characters, lone surrogates and U+FFFE/U+FFFF cannot stand in XML:
// they are dropped, and each drop is logged on the writer's channel.
#pragma once

#include <QString>
#include <QTextStream>

#include <cstdint>

#include "QuilCore/loader/mzComString.h"

// The writer's log channel ("tavorin.libs.Translators.allplan"): dropped characters and refused
// style texts, at mzLogLevelFailure.
void noiLogDropped(const QString& text);

// Encoding ISO-8859-1, real number precision 10, smart notation, the C locale.
void prepareNoiStream(QTextStream& stream);

// The text as it stands in an attribute value between double quotes; what names the text in the
// log ("the document name").
QString noiAttrText(const QString& text, const char* what);
QString noiAttrText(const mzComStringC& text, const char* what);

// Whether the style text is attribute text that may follow the layer attribute of a style
// element: blank-separated (space or tab) pairs name="value", the name ASCII letters, digits,
// "_", "-" and "." starting with a letter or "_", the value without '"', "<", ">", "&" and
// control characters, no name twice nor one the style element writes itself; lone surrogates
// and U+FFFE/U+FFFF refused. An empty or blank text is attribute text.
bool isNoiStyleText(const QString& style);
// An accepted style text as written: characters beyond ISO 8859-1 as numeric references.
QString noiStyleText(const QString& style);

// One tag, written attribute by attribute: "<name", then ` attr="value"` per call, then the tag
// end. Values given as fixed texts are written as they are (the writer's own ASCII texts), model
// texts through noiAttrText, numbers with the stream's formatting.
class noiTagC {
 public:
  noiTagC(QTextStream& stream, const char* name);
  noiTagC(const noiTagC&) = delete;
  noiTagC& operator=(const noiTagC&) = delete;

  noiTagC& attr(const char* name, const char* fixed);
  noiTagC& attr(const char* name, int32_t value);
  noiTagC& attr(const char* name, double value);
  // A text already made safe (noiAttrText).
  noiTagC& attrText(const char* name, const QString& safe);
  // The style element's own attributes: layerId, then a blank and the style text, then the five
  // by-layer flags.
  noiTagC& layer();
  noiTagC& byLayerFlags();
  // Text put in as it is (a blank, an accepted style text).
  noiTagC& raw(const QString& text);

  // Tag ends: " />", " >", ">".
  void empty();
  void open();
  void tight();

 private:
  QTextStream& stream_;
};

// "</name>".
void noiEndTag(QTextStream& stream, const char* name);
// The fixed "noi:UUID" element (empty tag, no line feed).
void noiUuid(QTextStream& stream);
