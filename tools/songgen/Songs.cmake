# Generates every catalogue song with songgen: the MP3 (packaged songs into
# ${ZIMVORA_STREAMING_DIR}/mp3, downloadable ones into ${ZIMVORA_CONTENT_DIR}/zimvora) and its
# beat map into ${CMAKE_BINARY_DIR}/content-gen/beatmaps, where the beat-map compiler
# prefers it over the placeholder map.
#
# Inputs: the audio table (id, style, bpm, length_s, seed; optional difficulty) and the
# catalogue (id, level, isDownload). Each song is one build step that depends on songgen
# and on a small file holding that song's parameters, so a song is made again only when
# its parameters or the generator change. Ninja runs the songs in parallel.
set(ZIMVORA_SONGS_AUDIO_TABLE ${PROJECT_SOURCE_DIR}/content/songs_audio.csv CACHE FILEPATH
    "Audio parameters of the catalogue's songs")
set(ZIMVORA_SONG_LIST_TABLE ${PROJECT_SOURCE_DIR}/content/CSV/song_list.csv CACHE FILEPATH
    "The song catalogue (for each song's difficulty and whether it is downloaded)")
set(ZIMVORA_SOUNDFONT /usr/share/sounds/sf2/FluidR3_GM.sf2 CACHE FILEPATH "General MIDI soundfont for songgen")

# Reads a CSV table with a header into variables <prefix>_<column>_<row index>; sets
# <prefix>_COUNT and <prefix>_COLUMNS.
function(zimvora_read_table path prefix)
  file(STRINGS ${path} _lines ENCODING UTF-8)
  list(LENGTH _lines _n)
  set(_cols "")
  set(_row -1)
  foreach(_line IN LISTS _lines)
    # Texts of the catalogue may hold characters CMake lists treat specially.
    string(REPLACE ";" "_" _line "${_line}")
    string(REPLACE "[" "(" _line "${_line}")
    string(REPLACE "]" ")" _line "${_line}")
    string(STRIP "${_line}" _line)
    if(_line STREQUAL "")
      continue()
    endif()
    string(REPLACE "," ";" _cells "${_line}")
    if(_row EQUAL -1)
      foreach(_c IN LISTS _cells)
        string(STRIP "${_c}" _c)
        list(APPEND _cols ${_c})
      endforeach()
    else()
      set(_i 0)
      foreach(_c IN LISTS _cols)
        list(LENGTH _cells _cn)
        if(_i LESS _cn)
          list(GET _cells ${_i} _v)
          string(STRIP "${_v}" _v)
        else()
          set(_v "")
        endif()
        set(${prefix}_${_c}_${_row} "${_v}" PARENT_SCOPE)
        math(EXPR _i "${_i} + 1")
      endforeach()
    endif()
    math(EXPR _row "${_row} + 1")
  endforeach()
  if(_row LESS 0)
    set(_row 0)
  endif()
  set(${prefix}_COUNT ${_row} PARENT_SCOPE)
  set(${prefix}_COLUMNS "${_cols}" PARENT_SCOPE)
endfunction()

set(ZIMVORA_SONG_OUTPUTS "")
if(NOT EXISTS ${ZIMVORA_SONGS_AUDIO_TABLE})
  message(STATUS "songgen: no audio table at ${ZIMVORA_SONGS_AUDIO_TABLE}; no songs are generated")
else()
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZIMVORA_SONGS_AUDIO_TABLE})
  zimvora_read_table(${ZIMVORA_SONGS_AUDIO_TABLE} _audio)
  # Difficulty and download flag per id from the catalogue.
  if(EXISTS ${ZIMVORA_SONG_LIST_TABLE})
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZIMVORA_SONG_LIST_TABLE})
    zimvora_read_table(${ZIMVORA_SONG_LIST_TABLE} _cat)
    if(_cat_COUNT GREATER 0)
      math(EXPR _last "${_cat_COUNT} - 1")
      foreach(_r RANGE ${_last})
        set(_cid "${_cat_id_${_r}}")
        string(TOLOWER "${_cat_level_${_r}}" _lvl)
        set(_level_${_cid} "${_lvl}")
        set(_download_${_cid} "${_cat_isDownload_${_r}}")
      endforeach()
    endif()
  else()
    message(WARNING "songgen: no catalogue at ${ZIMVORA_SONG_LIST_TABLE}; every song is packaged, normal difficulty")
  endif()

  set(_params_dir ${CMAKE_BINARY_DIR}/content-gen/songparams)
  set(_maps_dir ${CMAKE_BINARY_DIR}/content-gen/beatmaps)
  file(MAKE_DIRECTORY ${_params_dir} ${_maps_dir} ${ZIMVORA_STREAMING_DIR}/mp3 ${ZIMVORA_CONTENT_DIR}/zimvora)
  if(_audio_COUNT GREATER 0)
    math(EXPR _last "${_audio_COUNT} - 1")
    foreach(_r RANGE ${_last})
      set(_id "${_audio_id_${_r}}")
      set(_style "${_audio_style_${_r}}")
      set(_bpm "${_audio_bpm_${_r}}")
      set(_len "${_audio_length_s_${_r}}")
      if(_len STREQUAL "")
        set(_len "${_audio_length_${_r}}")
      endif()
      set(_seed "${_audio_seed_${_r}}")
      if(NOT _id MATCHES "^[0-9]+$" OR NOT _bpm MATCHES "^[0-9]+(\\.[0-9]+)?$" OR NOT _len MATCHES "^[0-9]+(\\.[0-9]+)?$"
         OR NOT _seed MATCHES "^[0-9]+$" OR NOT _style MATCHES "^(edm|piano|pop|hot)$")
        message(FATAL_ERROR "songgen: ${ZIMVORA_SONGS_AUDIO_TABLE}: bad row ${_r} (id '${_id}', style '${_style}', bpm '${_bpm}', length '${_len}', seed '${_seed}')")
      endif()
      set(_diff "${_audio_difficulty_${_r}}")
      if(_diff STREQUAL "")
        set(_diff "${_level_${_id}}")
      endif()
      if(NOT _diff MATCHES "^(easy|normal|hard)$")
        set(_diff normal)
      endif()
      set(_dl "${_download_${_id}}")
      if(_dl STREQUAL "" OR _dl STREQUAL "0")
        set(_mp3 ${ZIMVORA_STREAMING_DIR}/mp3/${_id}.mp3)
      else()
        set(_mp3 ${ZIMVORA_CONTENT_DIR}/zimvora/${_id}.mp3)
      endif()
      set(_map ${_maps_dir}/${_id}.csv)
      get_filename_component(_mp3_dir ${_mp3} DIRECTORY)
      # Rewritten only when its content changes, so only this song's step reruns.
      file(CONFIGURE OUTPUT ${_params_dir}/${_id}.txt
           CONTENT "seed ${_seed} style ${_style} bpm ${_bpm} length ${_len} difficulty ${_diff} out ${_mp3}\n")
      add_custom_command(OUTPUT ${_mp3} ${_map}
        COMMAND songgen --seed ${_seed} --style ${_style} --bpm ${_bpm} --length ${_len} --difficulty ${_diff}
                --id ${_id} --out ${_mp3_dir} --map ${_map} --soundfont ${ZIMVORA_SOUNDFONT}
        DEPENDS songgen ${_params_dir}/${_id}.txt
        COMMENT "Generating song ${_id} (${_style}, ${_bpm} bpm, ${_len} s, ${_diff})"
        VERBATIM)
      list(APPEND ZIMVORA_SONG_OUTPUTS ${_mp3} ${_map})
    endforeach()
  endif()
endif()

add_custom_target(zimvora_songs DEPENDS ${ZIMVORA_SONG_OUTPUTS})
add_dependencies(zimvora_assets zimvora_songs)
# The beat-map compiler runs after the generators registered here.
set_property(GLOBAL APPEND PROPERTY ZIMVORA_BEATMAP_GENERATORS zimvora_songs)
