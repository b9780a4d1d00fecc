// What the Allplan writer reads of a document beside its geometry: the attribute block of the
// document's class, the classifications in its classification text, the glass test of mesh
// parts, and the library-wide settings that the conversion options fill.
#pragma once

#include <QMap>
#include <QString>

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/docattr/mDocument.h"
#include "QuilMetaApi/mdoc/mDocClassifyList.h"
#include "QuilMetaApi/mesh/mMeshPart.h"
#include "QuilMetaApi/metaObject.h"

// Style texts of the 2D writer by line type (0 solid, 1 dashed, 2 centre, 3 cosmetic). Filled by
// the conversion options, kept while the library is loaded; one conversion at a time.
extern QMap<int32_t, QString> lineTypeStyles;
// The name of the extended part attribute that holds the material; empty: no part is glass.
extern QString materialAttrName;

// The attribute block of the document's class: the part attributes of a "MESHPART", the assembly
// attributes of a "MESHASM", the figure attributes of a "FIGURE", the drawing attributes of a
// "DRAWING" (each created when missing); for any other node a view without node, whose texts
// read as empty.
mDocumentAttrC getDocumentAttributes(const metaObjectVirtualDataBaseC& document);

// The part's extended attribute named materialAttrName, as text in upper case, is "GLASS".
bool isGlassPart(const mMeshPartC& part);

// One classification of a classification text: the text parsed (an empty or unparsable text
// gives no tree) and its classification of that name, a view without node when there is none.
class nemClassificationC {
 public:
  nemClassificationC(const mzComStringC& classificationInfo, const char* name);
  // The classification text of the document's attribute block.
  nemClassificationC(const metaObjectVirtualDataBaseC& document, const char* name);

  // Valid while this object lives.
  const mDocClassifyInfoC& info() const { return info_; }
  bool isValid() const { return info_.isValidObj(); }

 private:
  metaObjectC tree_;
  mDocClassifyInfoC info_;
};

// The "VALUE" of the class's variable whose "VARID" is varId; defaultValue when the class has no
// such variable or the variable no "VALUE" text.
mzComStringC classVariableText(const mDocClassifyIdInfoC& cls, const char* varId, const char* defaultValue);
