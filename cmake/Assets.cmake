# Built-in resources: the hand-authored files under assets/ are mirrored into the build
# folder's assets/; generators (beat maps, atlases, sounds, songs) add their outputs there
# and hook their targets onto zimvora_assets with add_dependencies.
set(ZIMVORA_ASSETS_DIR ${CMAKE_BINARY_DIR}/assets)
set(ZIMVORA_STREAMING_DIR ${CMAKE_BINARY_DIR}/streaming)
set(ZIMVORA_CONTENT_DIR ${CMAKE_BINARY_DIR}/content)
file(MAKE_DIRECTORY ${ZIMVORA_ASSETS_DIR} ${ZIMVORA_STREAMING_DIR} ${ZIMVORA_CONTENT_DIR}/zimvora)

add_custom_target(zimvora_assets_copy
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/assets ${ZIMVORA_ASSETS_DIR}
  COMMENT "Mirroring assets/ into the build folder")
add_custom_target(zimvora_assets ALL DEPENDS zimvora_assets_copy)
