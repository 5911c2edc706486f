# Tests of what is installed beside the programs, included from dist/CMakeLists.txt: versions,
# man pages against the programs' own --help, the bash completion against the program, and the
# desktop entry and metainfo through their validators.
set(here ${PROJECT_SOURCE_DIR}/tests/packaging)

set(programs $<TARGET_FILE:orvex-decode> $<TARGET_FILE:orvex-simulate>)
set(man_pages ${generated}/man/orvex-decode.1 ${generated}/man/orvex-simulate.1)
if(ORVEX_GUI)
  list(APPEND programs $<TARGET_FILE:orvex-decoder>)
  list(APPEND man_pages ${generated}/man/orvex-decoder.1)
endif()

add_test(NAME dist_versions_and_man_pages
         COMMAND bash ${here}/man_pages.sh ${PROJECT_VERSION} ${programs} -- ${man_pages})
add_test(NAME dist_bash_completion
         COMMAND bash ${here}/completion.sh ${PROJECT_SOURCE_DIR}/dist/completion/orvex-decode.bash
                 $<TARGET_FILE:orvex-decode>)
set_tests_properties(dist_versions_and_man_pages dist_bash_completion PROPERTIES
                     LABELS "cli;packaging")

if(ORVEX_GUI)
  find_program(ORVEX_DESKTOP_FILE_VALIDATE desktop-file-validate)
  find_program(ORVEX_APPSTREAMCLI appstreamcli)
  if(ORVEX_DESKTOP_FILE_VALIDATE)
    add_test(NAME dist_desktop_entry
             COMMAND ${ORVEX_DESKTOP_FILE_VALIDATE}
                     ${PROJECT_SOURCE_DIR}/dist/${ORVEX_APP_ID}.desktop)
    # desktop-file-validate exits 0 on hints too; any output is a finding.
    set_tests_properties(dist_desktop_entry PROPERTIES FAIL_REGULAR_EXPRESSION "."
                         LABELS "ui;packaging")
  endif()
  find_program(ORVEX_UPDATE_MIME_DATABASE update-mime-database)
  find_program(ORVEX_GIO gio)
  if(ORVEX_UPDATE_MIME_DATABASE AND ORVEX_GIO)
    add_test(NAME dist_mime_type
             COMMAND bash ${here}/mime_type.sh ${PROJECT_SOURCE_DIR}/dist/orvex-decoder-mime.xml
                     ${PROJECT_SOURCE_DIR}/samples/orvex1-sample.log)
  endif()
  if(ORVEX_APPSTREAMCLI)
    add_test(NAME dist_metainfo
             COMMAND ${ORVEX_APPSTREAMCLI} validate --no-net --pedantic --explain
                     ${generated}/${ORVEX_APP_ID}.metainfo.xml)
    set_tests_properties(dist_metainfo PROPERTIES LABELS "ui;packaging")
  endif()
endif()

if(ORVEX_PYTHON)
  add_test(NAME dist_python_install
           COMMAND bash ${here}/python_install.sh ${PROJECT_BINARY_DIR} ${Python3_EXECUTABLE}
                   ${ORVEX_PYTHON_INSTALL_DIR})
  set_tests_properties(dist_python_install PROPERTIES LABELS python)
endif()
