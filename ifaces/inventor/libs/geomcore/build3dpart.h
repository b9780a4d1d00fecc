// The part builder of the Inventor 3D build: the command of "PART" elements, which turns one
// neutral part into one saved Inventor part file in the part pool folder (or reuses the file when
// Inventor holds it or the pool has it), and the three operations on the part as a whole that it
// runs: the split of the feature patterns, the derived part and the part colour.
//
// Everything runs on the build's thread inside the reader's walk; failing Inventor calls travel as
// _com_error, refused host events as invlink::errorC.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComPath.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "inventor/invcolour.h"
#include "win32/comutil.h"
#include "win32/oleauto.h"

struct invReaderDataC;
class invPartC;

class meta3dComPartC : public metaComC {
 public:
  meta3dComPartC();
  // Builds the PART node the reader hands (its first child) with the build data of the reader
  // (invReader3dC): the full file name is appended to the build context's list when the part is
  // reused or saved; a host event answering false raises errorC with the event's stop text. A built
  // part is closed without saving again; a stopped one stays open.
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;

  // Set by each execute: the pool folder (the "poolPath" option resolved, absolute and normalised),
  // the full file name (the folder joined with "FileName") and the reader's build data.
  mzComPathC poolFolder;
  mzComStringC fullFileName;
  invReaderDataC* buildData = nullptr;
};

// The factory of the driver's table.
metaComC* makePartCommand();

// Walks the part's ITEMS from the last to the first and expands every feature pattern that is not
// to be built as an Inventor pattern: one that neither the circular recogniser (base included,
// tolerance 0.5; tried first) nor the linear one accepts, one without grid positions, or one whose
// present positions are fewer than 5 % of its grid's.
void splitFeaturePatterns(invPartC& part);

// Replaces the part's document by a new visible part from the template that derives it: the
// document saved as target (result not checked), the new part's derived-part component made from
// target with its link broken, the first document closed without saving, target deleted, the new
// document updated. Afterwards part holds the new document and its component definition. The
// application is the build's (its documents and its sketch environment).
void createDerivedPart(invPartC& part, const _bstr_t& templateFile, const mzComStringC& target,
                       IDispatch* application);

// Gives the document the render style named makeRgbText(colour): found by that name (a failing
// lookup counts as not found) and used unchanged, or added with the colour's bytes; then made
// the document's active render style. colour holds red, green and blue from 0 to 255.
void setPartColor(const double colour[3], IDispatch* document);

// The byte of one colour component (invcolour.h), shared with the face colours.
using invcolour::colourByte;

// The pool folder of a resolved "poolPath": made absolute against the current folder when it is
// relative and normalised lexically (an empty text is the current folder).
mzComPathC absoluteFolder(const mzComStringC& text);

// The host's document event whose call-back the setting of that name in node's creation options
// names, with node as metaobj, the document's scripting proxy (the empty proxy for null) as sysobj
// and context as context; a call-back answering false raises errorC with the stop text.
void raiseDocumentEvent(const char* event, const char* stopText, metaTreePtrT node, IDispatch* document,
                        mzComVariantC& context);

// The host took the save over: the event context holds an integer other than 0.
bool hostTakesSave(const mzComVariantC& context);

// The members the part builder reaches besides the tools' (the stand-in's ids, MEMBERS.md).
namespace invcomtools::partbuild {
inline constexpr IID IID_PartDocument{
    0x29F0D463, 0xC114, 0x11D2, {0xB7, 0x7F, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
inline constexpr IID IID_DerivedPartDefinition{
    0x79B234B7, 0xD73B, 0x43B2, {0x91, 0xBC, 0x75, 0xA4, 0x19, 0x70, 0x3C, 0x12}};
inline constexpr int32_t partDocumentKind = 12290;
namespace document {
inline constexpr DISPID renderStyles = 90240;
inline constexpr DISPID activeRenderStyle = 90245;
inline constexpr DISPID materials = 90246;
inline constexpr DISPID subType = 90275;
inline constexpr DISPID modelingSettings = 90276;
inline constexpr DISPID pendingUpdates = 90292;
inline constexpr DISPID applyPendingUpdates = 0x3000209;
}  // namespace document
namespace propertySets {
inline constexpr DISPID commit = 90040;
}
namespace modelingSettings {
inline constexpr DISPID allowSectioning = 90277;
}
namespace definition {
inline constexpr DISPID material = 90250;
inline constexpr DISPID referenceComponents = 90262;
inline constexpr DISPID massProperties = 90269;
inline constexpr DISPID bomStructure = 90274;
}  // namespace definition
namespace referenceComponents {
inline constexpr DISPID derivedPartComponents = 90263;
}
namespace derivedPartComponents {
inline constexpr DISPID createDefinition = 90264;
inline constexpr DISPID add = 90265;
}  // namespace derivedPartComponents
namespace derivedPartComponent {
inline constexpr DISPID breakLinkToFile = 90266;
}
namespace massProperties {
inline constexpr DISPID cacheResults = 90270;
inline constexpr DISPID accuracy = 90271;
inline constexpr DISPID mass = 90272;
inline constexpr DISPID volume = 90273;
inline constexpr int32_t accuracyValue = 24580;
}  // namespace massProperties
namespace renderStyles {
inline constexpr DISPID add = 90241;
}
namespace renderStyle {
inline constexpr DISPID setDiffuseColor = 90243;
inline constexpr DISPID getDiffuseColor = 90244;
}  // namespace renderStyle
inline constexpr const char* catalogPartMarker = "{9C88D3AF-C3EB-11d3-B79E-0060B0F159EF}";
inline constexpr int32_t firstViewOrientation = 10759;
}  // namespace invcomtools::partbuild
