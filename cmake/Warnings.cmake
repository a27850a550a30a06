# Warning flags shared by every target of the project.
add_library(zimvora_warnings INTERFACE)
target_compile_options(zimvora_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter
  -Wno-missing-field-initializers)
# GCC 12 reports false -Wrestrict positives inside std::string concatenation at -O3.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(zimvora_warnings INTERFACE -Wno-restrict)
endif()
if(ZIMVORA_WERROR)
  target_compile_options(zimvora_warnings INTERFACE -Werror)
endif()
