# fenrow_add_windows_resources(<target> RC <template> MANIFEST <template> [ICON <file>])
#
# Gives a Windows program its resource script: the version of the Linux
# build (FENROW_RC_VERSION_COMMAS "2,0,0,17" and FENROW_RC_VERSION_DOTS
# "2.0.0.17"), its manifest (FENROW_RC_MANIFEST) and, where given, its icon
# (FENROW_RC_ICON), filled into the two templates from the caller's folder.
function(fenrow_add_windows_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "RC;MANIFEST;ICON" "")
  enable_language(RC)
  set(versionParts "")
  foreach(part MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
      list(APPEND versionParts 0)
    else()
      list(APPEND versionParts ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  list(JOIN versionParts "," FENROW_RC_VERSION_COMMAS)
  list(JOIN versionParts "." FENROW_RC_VERSION_DOTS)
  set(FENROW_RC_ICON "${ARG_ICON}")
  set(FENROW_RC_MANIFEST "${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest")
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc")
  configure_file(${ARG_MANIFEST} "${FENROW_RC_MANIFEST}" @ONLY)
  configure_file(${ARG_RC} "${script}" @ONLY)
  target_sources(${target} PRIVATE "${script}")
  set_source_files_properties("${script}" PROPERTIES OBJECT_DEPENDS "${ARG_ICON};${FENROW_RC_MANIFEST}")
endfunction()
