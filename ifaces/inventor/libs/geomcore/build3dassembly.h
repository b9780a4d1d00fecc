// The connection-point iMates of a built catalog part: every connection point that the neutral
// document's classification records name ("zkt", class "ZKT_CP_PLACE_PA", the 3D id after the
// last "," of "ZKT_3DID") becomes an insert iMate of that name on the cylindrical face of the part
// that is coaxial with the point's work axis (id + "_Z") and nearest to its work point
// (id + "_Center"), so that the part can be placed by it in an assembly.
//
// The Inventor objects are the caller's (borrowed); every reference taken is released before a
// call returns. Lengths are Inventor's centimetres. The iMates are neither traced nor logged.
//
// Below them, the build state of an assembly and its member steps (the section at the end).
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComPath.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilMetaApi/IMetaTreeApi.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "QuilMetaApi/pageMem.h"
#include "inventor/build3d.h"
#include "inventor/invcomtools.h"

// Made right before and destroyed right after one createImates; it only holds the build context.
class invImateCreatorC {
 public:
  explicit invImateCreatorC(const invBuildContextC& context) : context_(context) {}

  // One iMate for every connection-point record of the document attributes of node (the neutral
  // PART or ASSEMBLY) on document (the Inventor part or assembly). A record without "," in its
  // 3D id, without a coaxial cylinder, or whose iMate Inventor refuses is skipped; errors of the
  // face search reach the caller. text is not used. True when at least one iMate was made.
  bool createImates(IDispatch* document, metaTreePtrT node, const mzComStringC& text);

  const invBuildContextC& context() const { return context_; }

 private:
  const invBuildContextC& context_;
};

// The cylindrical face of the part document whose axis is parallel to the work axis id + "_Z"
// (|cos| > 0.9999) with the smallest axial distance of its base point to the work point
// id + "_Center" (the origin when there is none): the first exact one (below 0.0001) at once,
// else the first of the strictly smallest distance below 1000.0. True when a parallel cylinder
// was seen (face may then stay empty when none came below 1000.0). A document that is not a part,
// and a part with a cylinder but no such work axis, raise _com_error(E_POINTER).
bool findCenterCylinder(IDispatch* document, const mzComStringC& id, invcomtools::dispPtrT& face,
                        double& distance);

// The iMate-definition collection of a part's or an assembly's component definition (empty for
// another document) and its count (0 without one).
int32_t getImateDefinitions(IDispatch* document, invcomtools::dispPtrT& collection);

namespace invcomtools::imates {

// The part- and assembly-document interfaces (the stand-in's identifiers).
inline constexpr IID IID_PartDocument{
    0x7B3C1D2E, 0x4F50, 0x4A61, {0x8B, 0x72, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x53}};
inline constexpr IID IID_AssemblyDocument{
    0x7B3C1D2E, 0x4F50, 0x4A61, {0x8B, 0x72, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x54}};
// The cylinder geometry of a face.
inline constexpr IID IID_Cylinder{
    0x5DF860A2, 0x6B16, 0x11D3, {0xB7, 0x94, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};

inline constexpr DISPID workPoints = 90103;
inline constexpr DISPID iMateDefinitions = 90260;
// iMateDefinitions.AddInsertiMateDefinition(face, Boolean, distance, object, name, reserved).
inline constexpr DISPID addInsertImate = 90261;
inline constexpr DISPID workAxisLine = 90116;
inline constexpr DISPID workPointPoint = 90117;
inline constexpr DISPID lineDirection = 90122;
inline constexpr DISPID bodyFaceShells = 90186;
inline constexpr DISPID faces = 90185;
inline constexpr DISPID surfaceType = 0x4002937;
inline constexpr DISPID surfaceGeometry = 0x4002938;
// The face's object passed with its iMate: the body it bounds.
inline constexpr DISPID faceSurfaceBody = 90171;
inline constexpr DISPID cylinderAxis = 0x4003804;
inline constexpr DISPID cylinderBasePoint = 90123;
inline constexpr int32_t cylinderSurface = 5891;

}  // namespace invcomtools::imates

// ---- the assembly build state and its members ----
//
// The assembly command builds every member's document through the reader first, then inserts one
// grounded occurrence per built member into the new assembly document at the member's matrix,
// and after the constraints puts back every occurrence they moved. Matrices are the neutral
// model's (row by row: rows 0 to 2 the axes, elements 12 to 14 the origin), in centimetres.

// The colour of a member's part as the part builder reported it: 0..255 each, or -1 each for a
// part without colour style.
struct invColorS {
  double red = -1;
  double green = -1;
  double blue = -1;
};

// The lists of one assembly build. Entry i of the member lists (files, matrices, colours) belongs
// to the i-th member built; entry i of the placed lists to the i-th occurrence inserted.
using invFileListT = pageMemC<mzComStringC, 8>;
using invMatrixListT = pageMemC<matrixC4x4<double>, 8>;
using invColorListT = pageMemC<invColorS, 8>;
using invOccurrenceListT = pageMemC<invcomtools::dispPtrT, 8>;

// The assembly build context handed to the MATES command as its data: a view of the ASSEMBLY node
// (not owned) and the Inventor assembly document, released with the context.
class invAsmC : public m3dAsmC {
 public:
  invAsmC(metaTreePtrT assemblyNode, invcomtools::dispPtrT assemblyDocument);
  invAsmC(const invAsmC&) = delete;
  invAsmC& operator=(const invAsmC&) = delete;
  ~invAsmC() override;

  invcomtools::dispPtrT document;
};

// The command of the "ASSEMBLY" nodes. One object serves every ASSEMBLY node of a build, nested
// ones included: each build of a new assembly sets the catalog-parts flag and the pool folder, so
// an inner assembly's values are the ones its outer assembly goes on with; the event context goes
// from event to event.
class meta3dComAssC : public metaComC {
 public:
  meta3dComAssC();
  ~meta3dComAssC() override;

  // Builds the ASSEMBLY node the reader hands (its first child) with the reader's build data
  // (invReader3dC), or reuses the assembly file (with "CreateDerivated" the derived part) that
  // Inventor holds or the pool folder has. The last entry it appends to the files built is its
  // result: the assembly file, or the derived part. A host event answering false raises errorC
  // with the event's stop text; failing Inventor calls raise their _com_error.
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;

  // Completes the built document (the assembly, or a derived part): iMates, properties, BOM
  // structure, view, mass properties, the host's events, a rebuild, the save under name (an empty
  // name becomes the file name Inventor chose; a failing save under another name raises errorC
  // "Stop in Save As derived assembly"), the DWF in the pool folder; then the document is closed
  // without saving again and the reference emptied. Appends nothing to the files built. A stopped
  // document stays open.
  void buildInvDoc(invcomtools::dispPtrT& document, mzComStringC& name, const m3dAsmC& assembly,
                   invReaderDataC& data, const mDocumentCreationOptionsC& options);

  // A new visible part document that derives the assembly file baseName as one component, its
  // occurrences coloured by the member colours (entry i - 1 for occurrence i; none or a red of -1
  // or less leaves it), named the pool folder joined with baseName's base name and ".ipt" and not
  // yet saved. The template and the "DocBeforeCreate" call-back are the host's creation options of
  // a new PART node.
  invcomtools::dispPtrT createDerivedAssembly(const mzComStringC& baseName, invColorListT memberRenderStyles,
                                              invReaderDataC& data);

  // Builds the document of every member that is not negative, in member order, through the reader
  // (an empty entry in the files built first, then the member's own entries) and appends its file
  // (the last entry), its placement matrix and the colour the build left in data (then reset to
  // -1) to the three lists. With the catalog-parts flag set (read after each member's build) the
  // member file is opened; when it is modified it is saved with Inventor's silent operation on and
  // closed, else left open. A member whose build leaves no file name ends the build with errorC
  // "build error"; errors of the member builds and of Inventor pass through.
  void createAssemblyMembers(const m3dMembersC& members, invFileListT& files, invMatrixListT& matrices,
                             invColorListT& colours, metaReaderC& reader, invReaderDataC& data);

  // An occurrence of the file added to the occurrence collection at the matrix (made through the
  // transient geometry); empty when anything fails, which is not logged.
  static invcomtools::dispPtrT insertAssemblyMember(IDispatch* transientGeometry, IDispatch* occurrences,
                                                    const mzComStringC& file,
                                                    const matrixC4x4<double>& matrix);

  // Inserts file i of the member lists at matrix i into the component definition, grounds the
  // occurrence and appends it and the matrix it went in with to the placed lists. A refused
  // insertion is tried once more with the values below 1e-5 in magnitude zeroed and the axes
  // orthonormalised (matrixC4x4::orthonormalize); a second refusal logs the file and ends the build
  // with errorC "Error while adding components to assembly". members and reader are not used.
  void placeAssemblyMembers(const invBuildContextC& context, const m3dMembersC& members,
                            const invFileListT& files, const invMatrixListT& matrices, IDispatch* definition,
                            invMatrixListT& placedMatrices, invOccurrenceListT& placedOccurrences,
                            metaReaderC& reader);

  // After the constraints: every placed occurrence from the second on that is not grounded and
  // whose transformation differs from its placed matrix by more than 0.0001 in an element gets the
  // placed matrix back. Failing Inventor calls raise their _com_error.
  static void restoreAssemblyMembers(const invBuildContextC& context, const invOccurrenceListT& occurrences,
                                     const invMatrixListT& matrices);

  // The creation option "catalogParts" of the assembly built last.
  int32_t catalogParts = 0;
  // The context of the document events this command raises.
  mzComVariantC eventContext;
  // The resolved, normalised "poolPath" of the assembly built last.
  mzComPathC poolFolder;
};

namespace invcomtools::assembly {

// ComponentOccurrences.Add(file, transient matrix).
inline constexpr DISPID addOccurrence = 90701;
inline constexpr DISPID grounded = 90705;
// An occurrence's placement: get a new transient matrix, put a matrix.
inline constexpr DISPID transformation = 90706;

}  // namespace invcomtools::assembly

// The factory of the driver's table.
metaComC* makeAssemblyCommand();

// The members the assembly's completion and its derived part reach (the stand-in's ids).
namespace invcomtools::assemblybuild {

// A part definition's derived-assembly components: a definition made from a file, its Boolean and
// integer settings, a component added from it, the component's argument-less operation and its
// occurrences.
inline constexpr DISPID derivedAssemblyComponents = 90760;
inline constexpr DISPID createDefinition = 90761;
inline constexpr DISPID booleanSetting = 90762;
inline constexpr DISPID integerSetting = 90763;
inline constexpr DISPID addComponent = 90764;
inline constexpr DISPID componentOperation = 90765;
inline constexpr DISPID componentOccurrences = 90766;
inline constexpr int32_t derivedIntegerValue = 27137;
// A render style's name; an occurrence's render style (source, style).
inline constexpr DISPID renderStyleName = 90242;
inline constexpr DISPID setRenderStyle = 90290;
inline constexpr int32_t renderStyleSource = 37123;

}  // namespace invcomtools::assemblybuild
