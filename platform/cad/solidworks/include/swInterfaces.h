// The early-bound interfaces of the SolidWorks automation that the link calls and the stand-in
// serves: abstract classes on IDispatch whose function tables have each method at its slot (the
// three entries of IUnknown and the four of IDispatch first). Slots no caller uses are
// placeholders answering E_NOTIMPL. Each method answers an HRESULT, its out value last; texts are
// BSTRs, flags VARIANT_BOOL (-1 true, 0 false).
//
// One header in the global namespace for caller and stand-in alike, so that both name one type.
#pragma once

#include "win32/comutil.h"

// A placeholder at slot n, and ten or a hundred of them from n0 or n00 on.
// Each is used as a member declaration ending in ";".
#define SW_UNNAMED(n)                                \
  virtual HRESULT unnamed##n() { return E_NOTIMPL; } \
  static_assert(true)
#define SW_UNNAMED10(n) \
  SW_UNNAMED(n##0);     \
  SW_UNNAMED(n##1);     \
  SW_UNNAMED(n##2);     \
  SW_UNNAMED(n##3);     \
  SW_UNNAMED(n##4);     \
  SW_UNNAMED(n##5);     \
  SW_UNNAMED(n##6);     \
  SW_UNNAMED(n##7);     \
  SW_UNNAMED(n##8);     \
  SW_UNNAMED(n##9)
#define SW_UNNAMED100(n) \
  SW_UNNAMED10(n##0);    \
  SW_UNNAMED10(n##1);    \
  SW_UNNAMED10(n##2);    \
  SW_UNNAMED10(n##3);    \
  SW_UNNAMED10(n##4);    \
  SW_UNNAMED10(n##5);    \
  SW_UNNAMED10(n##6);    \
  SW_UNNAMED10(n##7);    \
  SW_UNNAMED10(n##8);    \
  SW_UNNAMED10(n##9)

struct ISwApplication;
struct ISwModelDoc;
struct ISwModelDocExtension;
struct ISwModelView;
struct ISwFeatureManager;
struct ISwSelectionManager;
struct ISwConfiguration;
struct ISwFeature;
struct ISwRefPlane;
struct ISwMeasure;
struct ISwSketch;
struct ISwSketchPoint;
struct ISwPartDoc;
struct ISwAssemblyDoc;
struct ISwBody;
struct ISwFace;
struct ISwComponent;
struct ISwMathTransform;
struct ISwSketchRelationManager;
struct ISwMathUtility;
struct ISwMathVector;

// The application.
struct ISwApplication : IDispatch {
  static constexpr IID iid{0x83A33D22, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  SW_UNNAMED(7);
  SW_UNNAMED(8);
  SW_UNNAMED(9);
  SW_UNNAMED10(1);
  SW_UNNAMED10(2);
  SW_UNNAMED10(3);
  SW_UNNAMED10(4);
  SW_UNNAMED(50);
  SW_UNNAMED(51);
  virtual HRESULT GetUserPreferenceToggle(LONG toggle, VARIANT_BOOL* value) = 0;  // 52
  virtual HRESULT SetUserPreferenceToggle(LONG toggle, VARIANT_BOOL value) = 0;   // 53
  SW_UNNAMED(54);
  SW_UNNAMED(55);
  SW_UNNAMED(56);
  SW_UNNAMED(57);
  SW_UNNAMED(58);
  virtual HRESULT GetUserPreferenceIntegerValue(LONG preference, LONG* value) = 0;                     // 59
  virtual HRESULT SetUserPreferenceIntegerValue(LONG preference, LONG value, VARIANT_BOOL* done) = 0;  // 60
  SW_UNNAMED(61);
  SW_UNNAMED(62);
  SW_UNNAMED(63);
  SW_UNNAMED(64);
  SW_UNNAMED(65);
  SW_UNNAMED(66);
  SW_UNNAMED(67);
  SW_UNNAMED(68);
  SW_UNNAMED(69);
  SW_UNNAMED10(7);
  SW_UNNAMED10(8);
  SW_UNNAMED(90);
  SW_UNNAMED(91);
  SW_UNNAMED(92);
  SW_UNNAMED(93);
  virtual HRESULT GetFirstDocument(ISwModelDoc** document) = 0;  // 94
  SW_UNNAMED(95);
  SW_UNNAMED(96);
  SW_UNNAMED(97);
  SW_UNNAMED(98);
  SW_UNNAMED(99);
  SW_UNNAMED10(10);
  SW_UNNAMED10(11);
  SW_UNNAMED10(12);
  SW_UNNAMED10(13);
  SW_UNNAMED10(14);
  SW_UNNAMED10(15);
  SW_UNNAMED10(16);
  SW_UNNAMED(170);
  SW_UNNAMED(171);
  SW_UNNAMED(172);
  SW_UNNAMED(173);
  SW_UNNAMED(174);
  SW_UNNAMED(175);
  virtual HRESULT OpenDocument(BSTR path, LONG type, LONG options, BSTR configuration, LONG* errors,
                               LONG* warnings, ISwModelDoc** document) = 0;  // 176
  // role-only
  virtual HRESULT GetMathUtility(ISwMathUtility** utility) = 0;  // 177
};

// A model document.
struct ISwModelDoc : IDispatch {
  static constexpr IID iid{0xB90793FB, 0xEF3D, 0x4B80, {0xA5, 0xC4, 0x99, 0x95, 0x9C, 0xDB, 0x6C, 0xEB}};
  virtual HRESULT SelectionManager(ISwSelectionManager** selection) = 0;  // 7
  SW_UNNAMED(8);
  SW_UNNAMED(9);
  virtual HRESULT ActiveView(ISwModelView** view) = 0;  // 10
  SW_UNNAMED(11);
  SW_UNNAMED(12);
  SW_UNNAMED(13);
  SW_UNNAMED(14);
  SW_UNNAMED(15);
  SW_UNNAMED(16);
  SW_UNNAMED(17);
  SW_UNNAMED(18);
  SW_UNNAMED(19);
  SW_UNNAMED10(2);
  SW_UNNAMED10(3);
  SW_UNNAMED10(4);
  SW_UNNAMED10(5);
  SW_UNNAMED10(6);
  SW_UNNAMED10(7);
  SW_UNNAMED10(8);
  virtual HRESULT GetTitle(BSTR* title) = 0;    // 90
  virtual HRESULT GetPathName(BSTR* path) = 0;  // 91
  virtual HRESULT GetType(LONG* type) = 0;      // 92
  SW_UNNAMED(93);
  SW_UNNAMED(94);
  SW_UNNAMED(95);
  SW_UNNAMED(96);
  SW_UNNAMED(97);
  SW_UNNAMED(98);
  SW_UNNAMED(99);
  SW_UNNAMED10(10);
  SW_UNNAMED10(11);
  SW_UNNAMED10(12);
  SW_UNNAMED(130);
  SW_UNNAMED(131);
  virtual HRESULT EditSketch() = 0;  // 132
  SW_UNNAMED(133);
  SW_UNNAMED(134);
  SW_UNNAMED(135);
  SW_UNNAMED(136);
  SW_UNNAMED(137);
  SW_UNNAMED(138);
  SW_UNNAMED(139);
  SW_UNNAMED10(14);
  SW_UNNAMED10(15);
  SW_UNNAMED(160);
  SW_UNNAMED(161);
  SW_UNNAMED(162);
  SW_UNNAMED(163);
  SW_UNNAMED(164);
  SW_UNNAMED(165);
  SW_UNNAMED(166);
  // Parameterless operations the link applies after a selection.
  virtual HRESULT DocumentCall167() = 0;  // 167
  virtual HRESULT DocumentCall168() = 0;  // 168
  SW_UNNAMED(169);
  SW_UNNAMED(170);
  virtual HRESULT CreatePlaneThroughThreePoints(VARIANT first, VARIANT second, VARIANT third,
                                                VARIANT_BOOL last, VARIANT_BOOL* created) = 0;  // 171
  SW_UNNAMED(172);
  SW_UNNAMED(173);
  SW_UNNAMED(174);
  SW_UNNAMED(175);
  SW_UNNAMED(176);
  SW_UNNAMED(177);
  SW_UNNAMED(178);
  SW_UNNAMED(179);
  SW_UNNAMED10(18);
  SW_UNNAMED10(19);
  SW_UNNAMED10(20);
  SW_UNNAMED10(21);
  SW_UNNAMED10(22);
  SW_UNNAMED(230);
  SW_UNNAMED(231);
  SW_UNNAMED(232);
  SW_UNNAMED(233);
  virtual HRESULT GetDocumentFlagB(VARIANT_BOOL* value) = 0;  // 234
  virtual HRESULT SetDocumentFlagB(VARIANT_BOOL value) = 0;   // 235
  virtual HRESULT GetDocumentFlagA(VARIANT_BOOL* value) = 0;  // 236
  virtual HRESULT SetDocumentFlagA(VARIANT_BOOL value) = 0;   // 237
  SW_UNNAMED(238);
  SW_UNNAMED(239);
  virtual HRESULT DocumentCall240(VARIANT_BOOL value) = 0;  // 240
  SW_UNNAMED(241);
  SW_UNNAMED(242);
  SW_UNNAMED(243);
  SW_UNNAMED(244);
  SW_UNNAMED(245);
  SW_UNNAMED(246);
  SW_UNNAMED(247);
  SW_UNNAMED(248);
  SW_UNNAMED(249);
  SW_UNNAMED10(25);
  SW_UNNAMED10(26);
  SW_UNNAMED10(27);
  virtual HRESULT FirstFeature(ISwFeature** feature) = 0;  // 280
  SW_UNNAMED(281);
  SW_UNNAMED(282);
  SW_UNNAMED(283);
  SW_UNNAMED(284);
  SW_UNNAMED(285);
  SW_UNNAMED(286);
  SW_UNNAMED(287);
  SW_UNNAMED(288);
  SW_UNNAMED(289);
  SW_UNNAMED10(29);
  SW_UNNAMED10(30);
  SW_UNNAMED10(31);
  virtual HRESULT GetActiveConfiguration(ISwConfiguration** configuration) = 0;  // 320
  SW_UNNAMED(321);
  SW_UNNAMED(322);
  SW_UNNAMED(323);
  SW_UNNAMED(324);
  SW_UNNAMED(325);
  SW_UNNAMED(326);
  SW_UNNAMED(327);
  SW_UNNAMED(328);
  SW_UNNAMED(329);
  SW_UNNAMED(330);
  virtual HRESULT ShowNamedView(BSTR name, LONG number) = 0;  // 331
  SW_UNNAMED(332);
  SW_UNNAMED(333);
  SW_UNNAMED(334);
  SW_UNNAMED(335);
  SW_UNNAMED(336);
  SW_UNNAMED(337);
  SW_UNNAMED(338);
  SW_UNNAMED(339);
  SW_UNNAMED10(34);
  SW_UNNAMED10(35);
  SW_UNNAMED10(36);
  SW_UNNAMED10(37);
  SW_UNNAMED(380);
  SW_UNNAMED(381);
  SW_UNNAMED(382);
  SW_UNNAMED(383);
  SW_UNNAMED(384);
  SW_UNNAMED(385);
  SW_UNNAMED(386);
  SW_UNNAMED(387);
  SW_UNNAMED(388);
  virtual HRESULT DocumentCall389(LONG value) = 0;  // 389
  virtual HRESULT DocumentCall390() = 0;            // 390
  SW_UNNAMED(391);
  SW_UNNAMED(392);
  SW_UNNAMED(393);
  SW_UNNAMED(394);
  SW_UNNAMED(395);
  SW_UNNAMED(396);
  SW_UNNAMED(397);
  SW_UNNAMED(398);
  SW_UNNAMED(399);
  SW_UNNAMED10(40);
  virtual HRESULT DocumentCall410(LONG value) = 0;  // 410
  SW_UNNAMED(411);
  SW_UNNAMED(412);
  SW_UNNAMED(413);
  SW_UNNAMED(414);
  SW_UNNAMED(415);
  SW_UNNAMED(416);
  SW_UNNAMED(417);
  SW_UNNAMED(418);
  SW_UNNAMED(419);
  SW_UNNAMED10(42);
  SW_UNNAMED10(43);
  SW_UNNAMED10(44);
  SW_UNNAMED10(45);
  SW_UNNAMED10(46);
  SW_UNNAMED(470);
  SW_UNNAMED(471);
  virtual HRESULT GetNext(ISwModelDoc** document) = 0;  // 472
  SW_UNNAMED(473);
  // Custom properties: of the document for the configuration name "", else of that
  // configuration.
  virtual HRESULT AddCustomProperty(BSTR configuration, BSTR name, LONG type, BSTR value,
                                    LONG* added) = 0;                                      // 474
  virtual HRESULT GetCustomPropertyValue(BSTR configuration, BSTR name, BSTR* value) = 0;  // 475
  virtual HRESULT SetCustomPropertyValue(BSTR configuration, BSTR name, BSTR value) = 0;   // 476
  SW_UNNAMED(477);
  SW_UNNAMED(478);
  virtual HRESULT GetCustomPropertyNames(BSTR configuration, VARIANT* names) = 0;  // 479
  SW_UNNAMED10(48);
  SW_UNNAMED10(49);
  SW_UNNAMED10(50);
  SW_UNNAMED10(51);
  SW_UNNAMED10(52);
  SW_UNNAMED10(53);
  SW_UNNAMED(540);
  SW_UNNAMED(541);
  SW_UNNAMED(542);
  virtual HRESULT GetActiveSketch2(ISwSketch** sketch) = 0;  // 543
  SW_UNNAMED(544);
  SW_UNNAMED(545);
  SW_UNNAMED(546);
  SW_UNNAMED(547);
  SW_UNNAMED(548);
  SW_UNNAMED(549);
  SW_UNNAMED10(55);
  virtual HRESULT ViewZoomToFit() = 0;  // 560
  SW_UNNAMED(561);
  SW_UNNAMED(562);
  SW_UNNAMED(563);
  SW_UNNAMED(564);
  SW_UNNAMED(565);
  SW_UNNAMED(566);
  SW_UNNAMED(567);
  SW_UNNAMED(568);
  SW_UNNAMED(569);
  SW_UNNAMED10(57);
  SW_UNNAMED10(58);
  SW_UNNAMED10(59);
  SW_UNNAMED10(60);
  SW_UNNAMED10(61);
  SW_UNNAMED10(62);
  SW_UNNAMED10(63);
  SW_UNNAMED10(64);
  SW_UNNAMED(650);
  SW_UNNAMED(651);
  SW_UNNAMED(652);
  SW_UNNAMED(653);
  SW_UNNAMED(654);
  virtual HRESULT DocumentCall655(VARIANT_BOOL value) = 0;  // 655
  SW_UNNAMED(656);
  SW_UNNAMED(657);
  SW_UNNAMED(658);
  SW_UNNAMED(659);
  SW_UNNAMED10(66);
  SW_UNNAMED10(67);
  SW_UNNAMED10(68);
  SW_UNNAMED10(69);
  SW_UNNAMED10(70);
  SW_UNNAMED10(71);
  SW_UNNAMED10(72);
  SW_UNNAMED10(73);
  SW_UNNAMED10(74);
  SW_UNNAMED(750);
  SW_UNNAMED(751);
  virtual HRESULT ClearSelection(VARIANT_BOOL value) = 0;  // 752
  SW_UNNAMED(753);
  SW_UNNAMED(754);
  SW_UNNAMED(755);
  SW_UNNAMED(756);
  SW_UNNAMED(757);
  SW_UNNAMED(758);
  SW_UNNAMED(759);
  SW_UNNAMED10(76);
  SW_UNNAMED10(77);
  SW_UNNAMED10(78);
  SW_UNNAMED(790);
  SW_UNNAMED(791);
  SW_UNNAMED(792);
  SW_UNNAMED(793);
  SW_UNNAMED(794);
  SW_UNNAMED(795);
  virtual HRESULT FeatureManager(ISwFeatureManager** creation) = 0;  // 796
  SW_UNNAMED(797);
  virtual HRESULT Extension(ISwModelDocExtension** extension) = 0;  // 798
  // role-only
  virtual HRESULT SelectByName(BSTR name, BSTR type, double x, double y, double z,
                               VARIANT_BOOL* selected) = 0;  // 799
  // role-only
  virtual HRESULT EditRebuild3(VARIANT_BOOL* done) = 0;  // 800
};

// A document's extension.
struct ISwModelDocExtension : IDispatch {
  static constexpr IID iid{0x99F4D4AF, 0xF268, 0x4EE1, {0x8C, 0x55, 0x04, 0x1F, 0x7B, 0xEC, 0xF8, 0x79}};
  SW_UNNAMED(7);
  SW_UNNAMED(8);
  SW_UNNAMED(9);
  SW_UNNAMED(10);
  SW_UNNAMED(11);
  // Selection by name and type at a point; append false replaces the selection. The mark, the
  // callout and the options are passed on as the caller gives them.
  virtual HRESULT SelectByID2(BSTR name, BSTR type, double x, double y, double z, VARIANT_BOOL append,
                              LONG mark, VARIANT callout, LONG options, VARIANT_BOOL* selected) = 0;  // 12
  SW_UNNAMED(13);
  SW_UNNAMED(14);
  SW_UNNAMED(15);
  SW_UNNAMED(16);
  SW_UNNAMED(17);
  SW_UNNAMED(18);
  SW_UNNAMED(19);
  SW_UNNAMED10(2);
  SW_UNNAMED10(3);
  SW_UNNAMED10(4);
  SW_UNNAMED10(5);
  SW_UNNAMED10(6);
  SW_UNNAMED10(7);
  SW_UNNAMED10(8);
  SW_UNNAMED10(9);
  SW_UNNAMED10(10);
  SW_UNNAMED(110);
  SW_UNNAMED(111);
  SW_UNNAMED(112);
  SW_UNNAMED(113);
  SW_UNNAMED(114);
  SW_UNNAMED(115);
  SW_UNNAMED(116);
  SW_UNNAMED(117);
  virtual HRESULT CreateMeasure(ISwMeasure** measure) = 0;  // 118
};

// The measure object of a document's extension.
struct ISwMeasure : IDispatch {
  static constexpr IID iid{0x151497A7, 0x8B45, 0x4A2C, {0x9D, 0xA1, 0xCA, 0xD5, 0x4E, 0xEF, 0x58, 0x55}};
  virtual HRESULT Calculate(VARIANT entities, VARIANT_BOOL* done) = 0;  // 7
  virtual HRESULT GetDistance(double* distance) = 0;                    // 8
};

// A document's view.
struct ISwModelView : IDispatch {
  static constexpr IID iid{0x83A33D4C, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  SW_UNNAMED(7);
  SW_UNNAMED(8);
  SW_UNNAMED(9);
  SW_UNNAMED10(1);
  SW_UNNAMED10(2);
  SW_UNNAMED10(3);
  SW_UNNAMED10(4);
  SW_UNNAMED10(5);
  SW_UNNAMED10(6);
  SW_UNNAMED10(7);
  SW_UNNAMED10(8);
  SW_UNNAMED(90);
  SW_UNNAMED(91);
  virtual HRESULT SetViewFlag(VARIANT_BOOL value) = 0;  // 92
};

// A document's feature-creation object.
struct ISwFeatureManager : IDispatch {
  static constexpr IID iid{0x6B39655E, 0x381B, 0x4BD0, {0x89, 0xF5, 0x64, 0x0D, 0x48, 0x59, 0x3F, 0x15}};
  SW_UNNAMED(7);
  SW_UNNAMED(8);
  SW_UNNAMED(9);
  SW_UNNAMED10(1);
  SW_UNNAMED(20);
  SW_UNNAMED(21);
  SW_UNNAMED(22);
  SW_UNNAMED(23);
  SW_UNNAMED(24);
  SW_UNNAMED(25);
  SW_UNNAMED(26);
  SW_UNNAMED(27);
  virtual HRESULT SetCreationFlag(VARIANT_BOOL value) = 0;  // 28
};

// A document's selection.
struct ISwSelectionManager : IDispatch {
  static constexpr IID iid{0x83A33D59, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  virtual HRESULT GetSelectedObjectCount(LONG* count) = 0;  // 7
  SW_UNNAMED(8);
  virtual HRESULT GetSelectedObject(LONG index, IDispatch** object) = 0;  // 9
};

// A configuration.
struct ISwConfiguration : IDispatch {
  static constexpr IID iid{0x83A33D98, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  virtual HRESULT GetRootComponent(ISwComponent** component) = 0;  // 7
  SW_UNNAMED(8);
  virtual HRESULT GetName(BSTR* name) = 0;  // 9
};

// A feature.
struct ISwFeature : IDispatch {
  static constexpr IID iid{0x83A33D38, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  virtual HRESULT GetName(BSTR* name) = 0;  // 7
  SW_UNNAMED(8);
  SW_UNNAMED(9);
  SW_UNNAMED(10);
  virtual HRESULT GetNextFeature(ISwFeature** feature) = 0;  // 11
  SW_UNNAMED(12);
  virtual HRESULT GetTypeName(BSTR* type) = 0;                   // 13
  virtual HRESULT GetSpecificFeature(IDispatch** specific) = 0;  // 14
  SW_UNNAMED(15);
  SW_UNNAMED(16);
  SW_UNNAMED(17);
  SW_UNNAMED(18);
  SW_UNNAMED(19);
  SW_UNNAMED(20);
  SW_UNNAMED(21);
  SW_UNNAMED(22);
  SW_UNNAMED(23);
  SW_UNNAMED(24);
  SW_UNNAMED(25);
  SW_UNNAMED(26);
  virtual HRESULT GetFirstSubFeature(ISwFeature** feature) = 0;  // 27
  SW_UNNAMED(28);
  virtual HRESULT GetNextSubFeature(ISwFeature** feature) = 0;  // 29
  // role-only
  virtual HRESULT SetName(BSTR name) = 0;  // 30
};

// A reference plane (the stand-in's own identifier: no caller names one).
struct ISwRefPlane : IDispatch {
  static constexpr IID iid{0x5C0E7A21, 0x3D4B, 0x4E6F, {0x8A, 0x90, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60}};
  // role-only
  virtual HRESULT GetPlaneParameters(VARIANT* parameters) = 0;  // 7
};

// A sketch: the specific object of a profile feature.
struct ISwSketch : IDispatch {
  static constexpr IID iid{0x83A33D51, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  SW_UNNAMED(7);
  SW_UNNAMED(8);
  SW_UNNAMED(9);
  SW_UNNAMED10(1);
  SW_UNNAMED10(2);
  SW_UNNAMED10(3);
  SW_UNNAMED(40);
  SW_UNNAMED(41);
  virtual HRESULT GetSketchPoints(VARIANT* points) = 0;  // 42
  SW_UNNAMED(43);
  SW_UNNAMED(44);
  SW_UNNAMED(45);
  SW_UNNAMED(46);
  virtual HRESULT SketchCall47(LONG* value) = 0;  // 47
  SW_UNNAMED(48);
  SW_UNNAMED(49);
  SW_UNNAMED10(5);
  SW_UNNAMED(60);
  SW_UNNAMED(61);
  SW_UNNAMED(62);
  virtual HRESULT ModelToSketchTransform(ISwMathTransform** transform) = 0;  // 63
  SW_UNNAMED(64);
  SW_UNNAMED(65);
  SW_UNNAMED(66);
  SW_UNNAMED(67);
  SW_UNNAMED(68);
  SW_UNNAMED(69);
  SW_UNNAMED(70);
  SW_UNNAMED(71);
  SW_UNNAMED(72);
  SW_UNNAMED(73);
  SW_UNNAMED(74);
  SW_UNNAMED(75);
  SW_UNNAMED(76);
  SW_UNNAMED(77);
  virtual HRESULT RelationManager(ISwSketchRelationManager** relations) = 0;  // 78
};

// A point of a sketch.
struct ISwSketchPoint : IDispatch {
  static constexpr IID iid{0x83A33DBD, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  virtual HRESULT GetX(double* x) = 0;  // 7
  virtual HRESULT GetY(double* y) = 0;  // 8
  virtual HRESULT GetZ(double* z) = 0;  // 9
  SW_UNNAMED10(1);
  SW_UNNAMED(20);
  SW_UNNAMED(21);
  virtual HRESULT SetCoords(double x, double y, double z) = 0;  // 22
};

// A sketch's math transform.
struct ISwMathTransform : IDispatch {
  static constexpr IID iid{0xF7D97F82, 0x162E, 0x11D4, {0xAE, 0xAB, 0x00, 0xC0, 0x4F, 0xA0, 0xAC, 0x51}};
  SW_UNNAMED(7);
  SW_UNNAMED(8);
  // The transform array: 16 doubles.
  virtual HRESULT ArrayData(VARIANT* values) = 0;  // 9
  SW_UNNAMED(10);
  SW_UNNAMED(11);
  SW_UNNAMED(12);
  // Its x, y and z axis, translation and scale.
  virtual HRESULT GetData(ISwMathVector** x, ISwMathVector** y, ISwMathVector** z,
                          ISwMathVector** translation,
                          double* scale) = 0;  // 13
};

// The application's maker of math vectors and transforms.
struct ISwMathUtility : IDispatch {
  static constexpr IID iid{0xF7D97F80, 0x162E, 0x11D4, {0xAE, 0xAB, 0x00, 0xC0, 0x4F, 0xA0, 0xAC, 0x51}};
  SW_UNNAMED(7);
  SW_UNNAMED(8);
  SW_UNNAMED(9);
  SW_UNNAMED(10);
  SW_UNNAMED(11);
  SW_UNNAMED(12);
  virtual HRESULT CreateVector(VARIANT values, ISwMathVector** vector) = 0;  // 13
  SW_UNNAMED(14);
  virtual HRESULT CreateTransform(ISwMathVector* x, ISwMathVector* y, ISwMathVector* z,
                                  ISwMathVector* translation, double scale,
                                  ISwMathTransform** transform) = 0;  // 15
};

// A math vector: three values.
struct ISwMathVector : IDispatch {
  static constexpr IID iid{0xF7D97F86, 0x162E, 0x11D4, {0xAE, 0xAB, 0x00, 0xC0, 0x4F, 0xA0, 0xAC, 0x51}};
  SW_UNNAMED(7);
  SW_UNNAMED(8);
  virtual HRESULT ArrayData(VARIANT* values) = 0;  // 9
};

// A sketch's relation object.
struct ISwSketchRelationManager : IDispatch {
  static constexpr IID iid{0xD5F6D2C9, 0x79D6, 0x4CC8, {0xAD, 0x19, 0xDF, 0xF1, 0xAE, 0xD8, 0x8F, 0xE5}};
  SW_UNNAMED(7);
  SW_UNNAMED(8);
  SW_UNNAMED(9);
  virtual HRESULT AddRelation(VARIANT entities, LONG type, IDispatch** relation) = 0;  // 10
};

// A part document: the model document of a part taken as part.
struct ISwPartDoc : IDispatch {
  static constexpr IID iid{0x83A33D32, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  SW_UNNAMED(7);
  SW_UNNAMED(8);
  SW_UNNAMED(9);
  SW_UNNAMED10(1);
  SW_UNNAMED10(2);
  SW_UNNAMED10(3);
  SW_UNNAMED10(4);
  SW_UNNAMED10(5);
  SW_UNNAMED10(6);
  SW_UNNAMED10(7);
  SW_UNNAMED10(8);
  SW_UNNAMED10(9);
  SW_UNNAMED(100);
  SW_UNNAMED(101);
  SW_UNNAMED(102);
  SW_UNNAMED(103);
  SW_UNNAMED(104);
  virtual HRESULT GetBodies2(LONG type, VARIANT* bodies) = 0;  // 105
};

// An assembly document: the model document of an assembly taken as assembly.
struct ISwAssemblyDoc : IDispatch {
  static constexpr IID iid{0x83A33D35, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  SW_UNNAMED(7);
  SW_UNNAMED(8);
  SW_UNNAMED(9);
  SW_UNNAMED10(1);
  SW_UNNAMED10(2);
  SW_UNNAMED(30);
  SW_UNNAMED(31);
  SW_UNNAMED(32);
  virtual HRESULT EditAssembly() = 0;  // 33
};

// A body of a part.
struct ISwBody : IDispatch {
  static constexpr IID iid{0x3A075BFD, 0x9962, 0x4431, {0x83, 0x21, 0x7A, 0xF4, 0x90, 0x3C, 0x55, 0xAD}};
  virtual HRESULT GetFirstFace(ISwFace** face) = 0;  // 7
  SW_UNNAMED(8);
  virtual HRESULT GetFaceCount(LONG* count) = 0;  // 9
};

// A face of a body. A face answers both identifiers with this one function table.
struct ISwFace : IDispatch {
  static constexpr IID iid{0x4A8BA4D8, 0xDA25, 0x4B75, {0x8E, 0x2D, 0x49, 0x22, 0xB7, 0x4D, 0x81, 0xED}};
  static constexpr IID alsoIid{0x83A33D3E, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  virtual HRESULT GetNormal(VARIANT* normal) = 0;  // 7
  SW_UNNAMED(8);
  SW_UNNAMED(9);
  SW_UNNAMED(10);
  SW_UNNAMED(11);
  SW_UNNAMED(12);
  SW_UNNAMED(13);
  SW_UNNAMED(14);
  SW_UNNAMED(15);
  SW_UNNAMED(16);
  virtual HRESULT GetNextFace(ISwFace** face) = 0;  // 17
};

// A component of an assembly, or an assembly's root component. A component answers both
// identifiers with this one function table.
struct ISwComponent : IDispatch {
  static constexpr IID iid{0x655D6F2A, 0x5441, 0x45D1, {0x8C, 0xBA, 0xD3, 0x5F, 0xB2, 0x69, 0x88, 0xE4}};
  static constexpr IID alsoIid{0x83A33D9A, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  virtual HRESULT GetChildren(VARIANT* children) = 0;  // 7
  SW_UNNAMED(8);
  SW_UNNAMED(9);
  SW_UNNAMED10(1);
  SW_UNNAMED10(2);
  virtual HRESULT GetModelDoc(ISwModelDoc** document) = 0;  // 30
  SW_UNNAMED(31);
  SW_UNNAMED(32);
  SW_UNNAMED(33);
  SW_UNNAMED(34);
  SW_UNNAMED(35);
  SW_UNNAMED(36);
  SW_UNNAMED(37);
  SW_UNNAMED(38);
  SW_UNNAMED(39);
  SW_UNNAMED(40);
  SW_UNNAMED(41);
  SW_UNNAMED(42);
  SW_UNNAMED(43);
  virtual HRESULT GetPathName(BSTR* path) = 0;  // 44
  SW_UNNAMED(45);
  SW_UNNAMED(46);
  SW_UNNAMED(47);
  SW_UNNAMED(48);
  SW_UNNAMED(49);
  SW_UNNAMED10(5);
  SW_UNNAMED10(6);
  SW_UNNAMED10(7);
  SW_UNNAMED(80);
  SW_UNNAMED(81);
  SW_UNNAMED(82);
  SW_UNNAMED(83);
  virtual HRESULT FirstFeature(ISwFeature** feature) = 0;  // 84
};
