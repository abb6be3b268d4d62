# fenrow_add_qt_test(<target> NAME <ctest name> SOURCES <files...>
#                    [LIBRARIES <libs...>] [TIMEOUT <seconds>] [ENVIRONMENT <VAR=value...>])
#
# A QtTest executable of the desktop windows. Every such test runs without a
# display (on Windows: on a private one), in English under C.UTF-8 whatever
# the machine's language, with a runtime folder and a configuration folder of
# its own and no session bus, so that neither the machine, the user's
# settings nor a desktop session changes what it sees. ENVIRONMENT adds to
# that.
function(fenrow_add_qt_test target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "NAME;TIMEOUT" "SOURCES;LIBRARIES;ENVIRONMENT")
  if(NOT ARG_NAME)
    message(FATAL_ERROR "fenrow_add_qt_test(${target}): NAME is required")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(CMAKE_CROSSCOMPILING)
    # Under Wine every window costs several times what it does offscreen.
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 4")
  endif()

  add_executable(${target} ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_link_libraries(${target} PRIVATE fenrow_test_support_qt Qt6::Test ${ARG_LIBRARIES})

  # Qt refuses a runtime folder that others may read.
  set(runtime ${CMAKE_CURRENT_BINARY_DIR}/${target}.runtime)
  file(MAKE_DIRECTORY ${runtime})
  file(CHMOD ${runtime} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(config ${CMAKE_CURRENT_BINARY_DIR}/${target}.config)
  file(MAKE_DIRECTORY ${config})

  # Windows: Qt is built without FreeType, which the offscreen platform
  # needs, so the tests use the real Windows platform, under Wine on a
  # private X server (scripts/test-windows.sh).
  if(WIN32)
    set(platform "QT_QPA_PLATFORM=windows")
  else()
    set(platform "QT_QPA_PLATFORM=offscreen")
  endif()
  set(environment
    "${platform}"
    "LANGUAGE=en"
    "LC_ALL=C.UTF-8"
    "LANG=C.UTF-8"
    "XDG_RUNTIME_DIR=${runtime}"
    "XDG_CONFIG_HOME=${config}"
    "DBUS_SESSION_BUS_ADDRESS=disabled:"
    ${ARG_ENVIRONMENT}
  )
  if(WIN32)
    # QtTest's plain text goes to the debugger on Windows when the program
    # has no console, as under ctest; TAP goes to stdout.
    add_test(NAME ${ARG_NAME} COMMAND ${target} -o -,tap)
  else()
    add_test(NAME ${ARG_NAME} COMMAND ${target})
  endif()
  set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${environment}")
  if(WIN32)
    # Windows has one foreground window per desktop, and these tests share
    # Wine's: one at a time, so that none takes another's focus. Start-up
    # claims instance slots, machine-wide named mutexes there.
    set_tests_properties(${ARG_NAME} PROPERTIES RESOURCE_LOCK "windows_desktop;instance_slots")
  endif()
endfunction()
