# lornet_add_library(NAME SOURCES file... [PUBLIC_LIBS target...] [PRIVATE_LIBS target...])
#
# A static library `lornet_NAME`, also called `Lornet::NAME`. Its headers in
# the folder's `include/` (when there is one) are public; the libraries named
# are linked as given.
function(lornet_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(lornet_${name} STATIC ${ARG_SOURCES})
  add_library(Lornet::${name} ALIAS lornet_${name})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(lornet_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  target_link_libraries(lornet_${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()
