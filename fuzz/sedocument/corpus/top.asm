; The part flange.par and the sub-assembly sub.asm, placed tilted by its matrix 23, with the
; builder's settings: the flange out of the bill of materials and adjustable, the sub-assembly's 54
; off and adjustable, the operations called once and the planes hidden.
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
    REFPLANE( NORMAL( ARRAY(0.0 0.0 1.0) ) ROOTPOINT( ARRAY(0.0 0.0 0.0) ) VISIBLE( BOOL(0) ) )
    REFPLANE( NORMAL( ARRAY(1.0 0.0 0.0) ) ROOTPOINT( ARRAY(0.0 0.0 0.0) ) VISIBLE( BOOL(0) ) )
    REFPLANE( NORMAL( ARRAY(0.0 1.0 0.0) ) ROOTPOINT( ARRAY(0.0 0.0 0.0) ) VISIBLE( BOOL(0) ) )
  )
  COORDINATESYSTEMS
  VARIABLES
  FACESTYLES( FACESTYLE( NAME("Default") PARENT("") COLOURCALLS(#E) ) )
  COLOURCALLS(#E)
  SETTING24753(1)
  SECTIONVIEW( BOOL(0) )
  FEATURELIBRARY( BOOL(0) )
  OPERATION5032(0)
  OPERATION1(1)
  PROFILESETS
  SKETCHES
  OCCURRENCES(
    OCCURRENCE( FILE("flange.par") MATRIX( ARRAY(1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 5.0 0.0 0.0 1.0) )
      INCLUDEINBOM( BOOL(0) ) SETTING54( BOOL(1) ) ADJUSTABLE( BOOL(1) ) )
    OCCURRENCE( FILE("sub.asm") MATRIX( ARRAY(1.0 0.0 0.0 0.0 0.0 0.6 0.8 0.0 0.0 -0.8 0.6 0.0 1.0 2.0 3.0 1.0) )
      INCLUDEINBOM( BOOL(1) ) SETTING54( BOOL(0) ) ADJUSTABLE( BOOL(1) ) )
  )
  REFERENCES
  RELATIONSHIPS
  OPERATION24613(1)
  OPERATION24614(1)
)
