# kelmar_configure_kept(TEMPLATE OUTPUT): configure_file(TEMPLATE OUTPUT @ONLY), except that a
# file a user has edited since the build last wrote it is kept as it is. What the build wrote is
# remembered beside this folder's build files, so a later configure step can tell an edited file
# from one it wrote itself.
function(kelmar_configure_kept template output)
  get_filename_component(_name ${output} NAME)
  set(_made ${CMAKE_CURRENT_BINARY_DIR}/${_name}.made)
  set(_written ${CMAKE_CURRENT_BINARY_DIR}/${_name}.written)
  configure_file(${template} ${_made} @ONLY)
  # Edited: there, and neither what the build last wrote nor what it would write now.
  set(_edited FALSE)
  if(EXISTS ${output})
    file(SHA256 ${output} _now)
    file(SHA256 ${_made} _new)
    set(_last "")
    if(EXISTS ${_written})
      file(SHA256 ${_written} _last)
    endif()
    if(NOT _now STREQUAL _last AND NOT _now STREQUAL _new)
      set(_edited TRUE)
    endif()
  endif()
  if(_edited)
    message(STATUS "${output} was edited after the build wrote it: kept as it is")
    return()
  endif()
  file(COPY_FILE ${_made} ${output} ONLY_IF_DIFFERENT)
  file(COPY_FILE ${_made} ${_written} ONLY_IF_DIFFERENT)
endfunction()
