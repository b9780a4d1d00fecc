; The assembly template of the installation: metric lengths and the two property sets.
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
)
