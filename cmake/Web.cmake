# The web build (emscripten): the same engine and game compiled to WebAssembly. The C
# libraries come from scripts/web-deps (Debian's sources built for wasm) under
# ZIMVORA_WEB_DEPS; they are exposed under the same target names as the native build's
# pkg-config targets, so the engine's link line is the same. SDL2, SDL2_ttf, EGL,
# PulseAudio and libcurl have no web build: the web platform files stand in for them
# (engine/platform/web, engine/audio/web, engine/net/web).
find_package(Threads REQUIRED)
set(ZIMVORA_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "Prefix of the web builds of the C libraries (scripts/web-deps)")
# The built-in resources and packaged songs are made by the native build's content tools.
set(ZIMVORA_WEB_CONTENT "${PROJECT_SOURCE_DIR}/build/dev" CACHE PATH
    "Native build folder whose assets/ and streaming/ the web build packages")
set(ZIMVORA_WEB_FONT "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc" CACHE FILEPATH
    "The built-in font, fetched by the page when a text first needs it, kept at the same path")
set(ZIMVORA_WEB_BOLD_FONT "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc" CACHE FILEPATH
    "The built-in bold font (the titles' face, Font/PangMenZhengDaoBiao), fetched the same way")
set(ZIMVORA_WEB_FALLBACK_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH
    "The font texts are drawn with until the built-in one has come, preloaded at the same path")
option(ZIMVORA_WEB_PRELOAD_ALL
  "Preload every packaged song and the built-in font with the page instead of fetching them when first needed" OFF)
set(ZIMVORA_WEB_PRELOADED_SONGS "1004" CACHE STRING
    "Packaged songs preloaded with the page (a new player's first song: the first run starts at once); the others are fetched when readied")
# The window's font fetcher asks the page's server for this one file.
add_compile_definitions(ZIMVORA_WEB_FETCHED_FONT="${ZIMVORA_WEB_FONT}"
                        ZIMVORA_WEB_FETCHED_BOLD_FONT="${ZIMVORA_WEB_BOLD_FONT}")

if(NOT EXISTS "${ZIMVORA_WEB_DEPS}/lib/libaubio.a" OR NOT EXISTS "${ZIMVORA_WEB_DEPS}/lib/libsqlite3.a")
  message(FATAL_ERROR "web libraries missing under ${ZIMVORA_WEB_DEPS}: run scripts/web-deps first")
endif()

# nlohmann-json, CLI11 and stb are header-only: Debian's headers are used as they are.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${ZIMVORA_WEB_DEPS}/include-host)

function(zimvora_web_lib name)
  add_library(PkgConfig::${name} INTERFACE IMPORTED)
  target_include_directories(PkgConfig::${name} SYSTEM INTERFACE ${ZIMVORA_WEB_DEPS}/include ${ARGN})
endfunction()

zimvora_web_lib(MPG123)
target_link_libraries(PkgConfig::MPG123 INTERFACE ${ZIMVORA_WEB_DEPS}/lib/libmpg123.a)
zimvora_web_lib(SAMPLERATE)
target_link_libraries(PkgConfig::SAMPLERATE INTERFACE ${ZIMVORA_WEB_DEPS}/lib/libsamplerate.a)
zimvora_web_lib(KISSFFT ${ZIMVORA_WEB_DEPS}/include/kissfft)
target_compile_definitions(PkgConfig::KISSFFT INTERFACE kiss_fft_scalar=float)
target_link_libraries(PkgConfig::KISSFFT INTERFACE ${ZIMVORA_WEB_DEPS}/lib/libkissfft-float.a)
zimvora_web_lib(AUBIO)
target_link_libraries(PkgConfig::AUBIO INTERFACE ${ZIMVORA_WEB_DEPS}/lib/libaubio.a)
zimvora_web_lib(SQLITE)
target_link_libraries(PkgConfig::SQLITE INTERFACE ${ZIMVORA_WEB_DEPS}/lib/libsqlite3.a)
zimvora_web_lib(FREETYPE ${ZIMVORA_WEB_DEPS}/include/freetype2)
target_link_libraries(PkgConfig::FREETYPE INTERFACE ${ZIMVORA_WEB_DEPS}/lib/libfreetype.a)
zimvora_web_lib(HARFBUZZ ${ZIMVORA_WEB_DEPS}/include/harfbuzz)
target_link_libraries(PkgConfig::HARFBUZZ INTERFACE ${ZIMVORA_WEB_DEPS}/lib/libharfbuzz.a)
zimvora_web_lib(ZLIB)
target_link_libraries(PkgConfig::ZLIB INTERFACE ${ZIMVORA_WEB_DEPS}/lib/libz.a)
zimvora_web_lib(STB ${ZIMVORA_WEB_DEPS}/include-host/stb)
target_link_libraries(PkgConfig::STB INTERFACE ${ZIMVORA_WEB_DEPS}/lib/libstb.a)
# Provided by the browser through emscripten's own libraries.
foreach(lib SDL2 GLES EGL PULSE CURL)
  zimvora_web_lib(${lib})
endforeach()

# Every object shares one memory between the main thread and the worker threads.
add_compile_options(-pthread -fexceptions)
add_link_options(-pthread -fexceptions)

# The executable becomes a page: zimvora.html, .js, .wasm, .data (the built-in resources, the
# fallback font and the first song, loaded before the game starts) and the worker script of the threads;
# beside them streaming/ (the packaged songs) and fonts/ (the built-in regular and bold fonts), which the game
# fetches when it first needs them.
function(zimvora_web_package target)
  set(web ${PROJECT_SOURCE_DIR}/engine/platform/web)
  set_target_properties(${target} PROPERTIES SUFFIX ".html")
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web,worker -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sPTHREAD_POOL_SIZE=8 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=268435456 -sMAXIMUM_MEMORY=2147483648
    # The frame loop gives the browser its turn after each frame (FrameLoop.cpp) by
    # suspending the call chain main -> RunGame -> FrameLoop::Run; only those are
    # instrumented (asyncify-only.txt). Calls made under exception handling go through
    # invoke_* in JS.
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sASYNCIFY_IMPORTS=WaitForBrowser,invoke_*
    -sASYNCIFY_ONLY=@${web}/asyncify-only.txt
    -sFETCH=1 -lidbfs.js -sEXIT_RUNTIME=1 -sMINIFY_HTML=0 -sEXPORTED_RUNTIME_METHODS=FS
    "SHELL:--pre-js ${web}/pre.js" "SHELL:--js-library ${web}/library.js" "SHELL:--shell-file ${web}/shell.html"
    "SHELL:--preload-file ${ZIMVORA_WEB_CONTENT}/assets@/assets"
    "SHELL:--preload-file ${ZIMVORA_WEB_FALLBACK_FONT}@${ZIMVORA_WEB_FALLBACK_FONT}")
  if(ZIMVORA_WEB_PRELOAD_ALL)
    target_link_options(${target} PRIVATE "SHELL:--preload-file ${ZIMVORA_WEB_CONTENT}/streaming@/streaming"
      "SHELL:--preload-file ${ZIMVORA_WEB_FONT}@${ZIMVORA_WEB_FONT}"
      "SHELL:--preload-file ${ZIMVORA_WEB_BOLD_FONT}@${ZIMVORA_WEB_BOLD_FONT}")
  else()
    foreach(song ${ZIMVORA_WEB_PRELOADED_SONGS})
      target_link_options(${target} PRIVATE
        "SHELL:--preload-file ${ZIMVORA_WEB_CONTENT}/streaming/mp3/${song}.mp3@/streaming/mp3/${song}.mp3")
    endforeach()
  endif()
  get_filename_component(font_name ${ZIMVORA_WEB_FONT} NAME)
  get_filename_component(bold_font_name ${ZIMVORA_WEB_BOLD_FONT} NAME)
  set(bin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  add_custom_target(${target}_fetched_files
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${bin}/streaming
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${ZIMVORA_WEB_CONTENT}/streaming ${bin}/streaming
    COMMAND ${CMAKE_COMMAND} -E make_directory ${bin}/fonts
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ZIMVORA_WEB_FONT} ${bin}/fonts/${font_name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ZIMVORA_WEB_BOLD_FONT} ${bin}/fonts/${bold_font_name}
    COMMENT "Placing the packaged songs and the fonts beside the page")
  add_dependencies(${target} ${target}_fetched_files)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${web}/pre.js ${web}/library.js ${web}/shell.html
    ${web}/asyncify-only.txt)
endfunction()
