# Installs the build into PREFIX and checks the command line's three files.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file bin/palette-flags-cli share/man/man1/palette-flags-cli.1.gz
             share/bash-completion/completions/palette-flags-cli)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
execute_process(COMMAND gzip -dc ${PREFIX}/share/man/man1/palette-flags-cli.1.gz OUTPUT_VARIABLE page)
file(READ ${SOURCE_DIR}/cli/palette-flags-cli.1 source)
if(NOT page STREQUAL source)
  message(FATAL_ERROR "the installed manual page is not cli/palette-flags-cli.1")
endif()
file(REMOVE_RECURSE ${PREFIX})
