; The assembly template of the installation: metric lengths, the two property sets and the base planes.
SEDOCUMENT(
  TYPE(3)
  STATUS(0)
  LINESTYLES("Normal|Thin|Hidden")
  FOREIGNFILE(#E)
  FOREIGNSIZE(#E)
  UNITS(
    UNIT( TYPE(1) VALUE(17) )
  )
  PROPERTYSETS(
    PROPERTYSET( NAME("SummaryInformation") PROPERTIES )
    PROPERTYSET(
      NAME("Custom")
      PROPERTIES(
        PROPERTY( NAME("Template") VALUE("iso assembly") )
      )
    )
  )
  REFPLANES(
    REFPLANE( NORMAL( ARRAY(0.0 0.0 1.0) ) ROOTPOINT( ARRAY(0.0 0.0 0.0) ) VISIBLE( BOOL(1) ) )
    REFPLANE( NORMAL( ARRAY(1.0 0.0 0.0) ) ROOTPOINT( ARRAY(0.0 0.0 0.0) ) VISIBLE( BOOL(1) ) )
    REFPLANE( NORMAL( ARRAY(0.0 1.0 0.0) ) ROOTPOINT( ARRAY(0.0 0.0 0.0) ) VISIBLE( BOOL(1) ) )
  )
  COORDINATESYSTEMS
  VARIABLES
  FACESTYLES(
    FACESTYLE( NAME("Default") PARENT("") COLOURCALLS(#E) )
  )
  COLOURCALLS(#E)
  SETTING24753(1)
  SECTIONVIEW( BOOL(0) )
  FEATURELIBRARY( BOOL(0) )
  OPERATION5032(0)
  OPERATION1(0)
)
