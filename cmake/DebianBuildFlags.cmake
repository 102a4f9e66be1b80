# Builds the programs with the hardening flags Debian builds its packages with, as dpkg-buildflags
# gives them (stack protector, fortified functions, read-only relocations bound at load), so that
# the Debian package passes lintian. The build type keeps choosing the optimisation, and CPack
# strips the programs, so dpkg-buildflags' -O2 and -g are left out. An instrumented build keeps
# its own flags.
option(TANDRA_DEBIAN_BUILD_FLAGS "Build with the hardening flags of dpkg-buildflags" ON)
if(NOT TANDRA_DEBIAN_BUILD_FLAGS OR TANDRA_SANITIZE OR TANDRA_FUZZ)
  return()
endif()
find_program(TANDRA_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT TANDRA_DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags not found (dpkg-dev): the programs are built without Debian's hardening flags")
  return()
endif()

function(tandra_debian_flags name out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            "DEB_${name}_MAINT_STRIP=-O2 -g" ${TANDRA_DPKG_BUILDFLAGS} --get ${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

tandra_debian_flags(CPPFLAGS cpp_flags)
tandra_debian_flags(CXXFLAGS cxx_flags)
tandra_debian_flags(LDFLAGS ld_flags)
separate_arguments(cpp_flags UNIX_COMMAND "${cpp_flags}")
separate_arguments(cxx_flags UNIX_COMMAND "${cxx_flags}")
separate_arguments(ld_flags UNIX_COMMAND "${ld_flags}")
add_compile_options(${cpp_flags} ${cxx_flags})
add_link_options(${ld_flags})
list(JOIN cpp_flags " " cpp_shown)
list(JOIN cxx_flags " " cxx_shown)
list(JOIN ld_flags " " ld_shown)
message(STATUS "Hardening flags of dpkg-buildflags: ${cpp_shown} ${cxx_shown}; linking: ${ld_shown}")
