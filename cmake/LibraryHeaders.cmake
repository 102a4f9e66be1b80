# Each library's headers are reached as "FOLDER/name.h" through an include root of its own in the
# build tree, which holds only a link to that folder. A library then sees its own headers and
# those of the libraries it links, and nothing else of the source tree: core cannot include
# debug/, video/ or shell/ headers.
function(tandra_library_headers target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
