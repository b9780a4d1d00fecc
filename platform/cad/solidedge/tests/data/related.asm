; The flange and the sub-assembly joined at the flange's connection point system flange_SYS:
; references of the top assembly to its planes and axis, and references lifted from the
; sub-assembly's flange, written by what they refer to; a planar, an axial and an angular
; relationship and a ground. The sub-assembly stands where the scripted motion put it.
SEDOCUMENT(
  TYPE(3)
  STATUS(0)
  LINESTYLES("Normal|Dashed|Center")
  FOREIGNFILE(#E)
  FOREIGNSIZE(#E)
  UNITS( UNIT( TYPE(1) VALUE(1) ) )
  PROPERTYSETS(
    PROPERTYSET( NAME("SummaryInformation") PROPERTIES )
    PROPERTYSET( NAME("Custom") PROPERTIES )
  )
  REFPLANES(
    REFPLANE( NORMAL( ARRAY(0.0 0.0 1.0) ) ROOTPOINT( ARRAY(0.0 0.0 0.0) ) VISIBLE( BOOL(1) ) )
    REFPLANE( NORMAL( ARRAY(1.0 0.0 0.0) ) ROOTPOINT( ARRAY(0.0 0.0 0.0) ) VISIBLE( BOOL(1) ) )
    REFPLANE( NORMAL( ARRAY(0.0 1.0 0.0) ) ROOTPOINT( ARRAY(0.0 0.0 0.0) ) VISIBLE( BOOL(1) ) )
  )
  COORDINATESYSTEMS
  VARIABLES
  FACESTYLES( FACESTYLE( NAME("Default") PARENT("") COLOURCALLS(#E) ) )
  COLOURCALLS(#E)
  SETTING24753(1)
  SECTIONVIEW( BOOL(0) )
  FEATURELIBRARY( BOOL(0) )
  OPERATION5032(0)
  OPERATION1(0)
  PROFILESETS
  SKETCHES
  OCCURRENCES(
    OCCURRENCE( FILE("flange.par") MATRIX( ARRAY(1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 5.0 0.0 0.0 1.0) )
      INCLUDEINBOM( BOOL(1) ) SETTING54( BOOL(1) ) ADJUSTABLE( BOOL(0) ) )
    OCCURRENCE( FILE("sub.asm") MATRIX( ARRAY(1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 5.0 1.0 1.0) )
      INCLUDEINBOM( BOOL(1) ) SETTING54( BOOL(1) ) ADJUSTABLE( BOOL(0) ) )
  )
  REFERENCES(
    REFERENCE( OCCURRENCE("occurrences.1") OBJECT("occurrences.1/coordinateSystems.1.planeXY") )
    REFERENCE( OCCURRENCE("occurrences.1") OBJECT("occurrences.1/coordinateSystems.1.planeZX") )
    REFERENCE( OCCURRENCE("occurrences.1") OBJECT("occurrences.1/coordinateSystems.1.axisZ") )
    REFERENCE( OCCURRENCE("occurrences.2")
      OBJECT("occurrences.2/[occurrences.1|occurrences.1/coordinateSystems.1.planeXY]") )
    REFERENCE( OCCURRENCE("occurrences.2")
      OBJECT("occurrences.2/[occurrences.1|occurrences.1/coordinateSystems.1.planeZX]") )
    REFERENCE( OCCURRENCE("occurrences.2")
      OBJECT("occurrences.2/[occurrences.1|occurrences.1/coordinateSystems.1.axisZ]") )
  )
  RELATIONSHIPS(
    RELATIONSHIP( KIND("planar") ELEMENTS("references.1 references.4") FLAGS( ARRAY( BOOL(1) ) )
      POINTS( ARRAY(0.0 0.0 10.0 0.0 0.0 0.0) ) VALUE(0.25) )
    RELATIONSHIP( KIND("axial") ELEMENTS("references.3 references.6") FLAGS( ARRAY( BOOL(0) ) ) POINTS(#E) VALUE(#E) )
    RELATIONSHIP( KIND("angular") ELEMENTS("references.2 references.5 references.3 references.6")
      FLAGS( ARRAY( BOOL(0) BOOL(0) BOOL(1) BOOL(1) BOOL(1) ) ) POINTS(#E) VALUE(-0.5) )
    RELATIONSHIP( KIND("ground") ELEMENTS("occurrences.1") FLAGS(#E) POINTS(#E) VALUE(#E) )
  )
  OPERATION24613(0)
  OPERATION24614(0)
)
