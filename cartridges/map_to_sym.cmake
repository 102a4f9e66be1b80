# Turns the wide map of SDCC's linker (sdldgb -m -w) into a label file of "BB:AAAA Label" lines,
# the form debuggers read beside a cartridge. Run as: cmake -DMAP=in.map -DSYM=out.sym -P this.
#
# The globals of the absolute area ".  .ABS." are constants (sizes, counts), not places, and the
# linker's own s__AREA and l__AREA names are area starts and lengths, so neither is written.
# Values above 0xFFFF carry the bank in their upper bits, as the linker writes banked code;
# otherwise the switchable area 0x4000-0x7FFF is bank 1.

file(STRINGS "${MAP}" lines)
set(in_constants FALSE)
set(labels "")
foreach(line IN LISTS lines)
  if(line MATCHES "^(.*[^ ]) +[0-9A-F]+ +[0-9A-F]+ = +[0-9]+\\. +bytes")
    if(CMAKE_MATCH_1 STREQUAL ".  .ABS.")
      set(in_constants TRUE)
    else()
      set(in_constants FALSE)
    endif()
  elseif(NOT in_constants AND line MATCHES "^ +([0-9A-F]+)  +([A-Za-z_.$][A-Za-z0-9_.$]*)")
    set(value "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    if(name MATCHES "^[sl]__" OR name STREQUAL ".__.ABS.")
      continue()
    endif()
    string(LENGTH "${value}" digits)
    math(EXPR upper_digits "${digits} - 4")
    string(SUBSTRING "${value}" ${upper_digits} 4 address)
    string(SUBSTRING "${value}" 0 ${upper_digits} upper)
    math(EXPR bank "0x0${upper}")
    math(EXPR place "0x${address}")
    if(bank EQUAL 0 AND place GREATER_EQUAL 16384 AND place LESS 32768)
      set(bank 1)
    endif()
    if(bank LESS 16)
      set(bank "0${bank}")
    endif()
    string(TOLOWER "${bank}:${address}" place_text)
    string(APPEND labels "${place_text} ${name}\n")
  endif()
endforeach()

file(WRITE "${SYM}" "; Labels of the cartridge, from the linker's map\n${labels}")
