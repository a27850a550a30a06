# Warning flags shared by every target of the project.
add_library(zimvora_warnings INTERFACE)
target_compile_options(zimvora_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter
  -Wno-missing-field-initializers)
if(ZIMVORA_WERROR)
  target_compile_options(zimvora_warnings INTERFACE -Werror)
endif()
