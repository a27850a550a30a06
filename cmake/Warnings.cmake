# Warning flags shared by every target of the project.
add_library(zimvora_warnings INTERFACE)
target_compile_options(zimvora_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter
  -Wno-missing-field-initializers)
# Virtual functions that override say so (the compiler flags any that do not).
target_compile_options(zimvora_warnings INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Wsuggest-override>)
# GCC 12 reports false -Wrestrict, -Warray-bounds and -Wstringop-overflow positives inside
# inlined std::string code at -O3 (the CI build); they are not about our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(zimvora_warnings INTERFACE -Wno-restrict -Wno-array-bounds -Wno-stringop-overflow)
endif()
if(ZIMVORA_WERROR)
  target_compile_options(zimvora_warnings INTERFACE -Werror)
endif()
# GCC 12 at -O3 reports "literal" + std::string as overlapping memcpy (-Wrestrict), a
# known false positive of that compiler version.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(zimvora_warnings INTERFACE -Wno-restrict)
endif()
