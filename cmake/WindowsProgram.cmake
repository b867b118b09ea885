# What a Windows user sees of a program in Explorer: its icon and its version
# (the project's), in a resource linked into the .exe.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE palette_flags_copyright REGEX "^Copyright \\(c\\) ")
string(REGEX REPLACE "^Copyright \\(c\\) " "" palette_flags_copyright "${palette_flags_copyright}")
string(REGEX REPLACE "^[0-9]+ " "" palette_flags_copyright_holder "${palette_flags_copyright}")

function(palette_flags_windows_program target description)
  set(RC_NAME ${target})
  set(RC_FILE_NAME ${target}.exe)
  set(RC_DESCRIPTION "${description}")
  set(RC_ICON ${PROJECT_SOURCE_DIR}/desktop/org.paletteflags.PaletteFlags.ico)
  set(RC_COPYRIGHT "${palette_flags_copyright}")
  set(RC_COPYRIGHT_HOLDER "${palette_flags_copyright_holder}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows-program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${RC_ICON})
endfunction()
