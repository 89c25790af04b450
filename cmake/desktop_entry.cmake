# Run by `cmake --install` (install.cmake passes the PLUMVANE_* variables): writes the menu entry
# with the program's full installed path, so that it starts whatever PATH the launcher has
# (/usr/games is not on every one), then installs it as install(FILES) would, into the manifest.
foreach(name BINDIR DATADIR)
  if(IS_ABSOLUTE "${PLUMVANE_${name}}")
    set(${name} "${PLUMVANE_${name}}")
  else()
    set(${name} "${CMAKE_INSTALL_PREFIX}/${PLUMVANE_${name}}")
  endif()
endforeach()
set(program "${BINDIR}/plumvane")

string(ASCII 10 newline)
string(ASCII 13 return)
if(program MATCHES "[${newline}${return}]")
  message(FATAL_ERROR "The install path \"${program}\" holds a line break, which a menu entry "
                      "cannot name; install under another prefix.")
endif()

# The Exec key's rules: a path holding a space or a character the launcher reads specially is
# double-quoted, with " ` $ and \ escaped inside the quotes; the file's own string escaping then
# doubles every backslash, and a literal % is written %%.
set(exec "${program}")
set(quote FALSE)
foreach(code 32 9 34 39 92 62 60 126 124 38 59 36 42 63 35 40 41 96)
  string(ASCII ${code} reserved)
  string(FIND "${program}" "${reserved}" at)
  if(at GREATER -1)
    set(quote TRUE)
  endif()
endforeach()
if(quote)
  string(REPLACE "\\" "\\\\" exec "${exec}")
  foreach(special "\"" "`" "$")
    string(REPLACE "${special}" "\\${special}" exec "${exec}")
  endforeach()
  set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
set(PLUMVANE_DESKTOP_EXEC "${exec}")

# A copy made afresh: a root install may have left one this user cannot overwrite.
set(entry "${PLUMVANE_SCRATCH}/${PLUMVANE_APP_ID}.desktop")
file(REMOVE "${entry}")
configure_file("${PLUMVANE_DESKTOP_IN}" "${entry}" @ONLY)
file(INSTALL DESTINATION "${DATADIR}/applications" TYPE FILE FILES "${entry}")
