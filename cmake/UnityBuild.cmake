# A target's files compiled a few to a unit (CMake's unity build): most of a small file's cost is
# the headers it includes, parsed once per unit instead of once per file. GCC takes the files a
# unit includes for headers and then warns of a class that uses a type of its file's anonymous
# namespace, which within one file is no fault, so that warning is left out for such a target.
function(tandra_compile_in_units target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
