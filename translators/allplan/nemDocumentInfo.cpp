/*
 * Opens views onto a document's own tree rather than collecting data from it: the attribute block
 * is picked by the node's class, its classification text is parsed into a separate tree, and named
 * classes and variables are looked up there. The glass test reads a part's extended attributes
 * under the name held in the library-wide setting.
 */
#include "nemDocumentInfo.h"

#include "QuilCore/qt/mzComStringQt.h"
#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/mesh/mMeshAsm.h"
#include "QuilMetaApi/metaView.h"

QMap<int32_t, QString> lineTypeStyles;
QString materialAttrName;

mDocumentAttrC getDocumentAttributes(const metaObjectVirtualDataBaseC& document) {
  const metaTreePtrT node = document.getThis();
  if (mMeshPartC::isValidClass(node))
    return mDocumentAttrC(mMeshPartC(node, false).getPartAttr().getThis(), false);
  if (mMeshAsmC::isValidClass(node))
    return mDocumentAttrC(mMeshAsmC(node, false).getAsmAttr().getThis(), false);
  if (m2dFigureC::isValidClass(node)) {
    return mDocumentAttrC(m2dFigureC(node, false).getFigureAttr().getThis(), false);
  }
  if (m2dDrawingC::isValidClass(node)) {
    return mDocumentAttrC(m2dDrawingC(node, false).getDrawingAttr().getThis(), false);
  }
  return mDocumentAttrC();
}

bool isGlassPart(const mMeshPartC& part) {
  // Without a configured name nothing is looked up.
  if (materialAttrName.isEmpty()) return false;
  const mExtAttrBaseC material =
      part.getPartAttr().getExtAttrList().getExtAttr(mzComStringFromQString(materialAttrName));
  // The whole text is compared, upper-cased: "Glass" and "glass" match, "Glass 4mm" does not.
  return material.getValueString().toUpperCase() == mzComStringC("GLASS");
}

namespace {

metaObjectC parsedTree(const mzComStringC& text) {
  return text.isEmpty() ? metaObjectC() : metaObjectC::createFromString(text, true, 0);
}

}  // namespace

nemClassificationC::nemClassificationC(const mzComStringC& classificationInfo, const char* name)
    : tree_(parsedTree(classificationInfo)) {
  // info_ is a view into tree_, so the parsed tree is kept as a member beside it. Without a tree
  // info_ stays a view without node, and isValid() answers false.
  if (tree_.isValidObj()) {
    info_ = mDocClassifyInfoC(
        mDocClassifyListC(tree_.getThis(), false).getClassificationByName(mzComStringC(name)).getThis(),
        false);
  }
}

nemClassificationC::nemClassificationC(const metaObjectVirtualDataBaseC& document, const char* name)
    : nemClassificationC(
          getDocumentAttributes(document).getClassificationInfo(metaObjectVirtualDataBaseC::ATTRVALUEREF),
          name) {}

mzComStringC classVariableText(const mDocClassifyIdInfoC& cls, const char* varId, const char* defaultValue) {
  const mDocClassifyVarInfoC var = metaDynCast<mDocClassifyVarInfoC>(
      cls.getClassVarList().findByItemAttr(mDocClassifyVarInfoC::keyVarId(), mzComStringC(varId)));
  // Preset to not found, so a missing variable takes the default as well. The state alone decides,
  // not whether the text is empty.
  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
  const mzComStringC value = var.isValidObj() ? var.getValue(state) : mzComStringC();
  return state == metaObjectVirtualDataBaseC::attrFound ? value : mzComStringC(defaultValue);
}
