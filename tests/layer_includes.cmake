# Fails when a source of a lower layer includes a header of a higher one. The layers, lowest
# first: ingest, decode, export, session; the front ends cli and ui above them, app above ui.
# A layer's tests (tests/<layer>/) are held to the same order, as their executable links only
# that layer's library and those below.
# Run as: cmake -DSOURCE_DIR=<project> -P layer_includes.cmake
set(rank_ingest 0)
set(rank_decode 1)
set(rank_export 2)
set(rank_session 3)
set(rank_cli 4)
set(rank_ui 4)
set(rank_python 4)
set(rank_app 5)
set(layers ingest decode export session cli ui python app)

set(violations "")
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/src/${layer}/*.h ${SOURCE_DIR}/src/${layer}/*.cpp
       ${SOURCE_DIR}/tests/${layer}/*.h ${SOURCE_DIR}/tests/${layer}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([a-z_]+)/.*" "\\1" target "${line}")
      if(NOT DEFINED rank_${target})
        continue()
      endif()
      # Same-rank front ends stay apart: the command-line tool never sees the window.
      if(rank_${target} GREATER rank_${layer} OR
         (NOT target STREQUAL layer AND rank_${target} EQUAL rank_${layer}))
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
        list(APPEND violations "${shown}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes against the layer order:\n  ${text}")
endif()
