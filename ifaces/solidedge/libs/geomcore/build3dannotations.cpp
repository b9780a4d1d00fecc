// The face colours of a part.
#include "solidedge/build3dannotations.h"

#include <cmath>
#include <limits>

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/docattr/mExtAttr.h"
#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dFaceColour.h"
#include "QuilMetaApi/mRCClass.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "solidedge/seBuildData.h"
#include "solidedge/seDocument.h"
#include "solidedge/seFaces.h"
#include "solidedge/seModels.h"
#include "solidedge/seSketchProfiles.h"

using namespace selink;

namespace {

// Largest distance, exclusive, between an annotation's point and a face that still counts as lying
// on it, in the model's length unit.
constexpr double kOnFace = 1e-6;

using colourS = m3dFaceColourS;

// The colour a "FACD" text describes (m3dReadFaceColour); "Face color found" is logged once per
// double property of the colour's instance.
bool readColour(const mzComStringC& text, colourS& colour) {
  // The result counts the colour properties found, so one is enough: a text with just "r" logs one
  // line and is still a colour.
  const int32_t found = m3dReadFaceColour(text, colour);
  for (int32_t property = 0; property < found; ++property) mzLogMessage("Face color found");
  return found > 0;
}

// A component as the single-precision number Solid Edge takes: one beyond the float range is the
// infinity of its sign (converting it as it is would be undefined).
float toSingle(double component) {
  // NaN is tested by itself because every comparison with it is false; without that test it would
  // fall through and come out as negative infinity. A value of 1e39 exceeds the float maximum of
  // about 3.4e38 and becomes positive infinity.
  if (std::isnan(component) || std::fabs(component) <= std::numeric_limits<float>::max())
    return static_cast<float>(component);
  return component > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

mzComStringC styleName(const colourS& colour) {
  // The name is the key by which styleFor finds a style again, so changing the digits or layout
  // would stop it from matching styles already in the document. Red 1, green 0.5 and blue 0 give
  // "RGB(1,0.5,0)". Colours that differ only beyond 14 significant digits share one style.
  return "RGB(" + metaDoubleToString(colour.red, 'g', 14) + "," + metaDoubleToString(colour.green, 'g', 14) +
         "," + metaDoubleToString(colour.blue, 'g', 14) + ")";
}

// The document's face style of that name (with regard to case), else a new one of the colour.
dispPtrT styleFor(IDispatch* document, const mzComStringC& name, const colourS& colour) {
  const dispPtrT styles = document::faceStyles(document);
  const _bstr_t wanted = name.toBSTR();
  const int32_t count = faceStyles::count(styles.get());
  // Solid Edge collections count from 1, so the last index is count itself.
  for (int32_t index = 1; index <= count; ++index) {
    dispPtrT style = faceStyles::item(styles.get(), index);
    // A style found by name is returned as it is; its colours are not compared or set again.
    if (faceStyle::name(style.get()) == wanted) {
      mzLogMessage("Stylename present in SolidEdge");
      return style;
    }
  }
  mzLogMessage("Stylename not found, create new one");
  const dispPtrT parent = document::parentFaceStyle(document);
  // The new style starts from the parent style's properties, and only then are its colours
  // overwritten.
  dispPtrT style = faceStyles::add(styles.get(), wanted, faceStyle::name(parent.get()));
  if (style) {
    mzLogMessage("New face style created");
    faceStyle::putColours(style.get(), toSingle(colour.red), toSingle(colour.green), toSingle(colour.blue));
  }
  return style;
}

// The face at the annotation's point given the colour's style.
void colourFace(gen3dPartC& part, const m3dAnnotationFaceC& annotation, const colourS& colour) {
  mzLogMessage("Valid face color, search SolidEdge face");
  const vectorC3d<double> point = annotation.getPoint3d().getValue();
  const vectorC3d<double> direction = metaChildView<mObjVec3dC>(annotation).getValue();
  // The face is looked up before the style, so an annotation that hits no face leaves no unused
  // style in the document.
  const dispPtrT face = meta3dComAnnotationSetsC::findFace(part.model.get(), point, direction);
  if (!face) return;
  mzLogMessage("SolidEdge face found");
  const mzComStringC name = styleName(colour);
  mzLogMessage("SolidEdge color style name: " + name);
  const dispPtrT style = styleFor(part.document.get(), name, colour);
  if (!style) return;
  mzLogMessage("Set new face style");
  face::putStyle(face.get(), style.get());
}

void colourFaces(gen3dPartC& part, const m3dAnnotationSetC& set) {
  for (int32_t index = 0; index < set.countItems(); ++index) {
    bool found = false;
    const m3dAnnotationFaceC annotation(set.getAnnotation(index, found).getThis(), false);
    colourS colour;
    if (!readColour(annotation.getFaceId(metaObjectVirtualDataBaseC::ATTRVALUEREF), colour)) continue;
    // The try stands inside the loop so that a COM error for one face, such as the E_POINTER
    // raised in findFace, costs only that annotation its colour.
    try {
      colourFace(part, annotation, colour);
    } catch (...) {
      mzLogMessage("Error while setting face color");
    }
  }
}

}  // namespace

meta3dComAnnotationSetsC::meta3dComAnnotationSetsC()
    : myMetaComC(mzComStringC(m3dAnnotationSetsC::classKey)) {}

void meta3dComAnnotationSetsC::execute(metaReaderC&, metaTreePtrT content, void* data) {
  traced("execute(reader,node,data)", [&] {
    gen3dPartC& part = partUnderConstruction(data);
    const m3dAnnotationSetsC sets(handedNode(content), false);
    const int32_t count = sets.countItems();
    mzLogMessage("AnnotationSets found: " + mzComStringC::number(count));
    for (int32_t index = 0; index < count; ++index) {
      bool found = false;
      const m3dAnnotationSetC set = sets.getItem(index, found);
      // Sets of other classes are passed over here, so colourFaces gets face annotation sets only.
      if (!m3dAnnotationSetFaceC::isValidClass(set.getThis())) continue;
      mzLogMessage("AnnotationSet for face found");
      colourFaces(part, set);
    }
  });
}

// The ray only supplies candidates, since it also meets faces behind the wanted one. Each
// candidate is checked by projecting the point to the face's parameters and evaluating the face
// there. With a point on the top of a block 10 high and the ray going down, the bottom face is
// also met, but its point is 10 away and is rejected.
dispPtrT meta3dComAnnotationSetsC::findFace(IDispatch* model, const vectorC3d<double>& point,
                                            const vectorC3d<double>& direction) {
  const double at[3] = {point.x, point.y, point.z};
  const double along[3] = {direction.x, direction.y, direction.z};
  const dispPtrT faces = body::facesByRay(model::body(model).get(), at, along);
  long count = 0;
  // A nonzero result means the count could not be read; that is treated as no face, without an
  // exception.
  if (dispatchCallC().getLongProperty(faces.get(), _bstr_t(u"Count"), count)) return dispPtrT();
  for (long index = 1; index <= count; ++index) {
    dispPtrT face;
    const _variant_t position(index);
    (void)dispatchCallC().callFaceItem(faces.get(), _bstr_t(u"Item"), position, face);
    // A missing item raises a COM exception instead of being skipped; colourFaces catches and logs
    // it.
    if (!face) _com_issue_error(E_POINTER);
    double param[2], onFace[3];
    // The order matters: pointAt evaluates the parameters that paramAtPoint has just filled in.
    face::paramAtPoint(face.get(), at, param);
    face::pointAt(face.get(), param, onFace);
    const vectorC3d<double> apart(onFace[0] - at[0], onFace[1] - at[1], onFace[2] - at[2]);
    if (apart.length() < kOnFace) return face;
  }
  return dispPtrT();
}
