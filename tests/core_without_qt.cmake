# Fails when a source file of the core or the command-line tool includes a Qt header.
file(GLOB_RECURSE sources ${SOURCE_DIR}/src/ingest/* ${SOURCE_DIR}/src/decode/*
     ${SOURCE_DIR}/src/export/* ${SOURCE_DIR}/src/session/* ${SOURCE_DIR}/src/cli/*
     ${SOURCE_DIR}/src/python/*)
foreach(source ${sources})
  file(STRINGS ${source} hits REGEX "#include <Q|#include \"Q|Q_OBJECT")
  if(hits)
    message(FATAL_ERROR "${source} uses Qt: ${hits}")
  endif()
endforeach()
