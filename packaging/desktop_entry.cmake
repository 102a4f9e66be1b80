# Run by `cmake --install` and by CPack: writes the desktop entry with its "Play the demo
# cartridge" action naming the demo where this installation puts it, so that an entry installed
# under any prefix starts its own demo. Set before it runs: TANDRA_DESKTOP_SOURCE (the entry
# without the action), TANDRA_DESKTOP_OUTPUT, and TANDRA_DEMO_INSTALLED (the demo's path under the
# prefix, empty when the demo is not installed).
file(READ "${TANDRA_DESKTOP_SOURCE}" entry)
if(TANDRA_DEMO_INSTALLED)
  if(IS_ABSOLUTE "${TANDRA_DEMO_INSTALLED}")
    set(demo "${TANDRA_DEMO_INSTALLED}")
  else()
    set(demo "${CMAKE_INSTALL_PREFIX}/${TANDRA_DEMO_INSTALLED}")
  endif()
  # The path is one quoted argument of Exec: inside the quotes \ " ` $ take a backslash; the
  # value's own escapes then double every backslash, and % is written %%.
  string(REPLACE "\\" "\\\\" demo "${demo}")
  string(REPLACE "\"" "\\\"" demo "${demo}")
  string(REPLACE "`" "\\`" demo "${demo}")
  string(REPLACE "$" "\\$" demo "${demo}")
  string(REPLACE "\\" "\\\\" demo "${demo}")
  string(REPLACE "%" "%%" demo "${demo}")
  string(APPEND entry
    "Actions=PlayDemo;\n"
    "\n"
    "[Desktop Action PlayDemo]\n"
    "Name=Play the demo cartridge\n"
    "Exec=tandra \"${demo}\"\n")
endif()
file(WRITE "${TANDRA_DESKTOP_OUTPUT}" "${entry}")
