# cmake -DINPUT=<file.rcc> -DOUTPUT=<file.cpp> -DSYMBOL=<name> -P QuilResourceTable.cmake
# Writes a C++ source that holds the bytes of a binary compiled resource collection (rcc --binary,
# format 1) and defines the table `const mzComResourceTableS SYMBOL` pointing at its tree, name and
# data tables, read from the collection's header ("qres", version, tree, data and name offsets,
# each a 32-bit big-endian number).
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
if(digits LESS 40 OR NOT hex MATCHES "^71726573")
  message(FATAL_ERROR "${INPUT} is no compiled resource collection")
endif()
string(SUBSTRING "${hex}" 8 8 version)
string(SUBSTRING "${hex}" 16 8 tree)
string(SUBSTRING "${hex}" 24 8 data)
string(SUBSTRING "${hex}" 32 8 names)
math(EXPR version "0x${version}")
if(NOT version EQUAL 1)
  message(FATAL_ERROR "${INPUT} has format ${version}, not 1")
endif()
math(EXPR tree "0x${tree}")
math(EXPR data "0x${data}")
math(EXPR names "0x${names}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n  " bytes "${bytes}")
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; do not edit.\n"
  "#include \"quilcore/mzIResourceRegistry.h\"\n\n"
  "namespace {\nconst unsigned char collection[] = {\n  ${bytes}\n};\n}  // namespace\n\n"
  "extern const mzComResourceTableS ${SYMBOL};\n"
  "const mzComResourceTableS ${SYMBOL} = {collection + ${tree}, collection + ${names}, collection + ${data}};\n")
