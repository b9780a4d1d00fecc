// The early-bound interfaces of the SolidWorks automation that the link calls and the stand-in
// serves: abstract classes on IDispatch whose function tables have each method at its slot (the
// three entries of IUnknown and the four of IDispatch first). Slots no caller uses are
// placeholders answering E_NOTIMPL. Each method answers an HRESULT, its out value last; texts are
// BSTRs, flags VARIANT_BOOL (-1 true, 0 false).
//
// One header in the global namespace for caller and stand-in alike, so that both name one type.
#pragma once

#include <cstddef>

#include "win32/comutil.h"

// Each interface's members are made from its method list, SW_METHODS_<interface>(M, U, U10, U100):
// its function table from slot 7 on, in slot order, one row per entry or run of entries:
//   M(slot, method, (parameters), (, parameter names))  a method at its slot;
//   U(n)  the placeholder at slot n;  U10(n), U100(n)  the ten or hundred from n0 or n00 on.
// The same lists make the stand-in's proxies and stubs for calls across processes
// (platform/cad/solidworks/swProxyStub.h), which are checked against its slot table. Below, each
// list is checked to hold every row at its slot: a row whose slot is not its place in the
// function table stops the compilation, naming that slot.
//
// SW_INTERFACES(X): X(interface) once per interface.
#define SW_INTERFACES(X)         \
  X(ISwApplication)              \
  X(ISwModelDoc)                 \
  X(ISwModelDocExtension)        \
  X(ISwMeasure)                  \
  X(ISwModelView)                \
  X(ISwFeatureManager)           \
  X(ISwSelectionManager)         \
  X(ISwConfiguration)            \
  X(ISwFeature)                  \
  X(ISwRefPlane)                 \
  X(ISwSketch)                   \
  X(ISwSketchPoint)              \
  X(ISwMathTransform)            \
  X(ISwMathUtility)              \
  X(ISwMathVector)               \
  X(ISwSketchRelationManager)    \
  X(ISwPartDoc)                  \
  X(ISwAssemblyDoc)              \
  X(ISwBody)                     \
  X(ISwFace)                     \
  X(ISwComponent)                \
  X(ISwTreeItem)                 \
  X(ISwSurface)                  \
  X(ISwEdge)                     \
  X(ISwCurve)                    \
  X(ISwConfigurationManager)     \
  X(ISwAttribute)                \
  X(ISwParameter)                \
  X(ISwAttributeDef)             \
  X(ISwSketchSegment)            \
  X(ISwDisplayDimension)         \
  X(ISwDimension)                \
  X(ISwConfigurationParamSource) \
  X(ISwCustomPropertyManager)    \
  X(ISwEntity)                   \
  X(ISwSketchSegmentEnum)        \
  X(ISwMateReference)            \
  X(ISwReferenceEntity)          \
  X(ISwVertex)                   \
  X(ISwDrawingDoc)               \
  X(ISwSheet)                    \
  X(ISwSheetObject)              \
  X(ISwMassProperty)             \
  X(ISwPatternData)              \
  X(ISwDesignTable)              \
  X(ISwModelDocOlder)            \
  X(ISwMate)

// The members a list's rows declare: a method, and placeholders answering E_NOTIMPL.
#define SW_METHOD(slot, method, parameters, names) virtual HRESULT method parameters = 0;
// clang-format off
#define SW_UNNAMED(n) virtual HRESULT unnamed##n() { return E_NOTIMPL; }
#define SW_UNNAMED10(n) \
  SW_UNNAMED(n##0) SW_UNNAMED(n##1) SW_UNNAMED(n##2) SW_UNNAMED(n##3) SW_UNNAMED(n##4) \
  SW_UNNAMED(n##5) SW_UNNAMED(n##6) SW_UNNAMED(n##7) SW_UNNAMED(n##8) SW_UNNAMED(n##9)
#define SW_UNNAMED100(n) \
  SW_UNNAMED10(n##0) SW_UNNAMED10(n##1) SW_UNNAMED10(n##2) SW_UNNAMED10(n##3) SW_UNNAMED10(n##4) \
  SW_UNNAMED10(n##5) SW_UNNAMED10(n##6) SW_UNNAMED10(n##7) SW_UNNAMED10(n##8) SW_UNNAMED10(n##9)
// clang-format on

#define SW_FORWARD(interface) struct interface;
SW_INTERFACES(SW_FORWARD)
#undef SW_FORWARD

// The application.
// clang-format off
#define SW_METHODS_ISwApplication(M, U, U10, U100) \
  /* The active document (an object answering ISwModelDoc; a drawing answers ISwDrawingDoc too). */ \
  M(7, GetActiveDocument, (IDispatch** document), (, document)) \
  U(8) U(9) U10(1) \
  /* A new assembly without a template (an object answering ISwModelDoc). */ \
  M(20, NewAssembly, (IDispatch** document), (, document)) \
  U(21) U(22) U(23) U(24) U(25) U(26) U(27) U(28) U(29) U10(3) U10(4) U(50) U(51) \
  M(52, GetUserPreferenceToggle, (LONG toggle, VARIANT_BOOL* value), (, toggle, value)) \
  M(53, SetUserPreferenceToggle, (LONG toggle, VARIANT_BOOL value), (, toggle, value)) \
  U(54) U(55) U(56) U(57) U(58) \
  M(59, GetUserPreferenceIntegerValue, (LONG preference, LONG* value), (, preference, value)) \
  M(60, SetUserPreferenceIntegerValue, (LONG preference, LONG value, VARIANT_BOOL* done), \
    (, preference, value, done)) \
  U(61) U(62) U(63) U(64) U(65) U(66) U(67) U(68) U(69) U10(7) U10(8) U(90) U(91) U(92) U(93) \
  M(94, GetFirstDocument, (ISwModelDoc** document), (, document)) \
  U(95) U(96) U(97) U(98) U(99) U10(10) U10(11) U10(12) U10(13) U10(14) U10(15) \
  U(160) U(161) U(162) U(163) U(164) U(165) U(166) U(167) \
  /* A new document from the template file at path; the paper size and sheet size go with \
     drawings. */ \
  M(168, NewDocument, (BSTR path, LONG paperSize, double width, double height, ISwModelDoc** document), \
    (, path, paperSize, width, height, document)) \
  U(169) U(170) \
  U(171) U(172) U(173) U(174) U(175) \
  M(176, OpenDocument, \
    (BSTR path, LONG type, LONG options, BSTR configuration, LONG* errors, LONG* warnings, \
     ISwModelDoc** document), \
    (, path, type, options, configuration, errors, warnings, document)) \
  /* role-only: the application's exit request */ \
  M(177, ExitApp, (), ()) \
  /* role-only */ \
  M(178, GetMathUtility, (ISwMathUtility** utility), (, utility)) \
  /* role-only: the definition of attributes of that name */ \
  M(179, DefineAttribute, (BSTR name, ISwAttributeDef** definition), (, name, definition)) \
  U10(18) \
  /* role-only: an open document made the active one by its path, and closed by its path */ \
  M(190, ActivateDocument, (BSTR path, ISwModelDoc** document), (, path, document)) \
  M(191, CloseDocument, (BSTR path), (, path)) \
  /* role-only: the active document */ \
  M(192, ActiveDoc, (ISwModelDoc** document), (, document)) \
  U(193) U(194) U(195) U(196) U(197) U(198) U(199) U10(20) U10(21) U(220) U(221) U(222) U(223) \
  U(224) U(225) U(226) U(227) \
  /* role-only: the object for a foreign-format file at the path (its name and bytes); the null \
     object for a path that holds no readable file */ \
  M(228, LoadForeignFile, (BSTR path, IDispatch** data), (, path, data)) \
  U(229) U(230) U(231) U(232) U(233) U(234) U(235) U(236) U(237) \
  /* role-only: the file the object of 228 holds brought into the active document with the \
     options text; the error count by reference; answers the new feature */ \
  M(238, InsertForeignFile, (BSTR path, BSTR options, IDispatch* data, LONG* errors, IDispatch** feature), \
    (, path, options, data, errors, feature)) \
  U(239) U10(24) U10(25) U10(26) U10(27) U10(28) U10(29) U100(3) U100(4) U100(5) U100(6) U100(7) \
  U100(8) U(900) U(901) U(902) \
  /* role-only: a new part without a template, the text preferences (8: the part template), */ \
  /* and the material databases (their file paths, in the order they are tried) */ \
  M(903, NewPart, (ISwModelDoc** document), (, document)) \
  M(904, GetUserPreferenceStringValue, (LONG preference, BSTR* value), (, preference, value)) \
  M(905, SetUserPreferenceStringValue, (LONG preference, BSTR value, VARIANT_BOOL* done), \
    (, preference, value, done)) \
  M(906, GetMaterialDataBases, (VARIANT* databases), (, databases)) \
  U(907) U(908) U(909) U10(91) U(920) U(921) \
  /* role-only: the open document whose file name (or full path) is name; the null object when \
     none is */ \
  M(922, GetOpenDocumentByName, (BSTR name, IDispatch** document), (, name, document)) \
  U(923) U(924) U(925) U(926) U(927) U(928) U(929) U10(93) U10(94) U10(95) U10(96) U10(97) \
  /* role-only: the window's visibility (read as the liveness probe) and the user's control, both \
     set at start */ \
  M(980, GetVisible, (VARIANT_BOOL* visible), (, visible)) \
  M(981, SetVisible, (VARIANT_BOOL visible), (, visible)) \
  M(982, SetUserControl, (VARIANT_BOOL control), (, control))
// clang-format on
struct ISwApplication : IDispatch {
  static constexpr IID iid{0x83A33D22, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  SW_METHODS_ISwApplication(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A model document.
// clang-format off
#define SW_METHODS_ISwModelDoc(M, U, U10, U100) \
  M(7, SelectionManager, (ISwSelectionManager** selection), (, selection)) \
  U(8) U(9) \
  M(10, ActiveView, (ISwModelView** view), (, view)) \
  U(11) U(12) U(13) U(14) U(15) U(16) U(17) U(18) U(19) U(20) U(21) U(22) U(23) U(24) \
  /* The units: length unit, fraction base, fraction denominator, decimal places, rounding. */ \
  M(25, SetUnits, (LONG unit, LONG fraction, LONG denominator, LONG decimals, VARIANT_BOOL round), \
    (, unit, fraction, denominator, decimals, round)) \
  U(26) U(27) U(28) U(29) U10(3) U10(4) U10(5) U10(6) \
  U(70) U(71) U(72) U(73) U(74) \
  /* An arc of the active sketch through its start, end and a middle point. */ \
  M(75, CreateArcThroughPoints, \
    (double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3, double z3, \
     VARIANT_BOOL* created), \
    (, x1, y1, z1, x2, y2, z2, x3, y3, z3, created)) \
  U(76) U(77) U(78) U(79) U(80) U(81) \
  /* The selection emptied. */ \
  M(82, ResetSelection, (), ()) \
  U(83) U(84) U(85) U(86) U(87) U(88) U(89) \
  M(90, GetTitle, (BSTR* title), (, title)) \
  M(91, GetPathName, (BSTR* path), (, path)) \
  M(92, GetType, (LONG* type), (, type)) \
  U(93) U(94) U(95) U(96) U(97) U(98) U(99) U10(10) U10(11) U10(12) U(130) U(131) \
  M(132, EditSketch, (), ()) \
  U(133) U(134) U(135) U(136) U(137) U(138) U(139) U10(14) U10(15) U(160) U(161) U(162) U(163) \
  U(164) U(165) U(166) \
  /* Parameterless operations the link applies after a selection. */ \
  M(167, DocumentCall167, (), ()) \
  M(168, DocumentCall168, (), ()) \
  /* The parameterless operation a pattern builder runs when a skip list does not read back. */ \
  M(169, DocumentCall169, (), ()) \
  U(170) \
  M(171, CreatePlaneThroughThreePoints, \
    (VARIANT first, VARIANT second, VARIANT third, VARIANT_BOOL last, VARIANT_BOOL* created), \
    (, first, second, third, last, created)) \
  U(172) U(173) U(174) U(175) U(176) U(177) U(178) U(179) \
  /* The parameterless operation applied to a selected sketch. */ \
  M(180, DocumentCall180, (), ()) \
  U(181) U(182) U(183) U(184) U(185) U(186) U(187) U(188) U(189) U(190) U(191) U(192) \
  /* Selection by name, type and point, in place of the selection and added to it. */ \
  M(193, SelectByNameReplacing, (BSTR name, BSTR type, double x, double y, double z, VARIANT_BOOL* selected), \
    (, name, type, x, y, z, selected)) \
  M(194, SelectByNameAdding, (BSTR name, BSTR type, double x, double y, double z, VARIANT_BOOL* selected), \
    (, name, type, x, y, z, selected)) \
  U(195) U(196) U(197) U(198) U(199) U10(20) U10(21) U10(22) U(230) U(231) U(232) U(233) \
  M(234, GetDocumentFlagB, (VARIANT_BOOL* value), (, value)) \
  M(235, SetDocumentFlagB, (VARIANT_BOOL value), (, value)) \
  M(236, GetDocumentFlagA, (VARIANT_BOOL* value), (, value)) \
  M(237, SetDocumentFlagA, (VARIANT_BOOL value), (, value)) \
  U(238) U(239) \
  M(240, DocumentCall240, (VARIANT_BOOL value), (, value)) \
  U(241) U(242) U(243) U(244) U(245) U(246) U(247) U(248) U(249) U(250) U(251) \
  /* The configuration of that name made the active one. */ \
  M(252, ShowConfiguration2, (BSTR name, VARIANT_BOOL* shown), (, name, shown)) \
  U(253) U(254) U(255) U(256) U(257) U(258) U(259) U10(26) U10(27) \
  M(280, FirstFeature, (ISwFeature** feature), (, feature)) \
  U(281) U(282) U(283) U(284) \
  /* The selected features deleted, with an option. */ \
  M(285, DeleteSelectionWithOption, (LONG option, VARIANT_BOOL* deleted), (, option, deleted)) \
  U(286) U(287) U(288) U(289) U10(29) U10(30) U10(31) \
  M(320, GetActiveConfiguration, (ISwConfiguration** configuration), (, configuration)) \
  U(321) U(322) U(323) U(324) U(325) U(326) U(327) U(328) U(329) U(330) \
  M(331, ShowNamedView, (BSTR name, LONG number), (, name, number)) \
  U(332) U(333) U(334) U(335) U(336) U(337) U(338) U(339) U10(34) U10(35) U10(36) U10(37) \
  U(380) U(381) U(382) U(383) U(384) U(385) U(386) U(387) U(388) \
  M(389, DocumentCall389, (LONG value), (, value)) \
  M(390, DocumentCall390, (), ()) \
  U(391) U(392) U(393) U(394) U(395) U(396) U(397) U(398) U(399) U(400) U(401) U(402) \
  /* A reference axis where the two selected planes meet. */ \
  M(403, CreateAxisFromPlanes, (VARIANT_BOOL* created), (, created)) \
  U(404) U(405) U(406) U(407) U(408) U(409) \
  M(410, DocumentCall410, (LONG value), (, value)) \
  U(411) U(412) U(413) U(414) U(415) U(416) U(417) U(418) U(419) U10(42) U10(43) U10(44) \
  U(450) U(451) U(452) U(453) U(454) U(455) U(456) U(457) \
  /* The number of configurations and their names. */ \
  M(458, GetConfigurationCount2, (LONG* count), (, count)) \
  M(459, GetConfigurationNames2, (VARIANT* names), (, names)) \
  U10(46) U(470) U(471) \
  M(472, GetNext, (ISwModelDoc** document), (, document)) \
  U(473) \
  /* Custom properties: of the document for the configuration name "", else of that */ \
  /* configuration. */ \
  M(474, AddCustomProperty, (BSTR configuration, BSTR name, LONG type, BSTR value, LONG* added), \
    (, configuration, name, type, value, added)) \
  M(475, GetCustomPropertyValue, (BSTR configuration, BSTR name, BSTR* value), \
    (, configuration, name, value)) \
  M(476, SetCustomPropertyValue, (BSTR configuration, BSTR name, BSTR value), \
    (, configuration, name, value)) \
  U(477) U(478) \
  M(479, GetCustomPropertyNames, (BSTR configuration, VARIANT* names), (, configuration, names)) \
  U10(48) U10(49) U10(50) U10(51) U10(52) U(530) U(531) U(532) U(533) U(534) U(535) U(536) U(537) \
  U(538) \
  /* A point of the open sketch at (x, y, z); the null object when no sketch is open. */ \
  M(539, CreateSketchPoint, (double x, double y, double z, ISwSketchPoint** point), (, x, y, z, point)) \
  U(540) \
  /* A line of the active sketch; the null object when none is made. */ \
  M(541, CreateSketchLine, \
    (double x1, double y1, double z1, double x2, double y2, double z2, ISwSketchSegment** segment), \
    (, x1, y1, z1, x2, y2, z2, segment)) \
  U(542) \
  M(543, GetActiveSketch2, (ISwSketch** sketch), (, sketch)) \
  U(544) U(545) U(546) U(547) U(548) U(549) \
  /* A circle of the active sketch by its centre and radius; the null object when none is made. */ \
  M(550, CreateSketchCircle, (double x, double y, double z, double radius, ISwSketchSegment** segment), \
    (, x, y, z, radius, segment)) \
  U(551) U(552) U(553) U(554) \
  /* An ellipse of the active sketch by its centre and the ends of its two semi-axes; the null */ \
  /* object when none is made. */ \
  M(555, CreateEllipse, \
    (double xc, double yc, double zc, double x1, double y1, double z1, double x2, double y2, double z2, \
     ISwSketchSegment** segment), \
    (, xc, yc, zc, x1, y1, z1, x2, y2, z2, segment)) \
  U(556) \
  /* An elliptical arc: centre, the ends of the two semi-axes, start and end point. */ \
  M(557, CreateEllipticalArc, \
    (double xc, double yc, double zc, double x1, double y1, double z1, double x2, double y2, double z2, \
     double xs, double ys, double zs, double xe, double ye, double ze, ISwSketchSegment** segment), \
    (, xc, yc, zc, x1, y1, z1, x2, y2, z2, xs, ys, zs, xe, ye, ze, segment)) \
  U(558) U(559) \
  M(560, ViewZoomToFit, (), ()) \
  U(561) U(562) U(563) U(564) U(565) U(566) U(567) U(568) U(569) U10(57) U10(58) U10(59) \
  U10(60) U10(61) U10(62) U10(63) U10(64) U(650) U(651) U(652) U(653) U(654) \
  M(655, DocumentCall655, (VARIANT_BOOL value), (, value)) \
  /* The 3D-sketch switch: opens a 3D sketch, or closes the open one. */ \
  M(656, Sketch3DSwitch, (VARIANT_BOOL value), (, value)) \
  U(657) U(658) U(659) U10(66) U10(67) U10(68) U10(69) U10(70) U10(71) U10(72) U10(73) \
  U10(74) U(750) U(751) \
  M(752, ClearSelection, (VARIANT_BOOL value), (, value)) \
  U(753) U(754) U(755) U(756) U(757) U(758) U(759) U10(76) U10(77) U(780) U(781) U(782) U(783) \
  U(784) U(785) U(786) \
  /* Saves the document as the file at path; errors and warnings out. */ \
  M(787, SaveAs4, (BSTR path, LONG version, LONG options, LONG* errors, LONG* warnings, VARIANT_BOOL* saved), \
    (, path, version, options, errors, warnings, saved)) \
  U(788) U(789) U(790) U(791) U(792) U(793) U(794) U(795) \
  M(796, FeatureManager, (ISwFeatureManager** creation), (, creation)) \
  U(797) \
  M(798, Extension, (ISwModelDocExtension** extension), (, extension)) \
  /* role-only */ \
  M(799, SelectByName, (BSTR name, BSTR type, double x, double y, double z, VARIANT_BOOL* selected), \
    (, name, type, x, y, z, selected)) \
  /* role-only */ \
  M(800, EditRebuild3, (VARIANT_BOOL* done), (, done)) \
  /* role-only: the root item of the feature tree */ \
  M(801, GetFeatureTreeRootItem, (ISwTreeItem** root), (, root)) \
  /* role-only: the parameterless call made before a selection by ray; empties the selection */ \
  M(802, ClearSelection2, (), ()) \
  /* role-only: selection by ray (point, direction, radius, selection type) */ \
  M(803, SelectByRay, \
    (double x, double y, double z, double dx, double dy, double dz, double radius, LONG type, \
     VARIANT_BOOL* selected), \
    (, x, y, z, dx, dy, dz, radius, type, selected)) \
  /* role-only: the configuration manager */ \
  M(804, ConfigurationManager, (ISwConfigurationManager** manager), (, manager)) \
  /* role-only: the summary information's text of a field number, and its setting */ \
  M(805, GetSummaryInfo, (LONG field, BSTR* text), (, field, text)) \
  M(806, SetSummaryInfo, (LONG field, BSTR text), (, field, text)) \
  /* role-only: shows (activates) the configuration of that name */ \
  M(807, ShowConfiguration, (BSTR name, VARIANT_BOOL* shown), (, name, shown)) \
  /* role-only: the second rebuild, and the operation that takes one integer */ \
  M(808, DocumentRebuild, (LONG value, VARIANT_BOOL* done), (, value, done)) \
  M(809, DocumentIntegerCall, (LONG value), (, value)) \
  /* role-only: the sketch-editing switch: closes the open sketch, else opens one on the */ \
  /* selected plane or the selected sketch */ \
  M(810, SketchEditingSwitch, (VARIANT_BOOL value), (, value)) \
    /* role-only: the source of the parameters kept per configuration */ \
  M(811, ConfigurationParamSource, (ISwConfigurationParamSource** source), (, source)) \
  U(812) U(813) U(814) U(815) U(816) U(817) U(818) U(819) U10(82) U10(83) U10(84) \
  /* role-only: the units (arrays of 16-bit integers, element 0 the unit), the view's bitmap, */ \
  /* a copy by extension, the configurations and a document preference */ \
  M(850, GetLengthUnits, (VARIANT* units), (, units)) \
  M(851, GetAngleUnits, (VARIANT* units), (, units)) \
  M(852, SaveBitmap, (BSTR path, LONG width, LONG height, VARIANT_BOOL* saved), (, path, width, height, saved)) \
  M(853, SaveCopyAs, (BSTR path, LONG options, VARIANT_BOOL* saved), (, path, options, saved)) \
  M(854, GetConfigurationCount, (LONG* count), (, count)) \
  M(855, GetConfigurationNames, (VARIANT* names), (, names)) \
  U(856) U(857) U(858) \
  M(859, GetDocumentPreferenceInteger, (LONG preference, LONG* value), (, preference, value)) \
  U10(86) \
  /* role-only: a point of the active sketch (the null object without one), the reference axis */ \
  /* from the selected plane and sketch point, hiding the selected sketches and the selected */ \
  /* reference geometry, and the rebuild with one integer option */ \
  M(870, CreatePoint2, (double x, double y, double z, IDispatch** point), (, x, y, z, point)) \
  M(871, InsertAxisFromSelection, (VARIANT_BOOL* created), (, created)) \
  M(872, BlankSketch, (), ()) \
  M(873, BlankRefGeom, (), ()) \
  M(874, Rebuild, (LONG options), (, options)) \
  U(875) U(876) U(877) U(878) U(879) U10(88) U10(89) \
  /* role-only: the base extrusion, which answers its status only (the new feature is found by */ \
  /* its type name), the flag operation called around an insertion and the parameterless */ \
  /* operation after one */ \
  M(900, FeatureExtrusionBase, \
    (VARIANT_BOOL singleDirection, VARIANT_BOOL flip, VARIANT_BOOL direction, LONG end1, LONG end2, \
     double depth1, double depth2, VARIANT_BOOL draft1, VARIANT_BOOL draft2, VARIANT_BOOL outward1, \
     VARIANT_BOOL outward2, double draftAngle1, double draftAngle2, VARIANT_BOOL offsetReverse1, \
     VARIANT_BOOL offsetReverse2), \
    (, singleDirection, flip, direction, end1, end2, depth1, depth2, draft1, draft2, outward1, outward2, \
     draftAngle1, draftAngle2, offsetReverse1, offsetReverse2)) \
  M(901, InsertionFlag, (VARIANT_BOOL value), (, value)) \
  M(902, AfterInsertion, (), ()) \
  /* role-only: the forced rebuild, the appearance values (colour first), a double-valued user */ \
  /* preference of the document (7: the density) and the material's user name */ \
  M(903, ForceRebuild3, (VARIANT_BOOL topOnly, VARIANT_BOOL* done), (, topOnly, done)) \
  M(904, GetMaterialPropertyValues, (VARIANT* values), (, values)) \
  M(905, SetMaterialPropertyValues, (VARIANT values), (, values)) \
  M(906, SetUserPreferenceDoubleValue, (LONG preference, double value, VARIANT_BOOL* done), \
    (, preference, value, done)) \
  M(907, SetMaterialUserName, (BSTR name), (, name)) \
  U(908) U(909) U10(91) \
  /* role-only: a reference plane at the distance from the selected plane, on its normal's side or \
     (flip 1) the other; answers the new plane, the null object when none is made */ \
  M(920, CreateOffsetPlane, (double distance, LONG flip, VARIANT_BOOL last, IDispatch** plane), \
    (, distance, flip, last, plane)) \
  U(921) U(922) U(923) U(924) U(925) U(926) U(927) U(928) U(929) U(930) U(931) U(932) U(933) U(934) U(935) \
  /* role-only: a check-out's calls: the configuration of that name (the null object for none), a \
     new configuration (released at once), the deletion of one, the parameters of one set from \
     arrays of names and values, the design table (the null object without one), the save to the \
     document's own path, a native copy under another path (the document keeps its own), the \
     unsaved-changes flag, the operation before the change test and the one before a save */ \
  M(936, GetConfigurationByName, (BSTR name, ISwConfiguration** configuration), (, name, configuration)) \
  M(937, AddConfiguration3, (BSTR name, BSTR comment, BSTR alternateName, LONG options, \
    ISwConfiguration** configuration), (, name, comment, alternateName, options, configuration)) \
  M(938, DeleteConfiguration2, (BSTR name, VARIANT_BOOL* deleted), (, name, deleted)) \
  M(939, SetConfigurationParams, (BSTR configuration, VARIANT names, VARIANT values, VARIANT_BOOL* done), \
    (, configuration, names, values, done)) \
  M(940, GetDesignTable, (ISwDesignTable** table), (, table)) \
  M(941, Save3, (LONG options, LONG* errors, LONG* warnings, VARIANT_BOOL* saved), \
    (, options, errors, warnings, saved)) \
  M(942, SaveAsCopy, (BSTR path, LONG version, LONG options, VARIANT_BOOL* saved), \
    (, path, version, options, saved)) \
  M(943, GetSaveFlag, (VARIANT_BOOL* unsaved), (, unsaved)) \
  M(944, DocumentCall944, (), ()) \
  M(945, DocumentCall945, (LONG value), (, value)) \
  U(946) U(947) U(948) U(949) \
  /* role-only: the selection by ray with an integer before the flag (every entity of the type */ \
  /* the ray meets, with its component and pick point), the deletion of the selection and the */ \
  /* parameterless call that follows it */ \
  M(950, SelectByRay2, \
    (double x, double y, double z, double dx, double dy, double dz, double radius, LONG type, LONG mark, \
     VARIANT_BOOL* selected), \
    (, x, y, z, dx, dy, dz, radius, type, mark, selected)) \
  M(951, DeleteSelection, (VARIANT_BOOL* deleted), (, deleted)) \
  M(952, DeleteFollowUpCall, (), ())
// clang-format on
struct ISwModelDoc : IDispatch {
  static constexpr IID iid{0xB90793FB, 0xEF3D, 0x4B80, {0xA5, 0xC4, 0x99, 0x95, 0x9C, 0xDB, 0x6C, 0xEB}};
  SW_METHODS_ISwModelDoc(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A document's extension.
// clang-format off
#define SW_METHODS_ISwModelDocExtension(M, U, U10, U100) \
  U(7) U(8) U(9) U(10) U(11) \
  /* Selection by name and type at a point; append false replaces the selection. The mark, */ \
  /* the callout and the options are passed on as the caller gives them. */ \
  M(12, SelectByID2, \
    (BSTR name, BSTR type, double x, double y, double z, VARIANT_BOOL append, LONG mark, VARIANT callout, \
     LONG options, VARIANT_BOOL* selected), \
    (, name, type, x, y, z, append, mark, callout, options, selected)) \
  U(13) U(14) U(15) U(16) U(17) U(18) U(19) U10(2) U10(3) U10(4) U10(5) U10(6) U10(7) U10(8) \
  U10(9) U10(10) U(110) U(111) U(112) U(113) U(114) U(115) U(116) U(117) \
  M(118, CreateMeasure, (ISwMeasure** measure), (, measure)) \
  U(119) U10(12) U10(13) U10(14) \
  /* role-only: the custom property manager of a configuration name ("" the document's own) */ \
  M(150, CustomPropertyManager, (BSTR configuration, ISwCustomPropertyManager** manager), \
    (, configuration, manager)) \
  U(151) U(152) U(153) U(154) U(155) U(156) U(157) U(158) U(159) U10(16) U10(17) U10(18) U10(19) \
  U100(2) U100(3) U100(4) U100(5) U100(6) U100(7) U100(8) U(900) U(901) U(902) \
  /* role-only: the document's mass properties */ \
  M(903, CreateMassProperty, (ISwMassProperty** properties), (, properties)) \
  U(904) U(905) U(906) U(907) U(908) U(909) U10(91) U10(92) U(930) U(931) U(932) U(933) U(934) U(935) \
  /* role-only: whether the document has a design table */ \
  M(936, HasDesignTable, (VARIANT_BOOL* has), (, has))
// clang-format on
struct ISwModelDocExtension : IDispatch {
  static constexpr IID iid{0x99F4D4AF, 0xF268, 0x4EE1, {0x8C, 0x55, 0x04, 0x1F, 0x7B, 0xEC, 0xF8, 0x79}};
  SW_METHODS_ISwModelDocExtension(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// The measure object of a document's extension.
// clang-format off
#define SW_METHODS_ISwMeasure(M, U, U10, U100) \
  M(7, Calculate, (VARIANT entities, VARIANT_BOOL* done), (, entities, done)) \
  M(8, GetDistance, (double* distance), (, distance))
// clang-format on
struct ISwMeasure : IDispatch {
  static constexpr IID iid{0x151497A7, 0x8B45, 0x4A2C, {0x9D, 0xA1, 0xCA, 0xD5, 0x4E, 0xEF, 0x58, 0x55}};
  SW_METHODS_ISwMeasure(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A document's view.
// clang-format off
#define SW_METHODS_ISwModelView(M, U, U10, U100) \
  U(7) U(8) U(9) U10(1) U10(2) U10(3) U10(4) U10(5) U10(6) U10(7) U10(8) U(90) U(91) \
  M(92, SetViewFlag, (VARIANT_BOOL value), (, value))
// clang-format on
struct ISwModelView : IDispatch {
  static constexpr IID iid{0x83A33D4C, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  SW_METHODS_ISwModelView(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A document's feature-creation object.
// clang-format off
#define SW_METHODS_ISwFeatureManager(M, U, U10, U100) \
  U(7) U(8) U(9) U10(1) U(20) U(21) \
  /* A swept boss and a swept cut from the selection (profiles mark 1, path mark 2); the new */ \
  /* feature, the null object when none is made. */ \
  M(22, InsertProtrusionSwept, \
    (LONG a1, LONG a2, LONG a3, double a4, LONG a5, LONG a6, double a7, double a8, VARIANT_BOOL a9, \
     VARIANT_BOOL a10, LONG a11, double a12, double a13, LONG a14, VARIANT_BOOL a15, LONG a16, VARIANT_BOOL a17, \
     ISwFeature** feature), \
    (, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, feature)) \
  M(23, InsertCutSwept, \
    (LONG a1, LONG a2, LONG a3, double a4, LONG a5, LONG a6, LONG a7, double a8, double a9, LONG a10, LONG a11, \
     VARIANT_BOOL a12, ISwFeature** feature), \
    (, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, feature)) \
  U(24) U(25) U(26) U(27) \
  M(28, SetCreationFlag, (VARIANT_BOOL value), (, value)) \
  U(29) U10(3) U10(4) U(50) U(51) U(52) U(53) \
  /* A feature folder made from the selection; the null object when none is made. */ \
  M(54, InsertFeatureTreeFolder2, (LONG type, ISwFeature** folder), (, type, folder)) \
  U(55) U(56) U(57) U(58) U(59) U10(6) U10(7) U10(8) U10(9) U10(10) U10(11) U10(12) U10(13) U10(14) \
  U10(15) U10(16) U10(17) U(180) U(181) \
  /* A piping connection point from the selection (a sketch point and a plane). */ \
  M(182, InsertPipingConnectionPoint, \
    (LONG type, LONG option, VARIANT_BOOL flag, double diameter, double value1, double value2, double value3, \
     double value4, BSTR text1, double value5, double value6, LONG option2, BSTR name, BSTR text2, \
     VARIANT_BOOL* made), \
    (, type, option, flag, diameter, value1, value2, value3, value4, text1, value5, value6, option2, name, \
     text2, made)) \
  U(183) U(184) U(185) U(186) U(187) U(188) U(189) U10(19) U100(2) U100(3) U100(4) U100(5) U100(6) U100(7) \
  U10(80) U10(81) U10(82) U10(83) U10(84) U10(85) U10(86) \
  /* role-only: the linear, circular and sketch-driven patterns of the selected features, each */ \
  /* the new feature (the null object when none is made) */ \
  M(870, FeatureLinearPattern, \
    (LONG count1, double spacing1, LONG count2, double spacing2, VARIANT_BOOL reverse1, VARIANT_BOOL reverse2, \
     BSTR direction1, BSTR direction2, VARIANT_BOOL last, ISwFeature** feature), \
    (, count1, spacing1, count2, spacing2, reverse1, reverse2, direction1, direction2, last, feature)) \
  M(871, FeatureCircularPattern, \
    (LONG count, double angle, VARIANT_BOOL reverse, BSTR direction, VARIANT_BOOL last, ISwFeature** feature), \
    (, count, angle, reverse, direction, last, feature)) \
  M(872, FeatureSketchDrivenPattern, (ISwFeature** feature), (, feature)) \
  U(873) U(874) U(875) U(876) U(877) U(878) U(879) U10(88) U10(89) \
  U10(90) U10(91) U10(92) U10(93) U10(94) U10(95) \
  /* role-only: the extruded boss and cut, the revolution and revolved cut, the hole and the */ \
  /* cosmetic thread, each the new feature (the null object when none is made) */ \
  M(960, FeatureExtrusion, \
    (VARIANT_BOOL singleDirection, VARIANT_BOOL flip, VARIANT_BOOL direction, LONG end1, LONG end2, \
     double depth1, double depth2, VARIANT_BOOL draft1, VARIANT_BOOL draft2, VARIANT_BOOL outward1, \
     VARIANT_BOOL outward2, double draftAngle1, double draftAngle2, VARIANT_BOOL offsetReverse1, \
     VARIANT_BOOL offsetReverse2, VARIANT_BOOL translate1, VARIANT_BOOL translate2, VARIANT_BOOL merge, \
     VARIANT_BOOL featureScope, VARIANT_BOOL autoSelect, ISwFeature** feature), \
    (, singleDirection, flip, direction, end1, end2, depth1, depth2, draft1, draft2, outward1, outward2, \
     draftAngle1, draftAngle2, offsetReverse1, offsetReverse2, translate1, translate2, merge, featureScope, \
     autoSelect, feature)) \
  M(961, FeatureCut, \
    (VARIANT_BOOL singleDirection, VARIANT_BOOL flip, VARIANT_BOOL direction, LONG end1, LONG end2, \
     double depth1, double depth2, VARIANT_BOOL draft1, VARIANT_BOOL draft2, VARIANT_BOOL outward1, \
     VARIANT_BOOL outward2, double draftAngle1, double draftAngle2, VARIANT_BOOL offsetReverse1, \
     VARIANT_BOOL offsetReverse2, VARIANT_BOOL translate1, VARIANT_BOOL translate2, VARIANT_BOOL normalCut, \
     VARIANT_BOOL featureScope, VARIANT_BOOL autoSelect, ISwFeature** feature), \
    (, singleDirection, flip, direction, end1, end2, depth1, depth2, draft1, draft2, outward1, outward2, \
     draftAngle1, draftAngle2, offsetReverse1, offsetReverse2, translate1, translate2, normalCut, featureScope, \
     autoSelect, feature)) \
  M(962, FeatureRevolve, \
    (double angle, VARIANT_BOOL reverse, double angle2, LONG type, LONG options, VARIANT_BOOL merge, \
     VARIANT_BOOL featureScope, VARIANT_BOOL autoSelect, ISwFeature** feature), \
    (, angle, reverse, angle2, type, options, merge, featureScope, autoSelect, feature)) \
  M(963, FeatureRevolveCut, \
    (double angle, VARIANT_BOOL reverse, double angle2, LONG type, LONG options, VARIANT_BOOL featureScope, \
     VARIANT_BOOL autoSelect, ISwFeature** feature), \
    (, angle, reverse, angle2, type, options, featureScope, autoSelect, feature)) \
  M(964, HoleWizard, \
    (LONG holeType, LONG standard, LONG fastener, BSTR size, LONG endType, double diameter, double depth, \
     double kind, double value4, double value5, double value6, double value7, double value8, double value9, \
     double value10, double value11, double value12, double value13, double value14, BSTR text, LONG flag1, \
     LONG flag2, LONG flag3, LONG flag4, LONG flag5, LONG flag6, ISwFeature** feature), \
    (, holeType, standard, fastener, size, endType, diameter, depth, kind, value4, value5, value6, value7, \
     value8, value9, value10, value11, value12, value13, value14, text, flag1, flag2, flag3, flag4, flag5, \
     flag6, feature)) \
  M(965, InsertCosmeticThread, (LONG kind, double diameter, double length, BSTR description, ISwFeature** feature), \
    (, kind, diameter, length, description, feature)) \
  /* role-only: a mate reference of the name on up to three references (each with its type, */ \
  /* alignment and flip; the third only its object); the new feature, the null object for none */ \
  M(966, InsertMateReference, \
    (BSTR name, IDispatch* first, LONG firstType, LONG firstAlignment, VARIANT_BOOL flipFirst, \
     IDispatch* second, LONG secondType, LONG secondAlignment, VARIANT_BOOL flipSecond, IDispatch* third, \
     ISwFeature** feature), \
    (, name, first, firstType, firstAlignment, flipFirst, second, secondType, secondAlignment, flipSecond, \
     third, feature))
// clang-format on
struct ISwFeatureManager : IDispatch {
  static constexpr IID iid{0x6B39655E, 0x381B, 0x4BD0, {0x89, 0xF5, 0x64, 0x0D, 0x48, 0x59, 0x3F, 0x15}};
  SW_METHODS_ISwFeatureManager(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A document's selection.
// clang-format off
#define SW_METHODS_ISwSelectionManager(M, U, U10, U100) \
  M(7, GetSelectedObjectCount, (LONG* count), (, count)) \
  /* The selection type of the entry at the index (1 edge, 2 face, 3 vertex, 4 plane, ...). */ \
  M(8, GetSelectedObjectType, (LONG index, LONG* type), (, index, type)) \
  M(9, GetSelectedObject, (LONG index, IDispatch** object), (, index, object)) \
  U(10) \
  /* The pick point of the entry at the index: three doubles. */ \
  M(11, GetSelectionPoint, (LONG index, VARIANT* point), (, index, point)) \
  U(12) U(13) U(14) U(15) \
  /* The component of the entry at the index; the null object for none. */ \
  M(16, GetSelectedObjectsComponent, (LONG index, ISwComponent** component), (, index, component))
// clang-format on
struct ISwSelectionManager : IDispatch {
  static constexpr IID iid{0x83A33D59, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  SW_METHODS_ISwSelectionManager(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A configuration.
// clang-format off
#define SW_METHODS_ISwConfiguration(M, U, U10, U100) \
  M(7, GetRootComponent, (ISwComponent** component), (, component)) \
  U(8) \
  M(9, GetName, (BSTR* name), (, name))
// clang-format on
struct ISwConfiguration : IDispatch {
  static constexpr IID iid{0x83A33D98, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  SW_METHODS_ISwConfiguration(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A feature.
// clang-format off
#define SW_METHODS_ISwFeature(M, U, U10, U100) \
  M(7, GetName, (BSTR* name), (, name)) \
  /* The feature's name set. */ \
  M(8, PutName, (BSTR name), (, name)) \
  U(9) U(10) \
  M(11, GetNextFeature, (ISwFeature** feature), (, feature)) \
  U(12) \
  M(13, GetTypeName, (BSTR* type), (, type)) \
  M(14, GetSpecificFeature, (IDispatch** specific), (, specific)) \
  U(15) U(16) U(17) U(18) U(19) U(20) U(21) U(22) U(23) U(24) U(25) U(26) \
  M(27, GetFirstSubFeature, (ISwFeature** feature), (, feature)) \
  U(28) \
  M(29, GetNextSubFeature, (ISwFeature** feature), (, feature)) \
  /* role-only */ \
  M(30, SetName, (BSTR name), (, name)) \
  /* role-only: the feature's faces, an array of objects */ \
  M(31, GetFaces, (VARIANT* faces), (, faces)) \
  /* role-only: the feature's state in the named configuration (0 suppressed, 1 included) */ \
  M(32, SetSuppressionInConfiguration, \
    (LONG state, LONG option, LONG count, BSTR configuration, VARIANT_BOOL* done), \
    (, state, option, count, configuration, done)) \
  U(33) U(34) U(35) U(36) U(37) U(38) U(39) U10(4) U10(5) \
  /* role-only: the feature's display dimensions, the first and the one after a given one */ \
  M(60, GetFirstDisplayDimension, (IDispatch** dimension), (, dimension)) \
  M(61, GetNextDisplayDimension, (IDispatch* current, IDispatch** dimension), (, current, dimension)) \
  U(62) U(63) U(64) U(65) U(66) U(67) U(68) U(69) U10(7) U10(8) U10(9) U100(1) U100(2) U100(3) U100(4) U100(5) U100(6) U100(7) \
  U10(80) U10(81) U10(82) U10(83) U10(84) U10(85) U10(86) \
  /* role-only: the feature's definition (a pattern's answers ISwPatternData, any other the null */ \
  /* object) and the application of a changed definition with the model */ \
  M(870, GetDefinition, (IDispatch** definition), (, definition)) \
  M(871, ModifyDefinition, (IDispatch* definition, IDispatch* model, VARIANT_BOOL* done), \
    (, definition, model, done)) \
  U(872) U(873) U(874) \
  /* role-only: the feature's state set (0 or 2), the status by reference; and the component */ \
  /* that a "Reference" feature stands for (the null object for any other feature) */ \
  M(875, SetFeatureState, (LONG state, LONG* status), (, state, status)) \
  M(876, GetReferencedComponent, (IDispatch** component), (, component)) \
  U(877) U(878) U(879) U10(88) U10(89) \
  U10(90) U10(91) U10(92) U10(93) U10(94) U10(95) \
  /* role-only: the definition data of an extrusion (two depths, both ways, reverse) and of a */ \
  /* revolution (two angles in radians, its type, reverse), and the count of the feature's faces */ \
  M(960, GetExtrusionData, (double* depth1, double* depth2, VARIANT_BOOL* bothWays, VARIANT_BOOL* reverse), \
    (, depth1, depth2, bothWays, reverse)) \
  M(961, GetRevolutionData, (double* angle1, double* angle2, LONG* type, VARIANT_BOOL* reverse), \
    (, angle1, angle2, type, reverse)) \
  M(962, GetFaceCount, (LONG* count), (, count)) \
  U(963) U(964) U(965) \
  /* role-only: the call with an integer and a flag that ends the post-processing of a new feature */ \
  M(966, FeatureCall966, (LONG value, VARIANT_BOOL flag), (, value, flag))
// clang-format on
struct ISwFeature : IDispatch {
  static constexpr IID iid{0x83A33D38, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  SW_METHODS_ISwFeature(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A reference plane (the stand-in's own identifier: no caller names one).
// clang-format off
#define SW_METHODS_ISwRefPlane(M, U, U10, U100) \
  /* role-only */ \
  M(7, GetPlaneParameters, (VARIANT* parameters), (, parameters))
// clang-format on
struct ISwRefPlane : IDispatch {
  static constexpr IID iid{0x5C0E7A21, 0x3D4B, 0x4E6F, {0x8A, 0x90, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60}};
  SW_METHODS_ISwRefPlane(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A sketch: the specific object of a profile feature.
// clang-format off
#define SW_METHODS_ISwSketch(M, U, U10, U100) \
  /* The transform from model into sketch space as a transform array. */ \
  M(7, GetModelToSketchTransformArray, (VARIANT* transform), (, transform)) \
  U(8) U(9) U10(1) U10(2) U10(3) U(40) U(41) \
  M(42, GetSketchPoints, (VARIANT* points), (, points)) \
  U(43) U(44) U(45) U(46) \
  M(47, SketchCall47, (LONG* value), (, value)) \
  U(48) U(49) U10(5) U(60) U(61) U(62) \
  M(63, ModelToSketchTransform, (ISwMathTransform** transform), (, transform)) \
  U(64) U(65) U(66) U(67) U(68) U(69) U(70) U(71) U(72) U(73) U(74) U(75) U(76) U(77) \
  M(78, RelationManager, (ISwSketchRelationManager** relations), (, relations)) \
  /* role-only: the completion call, the definition call (five integers) and the sketch's */ \
  /* segments, an array of objects */ \
  M(79, CompletionCall, (), ()) \
  M(80, DefinitionCall, (LONG a, LONG b, LONG c, LONG d, LONG e), (, a, b, c, d, e)) \
  M(81, GetSketchSegments, (VARIANT* segments), (, segments)) \
  U(82) U(83) U(84) U(85) U(86) U(87) U(88) U(89) U10(9) U100(1) U100(2) U100(3) U100(4) U100(5) U100(6) U100(7) U100(8) \
  U10(90) U10(91) U10(92) U10(93) U10(94) U10(95) \
  /* role-only: the enumeration of the sketch's segments */ \
  M(960, EnumSketchSegments, (ISwSketchSegmentEnum** segments), (, segments))
// clang-format on
struct ISwSketch : IDispatch {
  static constexpr IID iid{0x83A33D51, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  SW_METHODS_ISwSketch(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A point of a sketch.
// clang-format off
#define SW_METHODS_ISwSketchPoint(M, U, U10, U100) \
  M(7, GetX, (double* x), (, x)) \
  M(8, GetY, (double* y), (, y)) \
  M(9, GetZ, (double* z), (, z)) \
  U10(1) U(20) U(21) \
  M(22, SetCoords, (double x, double y, double z), (, x, y, z))
// clang-format on
struct ISwSketchPoint : IDispatch {
  static constexpr IID iid{0x83A33DBD, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  SW_METHODS_ISwSketchPoint(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A sketch's math transform.
// clang-format off
#define SW_METHODS_ISwMathTransform(M, U, U10, U100) \
  U(7) U(8) \
  /* The transform array: 16 doubles. */ \
  M(9, ArrayData, (VARIANT* values), (, values)) \
  U(10) U(11) U(12) \
  /* Its x, y and z axis, translation and scale. */ \
  M(13, GetData, \
    (ISwMathVector** x, ISwMathVector** y, ISwMathVector** z, ISwMathVector** translation, double* scale), \
    (, x, y, z, translation, scale))
// clang-format on
struct ISwMathTransform : IDispatch {
  static constexpr IID iid{0xF7D97F82, 0x162E, 0x11D4, {0xAE, 0xAB, 0x00, 0xC0, 0x4F, 0xA0, 0xAC, 0x51}};
  SW_METHODS_ISwMathTransform(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// The application's maker of math vectors and transforms.
// clang-format off
#define SW_METHODS_ISwMathUtility(M, U, U10, U100) \
  U(7) U(8) U(9) U(10) U(11) U(12) \
  M(13, CreateVector, (VARIANT values, ISwMathVector** vector), (, values, vector)) \
  U(14) \
  M(15, CreateTransform, \
    (ISwMathVector* x, ISwMathVector* y, ISwMathVector* z, ISwMathVector* translation, double scale, \
     ISwMathTransform** transform), \
    (, x, y, z, translation, scale, transform))
// clang-format on
struct ISwMathUtility : IDispatch {
  static constexpr IID iid{0xF7D97F80, 0x162E, 0x11D4, {0xAE, 0xAB, 0x00, 0xC0, 0x4F, 0xA0, 0xAC, 0x51}};
  SW_METHODS_ISwMathUtility(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A math vector: three values.
// clang-format off
#define SW_METHODS_ISwMathVector(M, U, U10, U100) \
  U(7) U(8) \
  M(9, ArrayData, (VARIANT* values), (, values))
// clang-format on
struct ISwMathVector : IDispatch {
  static constexpr IID iid{0xF7D97F86, 0x162E, 0x11D4, {0xAE, 0xAB, 0x00, 0xC0, 0x4F, 0xA0, 0xAC, 0x51}};
  SW_METHODS_ISwMathVector(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A sketch's relation object.
// clang-format off
#define SW_METHODS_ISwSketchRelationManager(M, U, U10, U100) \
  U(7) U(8) U(9) \
  M(10, AddRelation, (VARIANT entities, LONG type, IDispatch** relation), (, entities, type, relation)) \
  /* role-only: the relations of a kind, an array of objects; the removal of one relation */ \
  M(11, GetRelationsOfKind, (LONG kind, VARIANT* relations), (, kind, relations)) \
  M(12, DeleteRelation, (VARIANT relation), (, relation))
// clang-format on
struct ISwSketchRelationManager : IDispatch {
  static constexpr IID iid{0xD5F6D2C9, 0x79D6, 0x4CC8, {0xAD, 0x19, 0xDF, 0xF1, 0xAE, 0xD8, 0x8F, 0xE5}};
  SW_METHODS_ISwSketchRelationManager(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A part document: the model document of a part taken as part.
// clang-format off
#define SW_METHODS_ISwPartDoc(M, U, U10, U100) \
  U(7) U(8) U(9) U10(1) U10(2) U10(3) U10(4) U10(5) U10(6) U10(7) U10(8) U10(9) U(100) U(101) \
  U(102) U(103) U(104) \
  M(105, GetBodies2, (LONG type, VARIANT* bodies), (, type, bodies)) \
  U(106) U(107) U(108) U(109) U10(11) U10(12) U10(13) U(140) U(141) \
  M(142, GetBodies, (LONG type, VARIANT_BOOL flag, VARIANT* bodies), (, type, flag, bodies)) \
  /* role-only: the bodies of a kind */ \
  M(143, GetBodiesOfKind, (LONG type, VARIANT_BOOL flag, VARIANT* bodies), (, type, flag, bodies)) \
  /* role-only: gives an entity of the part (a face) its name */ \
  M(144, SetEntityName, (IDispatch * entity, BSTR name, VARIANT_BOOL* done), (, entity, name, done)) \
  U(145) U(146) U(147) U(148) U(149) U10(15) U10(16) U10(17) U10(18) U10(19) U100(2) U100(3) U100(4) \
  U100(5) U100(6) U100(7) U100(8) U(900) U(901) U(902) \
  /* role-only: the material of a database given to the part, and its name read back */ \
  M(903, SetMaterialPropertyName, (BSTR database, BSTR name), (, database, name)) \
  M(904, GetMaterialPropertyName, (BSTR* name), (, name)) \
  U(905) U(906) U(907) U(908) U(909) U10(91) U10(92) U10(93) U10(94) U10(95) U(960) U(961) U(962) \
  U(963) U(964) U(965) \
  /* role-only: the feature of that name (the null object for none) and the part's box (minimum */ \
  /* and maximum corner, six doubles) */ \
  M(966, FeatureByName, (BSTR name, ISwFeature** feature), (, name, feature)) \
  M(967, GetPartBox, (VARIANT_BOOL flag, VARIANT* box), (, flag, box))
// clang-format on
struct ISwPartDoc : IDispatch {
  static constexpr IID iid{0x83A33D32, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  SW_METHODS_ISwPartDoc(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// An assembly document: the model document of an assembly taken as assembly.
// clang-format off
#define SW_METHODS_ISwAssemblyDoc(M, U, U10, U100) \
  U(7) U(8) U(9) U10(1) U10(2) U(30) \
  /* The selected components fixed in place, and floating again. */ \
  M(31, FixComponent, (), ()) \
  M(32, UnfixComponent, (), ()) \
  M(33, EditAssembly, (), ()) \
  U(34) U(35) U(36) U(37) U(38) U(39) U10(4) U10(5) U10(6) U(70) U(71) U(72) \
  /* New components of the files (an array of texts, each a saved part or assembly) placed by the */ \
  /* transforms (16 doubles each, one array); answers them as an array of objects. Counts that */ \
  /* disagree, or a file that is no part or assembly, fail with E_INVALIDARG. */ \
  M(73, AddComponents4, (VARIANT names, VARIANT transforms, VARIANT* components), \
    (, names, transforms, components)) \
  U(74) \
  /* The selected component is edited in context (two flags); the information by reference. */ \
  M(75, EditPartInContext, (LONG silent, LONG readOnly, LONG* information), (, silent, readOnly, information)) \
  U(76) U(77) U(78) U(79) U10(8) U10(9) U(100) U(101) U(102) U(103) U(104) U(105) U(106) U(107) \
  /* A mate of the code between the two selected entities: option, flag, the distance with its */ \
  /* upper and lower limit, two further distances, the angle (radians) with its upper and lower */ \
  /* limit; the status by reference; answers the mate (an object answering ISwMate and */ \
  /* ISwFeature), the null object when none is made. */ \
  M(108, AddMate3, \
    (LONG code, LONG option, VARIANT_BOOL flag, double distance, double distanceUpper, double distanceLower, \
     double distance2, double distance3, double angle, double angleUpper, double angleLower, LONG* status, \
     IDispatch** mate), \
    (, code, option, flag, distance, distanceUpper, distanceLower, distance2, distance3, angle, angleUpper, \
     angleLower, status, mate)) \
  U(109) U(110) U(111) U(112) U(113) U(114) \
  /* The selected components' configuration properties: suppression, solving, visibility, */ \
  /* feature details, configuration name and the exclusion from the bill of materials. */ \
  M(115, SetComponentProperties, \
    (LONG suppression, LONG solving, VARIANT_BOOL visible, VARIANT_BOOL details, BSTR configuration, \
     VARIANT_BOOL excludeFromBom, VARIANT_BOOL* done), \
    (, suppression, solving, visible, details, configuration, excludeFromBom, done)) \
  U(116) U(117) U(118) U(119) U(120) U(121) U(122) U(123) U(124) U(125) \
  /* The components (an array of objects): the top-level ones when the flag is set. */ \
  M(126, GetComponents, (VARIANT_BOOL topOnly, VARIANT* components), (, topOnly, components)) \
  U(127) U(128) U(129) U10(13) U10(14) U10(15) U10(16) U10(17) U10(18) U10(19) U100(2) \
  U100(3) U100(4) U100(5) U100(6) U100(7) U100(8) U10(90) U10(91) U10(92) U10(93) U10(94) U10(95) \
  U(960) U(961) U(962) U(963) U(964) U(965) \
  /* role-only: the assembly's box (minimum and maximum corner, six doubles) and its feature of */ \
  /* that name (the null object for none) */ \
  M(966, GetBox, (LONG options, VARIANT* box), (, options, box)) \
  M(967, FeatureByName, (BSTR name, ISwFeature** feature), (, name, feature)) \
  U(968) U(969) U10(97) U10(98) U10(99) \
  /* role-only: a mate of the kind between the selected entities (the offset, its upper and */ \
  /* lower limit, five further values), the error status by reference; answers the mate */ \
  M(1000, AddMate, \
    (LONG kind, LONG alignment, VARIANT_BOOL flip, double distance, double upper, double lower, double a, \
     double b, double c, double d, double e, LONG* error, IDispatch** mate), \
    (, kind, alignment, flip, distance, upper, lower, a, b, c, d, e, error, mate)) \
  /* role-only: new components of the files (an array of texts) placed by the transforms (16 */ \
  /* doubles each, one array); answers them as an array of objects */ \
  M(1001, AddComponents, (VARIANT names, VARIANT transforms, VARIANT* components), \
    (, names, transforms, components))
// clang-format on
struct ISwAssemblyDoc : IDispatch {
  static constexpr IID iid{0x83A33D35, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  SW_METHODS_ISwAssemblyDoc(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A body of a part.
// clang-format off
#define SW_METHODS_ISwBody(M, U, U10, U100) \
  M(7, GetFirstFace, (ISwFace** face), (, face)) \
  U(8) \
  M(9, GetFaceCount, (LONG* count), (, count)) \
  U10(1) U10(2) U10(3) U10(4) U10(5) U10(6) U10(7) U10(8) U10(9) U10(10) U10(11) U10(12) \
  U(130) U(131) U(132) \
  M(133, GetEdges, (VARIANT* edges), (, edges))
// clang-format on
struct ISwBody : IDispatch {
  static constexpr IID iid{0x3A075BFD, 0x9962, 0x4431, {0x83, 0x21, 0x7A, 0xF4, 0x90, 0x3C, 0x55, 0xAD}};
  SW_METHODS_ISwBody(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A face of a body. A face answers both identifiers with this one function table.
// clang-format off
#define SW_METHODS_ISwFace(M, U, U10, U100) \
  M(7, GetNormal, (VARIANT* normal), (, normal)) \
  U(8) U(9) U(10) U(11) U(12) U(13) U(14) U(15) U(16) \
  M(17, GetNextFace, (ISwFace** face), (, face)) \
  U(18) \
  /* The face's surface (an object answering ISwSurface). */ \
  M(19, GetSurface, (IDispatch** surface), (, surface)) \
  U(20) U(21) \
  M(22, GetEdges, (VARIANT* edges), (, edges)) \
  U(23) U(24) U(25) U(26) U(27) U(28) \
  /* True when the face's normals point against its surface's. */ \
  M(29, GetSenseReversed, (VARIANT_BOOL* reversed), (, reversed)) \
  U10(3) U10(4) U(50) U(51) U(52) \
  M(53, GetClosestPointOn, (double x, double y, double z, VARIANT* point), (, x, y, z, point)) \
  U(54) U(55) U(56) U(57) U(58) U(59) U(60) U(61) U(62) U(63) U(64) U(65) \
  M(66, GetTwoPoints, (VARIANT* points), (, points)) \
  U(67) U(68) U(69) U10(7) U10(8) U10(9) U100(1) U100(2) U100(3) U100(4) U100(5) U100(6) U100(7) U100(8) \
  U10(90) U10(91) U(920) \
  /* role-only: the face's material property values (an array of doubles, the colour first) */ \
  M(921, SetFaceMaterialPropertyValues, (VARIANT values), (, values)) \
  U(922) U(923) U(924) U(925) U(926) U(927) U(928) U(929) U10(93) U10(94) U10(95) \
  /* role-only: the count of the face's edges */ \
  M(960, GetEdgeCount, (LONG* count), (, count))
// clang-format on
struct ISwFace : IDispatch {
  static constexpr IID iid{0x4A8BA4D8, 0xDA25, 0x4B75, {0x8E, 0x2D, 0x49, 0x22, 0xB7, 0x4D, 0x81, 0xED}};
  static constexpr IID alsoIid{0x83A33D3E, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  SW_METHODS_ISwFace(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A component of an assembly, or an assembly's root component. A component answers both
// identifiers with this one function table.
// clang-format off
#define SW_METHODS_ISwComponent(M, U, U10, U100) \
  M(7, GetChildren, (VARIANT* children), (, children)) \
  U(8) \
  M(9, GetChildrenCount, (LONG* count), (, count)) \
  /* The transform array: 16 doubles. */ \
  M(10, GetTransform, (VARIANT* transform), (, transform)) \
  U(11) U(12) U(13) U(14) U(15) U(16) U(17) U(18) U(19) U(20) U(21) U(22) U(23) U(24) U(25) U(26) \
  U(27) \
  /* The transform array put: 16 doubles. */ \
  M(28, PutTransform, (VARIANT transform), (, transform)) \
  U(29) \
  M(30, GetModelDoc, (ISwModelDoc** document), (, document)) \
  U(31) \
  /* Whether the component is fixed in place. */ \
  M(32, IsFixed, (VARIANT_BOOL* fixed), (, fixed)) \
  U(33) \
  M(34, IsSuppressed, (VARIANT_BOOL* suppressed), (, suppressed)) \
  U(35) U(36) \
  /* The component's name (as 69 for a component of the top level). */ \
  M(37, GetName, (BSTR* name), (, name)) \
  M(38, SetReferencedConfiguration, (BSTR configuration), (, configuration)) \
  U(39) U(40) \
  /* Suppression states: 0 suppressed, 2 resolved. */ \
  M(41, SetSuppression, (LONG state, LONG* status), (, state, status)) \
  U(42) U(43) \
  M(44, GetPathName, (BSTR* path), (, path)) \
  U(45) U(46) U(47) U(48) U(49) U10(5) U(60) \
  /* The component's solving state code. */ \
  M(61, GetSolveState, (LONG* state), (, state)) \
  U(62) U(63) U(64) U(65) U(66) U(67) U(68) \
  /* The full name: the names of the parent components and its own, joined by "/". */ \
  M(69, GetName2, (BSTR* name), (, name)) \
  U10(7) U(80) U(81) U(82) \
  M(83, GetParent, (ISwComponent** parent), (, parent)) \
  M(84, FirstFeature, (ISwFeature** feature), (, feature)) \
  U(85) U(86) U(87) U(88) \
  M(89, GetBodies2, (LONG type, VARIANT* bodies), (, type, bodies)) \
  U(90) \
  M(91, GetMathTransform, (ISwMathTransform** transform), (, transform)) \
  U(92) U(93) U(94) U(95) U(96) U(97) U(98) U(99) U100(1) U100(2) U100(3) U100(4) U100(5) U100(6) \
  U100(7) U100(8) U100(9) \
  /* role-only: the component's transform, a transform array in a VARIANT */ \
  M(1000, SetTransform, (VARIANT transform), (, transform))
// clang-format on
struct ISwComponent : IDispatch {
  static constexpr IID iid{0x655D6F2A, 0x5441, 0x45D1, {0x8C, 0xBA, 0xD3, 0x5F, 0xB2, 0x69, 0x88, 0xE4}};
  static constexpr IID alsoIid{0x83A33D9A, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  SW_METHODS_ISwComponent(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// An item of a document's feature tree (the stand-in's own identifier: no caller names one): the
// root item, or a feature's item, whose children are its sub-features' items.
// clang-format off
#define SW_METHODS_ISwTreeItem(M, U, U10, U100) \
  /* role-only */ \
  M(7, GetFirstChild, (ISwTreeItem** child), (, child)) \
  /* role-only */ \
  M(8, GetNext, (ISwTreeItem** next), (, next)) \
  /* role-only: the item's feature; the null object for the root item */ \
  M(9, Object, (IDispatch** object), (, object))
// clang-format on
struct ISwTreeItem : IDispatch {
  static constexpr IID iid{0x5C0E7A22, 0x3D4B, 0x4E6F, {0x8A, 0x90, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x61}};
  SW_METHODS_ISwTreeItem(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// The surface of a face.
// clang-format off
#define SW_METHODS_ISwSurface(M, U, U10, U100) \
  /* Plane: normal 0-2, point 3-5. */ \
  M(7, GetPlaneParams, (VARIANT* parameters), (, parameters)) \
  /* Cylinder: point of the axis 0-2, unit axis 3-5, radius 6. */ \
  M(8, GetCylinderParams, (VARIANT* parameters), (, parameters)) \
  U(9) U(10) U(11) \
  M(12, IsPlane, (VARIANT_BOOL* is), (, is)) \
  M(13, IsCylinder, (VARIANT_BOOL* is), (, is)) \
  U(14) U(15) U(16) U(17) U(18) U(19) U10(2) U10(3) U(40) U(41) U(42) U(43) U(44) U(45) U(46) \
  U(47) \
  /* An array when the point lies on the surface, empty otherwise. */ \
  M(48, EvaluateAtPoint, (double x, double y, double z, VARIANT* answer), (, x, y, z, answer)) \
  /* role-only: the other type tests */ \
  M(49, IsBlend, (VARIANT_BOOL* is), (, is)) \
  M(50, IsCone, (VARIANT_BOOL* is), (, is)) \
  M(51, IsForeign, (VARIANT_BOOL* is), (, is)) \
  M(52, IsOffset, (VARIANT_BOOL* is), (, is)) \
  M(53, IsRevolved, (VARIANT_BOOL* is), (, is)) \
  M(54, IsSphere, (VARIANT_BOOL* is), (, is)) \
  M(55, IsSwept, (VARIANT_BOOL* is), (, is)) \
  M(56, IsTorus, (VARIANT_BOOL* is), (, is))
// clang-format on
struct ISwSurface : IDispatch {
  static constexpr IID iid{0x83A33D40, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  SW_METHODS_ISwSurface(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// An edge of a body.
// clang-format off
#define SW_METHODS_ISwEdge(M, U, U10, U100) \
  M(7, GetCurve, (ISwCurve** curve), (, curve)) \
  U(8) U(9) U10(1) U(20) U(21) U(22) U(23) \
  M(24, GetClosestPointOn, (double x, double y, double z, VARIANT* point), (, x, y, z, point)) \
  U(25) U(26) U(27) U(28) U(29) U(30) U(31) U(32) U(33) U(34) U(35) U(36) \
  /* The two faces that meet at the edge; S_FALSE when there are not two. */ \
  M(37, GetTwoAdjacentFaces, (ISwFace** first, ISwFace** second), (, first, second))
// clang-format on
struct ISwEdge : IDispatch {
  static constexpr IID iid{0x83A33D42, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  SW_METHODS_ISwEdge(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// The curve of an edge.
// clang-format off
#define SW_METHODS_ISwCurve(M, U, U10, U100) \
  U(7) \
  /* Circle: centre 0-2, unit axis 3-5, radius 6. */ \
  M(8, GetCircleParams, (VARIANT* parameters), (, parameters)) \
  U(9) \
  M(10, IsCircle, (VARIANT_BOOL* is), (, is)) \
  U(11) U(12) U(13) U(14) U(15) U(16) U(17) U(18) U(19) U10(2) U10(3) U(40) U(41) U(42) U(43) \
  U(44) U(45) \
  M(46, Evaluate, (double parameter, VARIANT* point), (, parameter, point)) \
  U(47) U(48) U(49) \
  /* The parameter range, whether the curve is closed and whether it is periodic. */ \
  M(50, GetEndParams, (double* start, double* end, VARIANT_BOOL* closed, VARIANT_BOOL* periodic), \
    (, start, end, closed, periodic))
// clang-format on
struct ISwCurve : IDispatch {
  static constexpr IID iid{0x83A33D44, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  SW_METHODS_ISwCurve(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A document's configuration manager (the stand-in's own identifier: no caller names one).
// clang-format off
#define SW_METHODS_ISwConfigurationManager(M, U, U10, U100) \
  /* role-only: a new configuration; the null object when none is made */ \
  M(7, AddConfiguration, \
    (BSTR name, BSTR comment, BSTR alternateName, LONG options, BSTR parent, BSTR description, \
     ISwConfiguration** configuration), \
    (, name, comment, alternateName, options, parent, description, configuration))
// clang-format on
struct ISwConfigurationManager : IDispatch {
  static constexpr IID iid{0x5C0E7A23, 0x3D4B, 0x4E6F, {0x8A, 0x90, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x62}};
  SW_METHODS_ISwConfigurationManager(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// An attribute instance: the specific object of an "Attribute" feature (the stand-in's own
// identifier).
// clang-format off
#define SW_METHODS_ISwAttribute(M, U, U10, U100) \
  /* role-only */ \
  M(7, GetName, (BSTR* name), (, name)) \
  /* role-only: the parameter of that name; the null object for none */ \
  M(8, GetParameter, (BSTR name, ISwParameter** parameter), (, name, parameter))
// clang-format on
struct ISwAttribute : IDispatch {
  static constexpr IID iid{0x5C0E7A24, 0x3D4B, 0x4E6F, {0x8A, 0x90, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x63}};
  SW_METHODS_ISwAttribute(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A parameter of an attribute instance (the stand-in's own identifier).
// clang-format off
#define SW_METHODS_ISwParameter(M, U, U10, U100) \
  /* role-only */ \
  M(7, GetStringValue, (BSTR* value), (, value))
// clang-format on
struct ISwParameter : IDispatch {
  static constexpr IID iid{0x5C0E7A25, 0x3D4B, 0x4E6F, {0x8A, 0x90, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x64}};
  SW_METHODS_ISwParameter(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// An attribute definition, which makes attribute instances (the stand-in's own identifier).
// clang-format off
#define SW_METHODS_ISwAttributeDef(M, U, U10, U100) \
  /* role-only: an instance of that name on the entity of the owner document */ \
  M(7, CreateInstance, \
    (ISwModelDoc* owner, IDispatch* entity, BSTR name, LONG options, ISwAttribute** instance), \
    (, owner, entity, name, options, instance))
// clang-format on
struct ISwAttributeDef : IDispatch {
  static constexpr IID iid{0x5C0E7A26, 0x3D4B, 0x4E6F, {0x8A, 0x90, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x65}};
  SW_METHODS_ISwAttributeDef(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A segment of a sketch: a line, an arc or a circle (the stand-in's own identifier: no caller
// names one).
// clang-format off
#define SW_METHODS_ISwSketchSegment(M, U, U10, U100) \
  /* role-only: makes the segment construction geometry (true) or not */ \
  M(7, SetConstructionGeometry, (VARIANT_BOOL construction), (, construction)) \
  U(8) U(9) U10(1) U10(2) U10(3) U10(4) U10(5) U10(6) U10(7) U10(8) U10(9) U100(1) U100(2) U100(3) U100(4) U100(5) U100(6) U100(7) U100(8) \
  U10(90) U10(91) U10(92) U10(93) U10(94) U10(95) \
  /* role-only: the segment's type (0 line, 1 arc or circle), construction flag, start, end and */ \
  /* centre point (sketch points) and an arc's direction (1 counter-clockwise, -1 clockwise) */ \
  M(960, GetSegmentType, (LONG* type), (, type)) \
  M(961, IsConstructionGeometry, (VARIANT_BOOL* construction), (, construction)) \
  M(962, GetStartPoint, (ISwSketchPoint** point), (, point)) \
  M(963, GetEndPoint, (ISwSketchPoint** point), (, point)) \
  M(964, GetCenterPoint, (ISwSketchPoint** point), (, point)) \
  M(965, GetArcDirection, (LONG* direction), (, direction))
// clang-format on
struct ISwSketchSegment : IDispatch {
  static constexpr IID iid{0x5C0E7A30, 0x3D4B, 0x4E6F, {0x8A, 0x90, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x70}};
  SW_METHODS_ISwSketchSegment(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A display dimension of a feature.
// clang-format off
#define SW_METHODS_ISwDisplayDimension(M, U, U10, U100) \
  M(7, GetDimension, (ISwDimension** dimension), (, dimension))
// clang-format on
struct ISwDisplayDimension : IDispatch {
  static constexpr IID iid{0x83A33DA1, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  SW_METHODS_ISwDisplayDimension(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A dimension: its full name ("D1@Sketch1"), its value in metres or radians, its type.
// clang-format off
#define SW_METHODS_ISwDimension(M, U, U10, U100) \
  M(7, GetFullName, (BSTR* name), (, name)) \
  M(8, GetSystemValue, (double* value), (, value)) \
  M(9, GetDimensionType, (LONG* type), (, type)) \
  U10(1) U10(2) U10(3) U10(4) U10(5) U10(6) U10(7) U10(8) U10(9) \
  U100(1) U100(2) U100(3) U100(4) U100(5) U100(6) U100(7) U100(8) U10(90) U10(91) U10(92) \
  U(930) U(931) U(932) U(933) U(934) U(935) \
  /* role-only: the value set (metres or radians) with the option; the status out */ \
  M(936, SetSystemValue, (double value, LONG option, LONG* status), (, value, option, status))
// clang-format on
struct ISwDimension : IDispatch {
  static constexpr IID iid{0x83A33D3A, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  SW_METHODS_ISwDimension(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// The source of the parameters SolidWorks keeps per configuration.
// clang-format off
#define SW_METHODS_ISwConfigurationParamSource(M, U, U10, U100) \
  M(7, GetConfigurationParams, (BSTR configuration, VARIANT* names, VARIANT* values, VARIANT_BOOL* found), \
    (, configuration, names, values, found))
// clang-format on
struct ISwConfigurationParamSource : IDispatch {
  static constexpr IID iid{0x8DB64337, 0xF36E, 0x47CC, {0xBB, 0xBC, 0xB4, 0xB9, 0x79, 0xD3, 0x15, 0x05}};
  SW_METHODS_ISwConfigurationParamSource(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// The custom properties of one configuration name: all of them at once (the count last, -1 for a
// document that has none).
// clang-format off
#define SW_METHODS_ISwCustomPropertyManager(M, U, U10, U100) \
  M(7, GetAll, (VARIANT* names, VARIANT* types, VARIANT* values, LONG* count), (, names, types, values, count))
// clang-format on
struct ISwCustomPropertyManager : IDispatch {
  static constexpr IID iid{0xF1938D94, 0x0D1F, 0x4E88, {0x98, 0x74, 0x16, 0x4B, 0x1E, 0x65, 0x68, 0xF1}};
  SW_METHODS_ISwCustomPropertyManager(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A selectable entity: an edge viewed for its selection (the stand-in's own identifier: no
// caller names one).
// clang-format off
#define SW_METHODS_ISwEntity(M, U, U10, U100) \
  /* role-only: selects the entity, added to the selection or in its place */ \
  M(7, SelectEntity, (VARIANT_BOOL append, VARIANT_BOOL* selected), (, append, selected))
// clang-format on
struct ISwEntity : IDispatch {
  static constexpr IID iid{0x5C0E7A40, 0x3D4B, 0x4E6F, {0x8A, 0x90, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x80}};
  SW_METHODS_ISwEntity(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// The enumeration of a sketch's segments, one at a time (the stand-in's own identifier).
// clang-format off
#define SW_METHODS_ISwSketchSegmentEnum(M, U, U10, U100) \
  /* role-only: the next segment, the null object after the last */ \
  M(7, NextSegment, (ISwSketchSegment** segment), (, segment))
// clang-format on
struct ISwSketchSegmentEnum : IDispatch {
  static constexpr IID iid{0x5C0E7A41, 0x3D4B, 0x4E6F, {0x8A, 0x90, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x81}};
  SW_METHODS_ISwSketchSegmentEnum(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A mate reference of a part (the stand-in's own identifier: no caller names one).
// clang-format off
#define SW_METHODS_ISwMateReference(M, U, U10, U100) \
  /* role-only: the reference entity at the index (from 0) and its kind (2 a face) */ \
  M(7, GetReferenceEntity, (LONG index, LONG* kind, IDispatch** entity), (, index, kind, entity))
// clang-format on
struct ISwMateReference : IDispatch {
  static constexpr IID iid{0x5C0E7A43, 0x3D4B, 0x4E6F, {0x8A, 0x90, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x83}};
  SW_METHODS_ISwMateReference(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A reference entity that is no face: its parameters, point (0-2), first (3-5) and second
// direction (6-8).
// clang-format off
#define SW_METHODS_ISwReferenceEntity(M, U, U10, U100) \
  M(7, GetRefParameters, (VARIANT* parameters), (, parameters))
// clang-format on
struct ISwReferenceEntity : IDispatch {
  static constexpr IID iid{0x83A33D84, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  SW_METHODS_ISwReferenceEntity(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A vertex of a body (the stand-in's own identifier: no caller names one).
// clang-format off
#define SW_METHODS_ISwVertex(M, U, U10, U100) \
  /* role-only: the edges that meet at the vertex (an array of objects) and its point */ \
  M(7, GetEdges, (VARIANT* edges), (, edges)) \
  M(8, GetPoint, (VARIANT* point), (, point))
// clang-format on
struct ISwVertex : IDispatch {
  static constexpr IID iid{0x5C0E7A44, 0x3D4B, 0x4E6F, {0x8A, 0x90, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x84}};
  SW_METHODS_ISwVertex(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A drawing document: the model document of a drawing taken as drawing.
// clang-format off
#define SW_METHODS_ISwDrawingDoc(M, U, U10, U100) \
  U(7) U(8) U(9) U10(1) U(20) U(21) U(22) U(23) U(24) \
  /* The call that ends the drawing of sketch entities. */ \
  M(25, DrawingFinish, (), ()) \
  U(26) U(27) U(28) U(29) U10(3) U10(4) U10(5) U10(6) U(70) U(71) U(72) U(73) U(74) U(75) U(76) \
  M(77, GetCurrentSheet, (ISwSheet** sheet), (, sheet))
// clang-format on
struct ISwDrawingDoc : IDispatch {
  static constexpr IID iid{0x83A33D33, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  SW_METHODS_ISwDrawingDoc(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// The sheet (drawing area) of a drawing.
// clang-format off
#define SW_METHODS_ISwSheet(M, U, U10, U100) \
  U(7) U(8) U(9) U10(1) U(20) U(21) U(22) U(23) U(24) U(25) \
  /* The object the drawing's finish calls on. */ \
  M(26, GetSheetObject, (ISwSheetObject** object), (, object)) \
  U(27) U(28) U(29) U(30) U(31) U(32) U(33) U(34) U(35) U(36) U(37) U(38) U(39) \
  /* Its width and height. */ \
  M(40, GetSize, (double* width, double* height), (, width, height))
// clang-format on
struct ISwSheet : IDispatch {
  static constexpr IID iid{0x83A33D80, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  SW_METHODS_ISwSheet(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// The object a sheet answers at 26 (the stand-in's own identifier: no caller names one).
// clang-format off
#define SW_METHODS_ISwSheetObject(M, U, U10, U100) \
  U(7) \
  M(8, SetSheetFlag, (VARIANT_BOOL value), (, value))
// clang-format on
struct ISwSheetObject : IDispatch {
  static constexpr IID iid{0x5C0E7A42, 0x3D4B, 0x4E6F, {0x8A, 0x90, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x82}};
  SW_METHODS_ISwSheetObject(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// The mass properties of a document (the stand-in's own interface).
// clang-format off
#define SW_METHODS_ISwMassProperty(M, U, U10, U100) \
  U(7) U(8) U(9) U10(1) U10(2) U10(3) U10(4) U10(5) U10(6) U10(7) U10(8) U10(9) U100(1) U100(2) \
  U100(3) U100(4) U100(5) U100(6) U100(7) U100(8) U(900) U(901) U(902) \
  /* role-only: the centre of mass (three doubles) and the override of mass and centre */ \
  M(903, GetCenterOfMass, (VARIANT* point), (, point)) \
  M(904, SetOverrideMassProperties, \
    (double mass, double x, double y, double z, LONG flag, VARIANT reserved, VARIANT_BOOL* done), \
    (, mass, x, y, z, flag, reserved, done))
// clang-format on
struct ISwMassProperty : IDispatch {
  static constexpr IID iid{0x5C0E7A50, 0x3D4B, 0x4E6F, {0x8A, 0x90, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x90}};
  SW_METHODS_ISwMassProperty(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// The definition of a linear or circular pattern feature (the stand-in's own identifier).
// clang-format off
#define SW_METHODS_ISwPatternData(M, U, U10, U100) \
  U(7) U(8) U(9) U10(1) U10(2) U(30) \
  /* The operation the link calls with an empty value before it sets the instances to skip. */ \
  M(31, DefinitionCall31, (VARIANT value), (, value)) \
  U(32) U(33) U(34) U(35) U(36) U(37) U(38) U(39) U10(4) U10(5) U10(6) U10(7) U10(8) U10(9) \
  U100(1) U100(2) U100(3) U100(4) U100(5) U100(6) U100(7) \
  U10(80) U10(81) U10(82) U10(83) U10(84) U10(85) U10(86) \
  /* role-only: access to the model's selections and its release; the instances to skip as a */ \
  /* count with an array of integers, or as one variant holding an array of integers; their */ \
  /* number */ \
  M(870, AccessSelections, (IDispatch* model, IDispatch* component, VARIANT_BOOL* done), \
    (, model, component, done)) \
  M(871, ReleaseSelectionAccess, (), ()) \
  M(872, SetSkippedItemArray, (LONG count, VARIANT indices), (, count, indices)) \
  M(873, SetSkippedItems, (VARIANT indices), (, indices)) \
  M(874, GetSkippedItemCount, (LONG* count), (, count))
// clang-format on
struct ISwPatternData : IDispatch {
  static constexpr IID iid{0x5C0E7A5C, 0x3D4B, 0x4E6F, {0x8A, 0x90, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x9C}};
  SW_METHODS_ISwPatternData(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A document's design table: one row per configuration, made into configurations by the update.
// clang-format off
#define SW_METHODS_ISwDesignTable(M, U, U10, U100) \
  U(7) U(8) U(9) U10(1) U10(2) U10(3) U10(4) U10(5) U10(6) U10(7) U10(8) U10(9) \
  U100(1) U100(2) U100(3) U100(4) U100(5) U100(6) U100(7) U100(8) U10(90) U10(91) U10(92) \
  U(930) U(931) U(932) U(933) U(934) U(935) \
  /* role-only: the call made before a row is added (answers an object the caller releases), a \
     row of value texts added (the first the configuration's name), and the update */ \
  M(936, DesignTableCall, (LONG value, IDispatch** answer), (, value, answer)) \
  M(937, AddRow, (VARIANT values, VARIANT_BOOL* added), (, values, added)) \
  M(938, UpdateTable, (LONG mode, VARIANT_BOOL rebuild, VARIANT_BOOL* updated), (, mode, rebuild, updated))
// clang-format on
struct ISwDesignTable : IDispatch {
  static constexpr IID iid{0xCE1EAA88, 0x25AD, 0x11D3, {0xAE, 0x91, 0x00, 0xC0, 0x4F, 0x68, 0x3C, 0xBA}};
  SW_METHODS_ISwDesignTable(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A model document under its older interface, whose feature walk an assembly's component
// lookup takes.
// clang-format off
#define SW_METHODS_ISwModelDocOlder(M, U, U10, U100) \
  U(7) U(8) U(9) U10(1) U10(2) U10(3) U10(4) U10(5) U10(6) U10(7) U10(8) U10(9) U100(1) U10(20) \
  U10(21) U10(22) U10(23) U10(24) U10(25) U10(26) U10(27) \
  M(280, FirstFeature, (ISwFeature** feature), (, feature))
// clang-format on
struct ISwModelDocOlder : IDispatch {
  static constexpr IID iid{0x83A33D46, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  SW_METHODS_ISwModelDocOlder(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// A mate of an assembly (its feature answers ISwFeature).
// clang-format off
#define SW_METHODS_ISwMate(M, U, U10, U100) \
  U(7) U(8) U(9) U(10) U(11) U(12) U(13) U(14) U(15) \
  /* The mate's flag set. */ \
  M(16, SetFlag, (VARIANT_BOOL flag), (, flag))
// clang-format on
struct ISwMate : IDispatch {
  static constexpr IID iid{0xB09D234A, 0x7581, 0x408E, {0xB3, 0xB3, 0xFC, 0x0A, 0x51, 0x4A, 0xAF, 0xA8}};
  SW_METHODS_ISwMate(SW_METHOD, SW_UNNAMED, SW_UNNAMED10, SW_UNNAMED100)
};

// ---- each row at its slot ----

namespace swinterfaces {

// A row of a method list: its first slot and how many entries it makes.
struct listRowS {
  int slot;
  int entries;
};

// The first row whose slot is not its place in the function table (counted from the first slot
// after IDispatch's), 0 when every row is at its own.
template <size_t n>
constexpr int firstMisplacedSlot(const listRowS (&rows)[n]) {
  int place = 7;
  for (const listRowS& row : rows) {
    if (row.slot != place) return row.slot;
    place += row.entries;
  }
  return 0;
}
// Named in the compiler's message with the slot of the misplaced row.
template <int misplacedSlot>
constexpr bool rowsAtTheirSlots() {
  static_assert(misplacedSlot == 0, "a row of a method list (swInterfaces.h) is not at its slot");
  return true;
}

}  // namespace swinterfaces

#define SW_ROW_AT(slot, method, parameters, names) {slot, 1},
#define SW_UNNAMED_AT(n) {n, 1},
#define SW_UNNAMED10_AT(n) {n##0, 10},
#define SW_UNNAMED100_AT(n) {n##00, 100},
#define SW_ROWS_AT(interface) \
  { SW_METHODS_##interface(SW_ROW_AT, SW_UNNAMED_AT, SW_UNNAMED10_AT, SW_UNNAMED100_AT) }
#define SW_CHECK_SLOTS(interface)                                                                    \
  static_assert(                                                                                     \
      ::swinterfaces::rowsAtTheirSlots<::swinterfaces::firstMisplacedSlot(SW_ROWS_AT(interface))>(), \
      #interface);
SW_INTERFACES(SW_CHECK_SLOTS)
#undef SW_CHECK_SLOTS
#undef SW_ROWS_AT
#undef SW_UNNAMED100_AT
#undef SW_UNNAMED10_AT
#undef SW_UNNAMED_AT
#undef SW_ROW_AT
