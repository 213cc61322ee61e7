# Writes OUTPUT, a C++ source whose function NAME returns the text of INPUT as it is.
file(READ "${INPUT}" text)
string(FIND "${text}" ")qortext\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw-string delimiter")
endif()
file(WRITE "${OUTPUT}.tmp" "// Made at build time from ${INPUT}.\n#include <string_view>\n\nstd::string_view ${NAME}() {\n  static constexpr std::string_view kText = R\"qortext(${text})qortext\";\n  return kText;\n}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
