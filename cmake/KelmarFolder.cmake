# kelmar_folder(): every NAME.cpp of the calling folder goes into the library, except
# NAME_main.cpp, which becomes a program installed in bin/: build/bin/NAME, or the name that
# KELMAR_PROGRAM_NAME_<NAME> gives (installed programs carry the project's name where a bare
# NAME would be too common a word for /usr/bin).
function(kelmar_folder)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(_src ${_sources})
    get_filename_component(_name ${_src} NAME_WE)
    if(_name MATCHES "^(.*)_main$")
      set(_prog ${CMAKE_MATCH_1})
      if(DEFINED KELMAR_PROGRAM_NAME_${_prog})
        set(_prog ${KELMAR_PROGRAM_NAME_${_prog}})
      endif()
      add_executable(${_prog} ${_src})
      target_link_libraries(${_prog} PRIVATE kelmar)
      install(TARGETS ${_prog} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    else()
      target_sources(kelmar PRIVATE ${_src})
    endif()
  endforeach()
endfunction()
