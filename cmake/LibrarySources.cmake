# The source files of libraries as full paths, for a build of their code of another kind: a core
# whose bytes check or record each store, or the fuzzer's instrumented copy. A source's own
# compile options (the sanitized frame loop's -O0) go with it to the directory that asks.
function(tandra_library_sources out)
  set(all)
  foreach(library ${ARGN})
    get_target_property(sources ${library} SOURCES)
    get_target_property(folder ${library} SOURCE_DIR)
    foreach(source ${sources})
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder})
      get_source_file_property(options ${source} DIRECTORY ${folder} COMPILE_OPTIONS)
      if(options)
        set_source_files_properties(${source} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
          PROPERTIES COMPILE_OPTIONS "${options}")
      endif()
      list(APPEND all ${source})
    endforeach()
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()
