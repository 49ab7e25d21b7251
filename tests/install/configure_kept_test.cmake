# kelmar_configure_kept: the build's KELMAR.INI is written when missing or still what the build
# last wrote, and kept as it is once a user has edited it. Run with cmake -DWORK=FOLDER -P.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/KelmarConfigure.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/build ${WORK}/share)
set(CMAKE_CURRENT_BINARY_DIR ${WORK}/build)
set(_template ${WORK}/KELMAR.INI.in)
set(_out ${WORK}/share/KELMAR.INI)

function(expect what)
  file(READ ${_out} _got)
  if(NOT _got STREQUAL what)
    message(FATAL_ERROR "expected [${what}], got [${_got}]")
  endif()
endfunction()

set(FOLDER /a)
file(WRITE ${_template} "DIR=@FOLDER@\n")
kelmar_configure_kept(${_template} ${_out})
expect("DIR=/a\n")                      # missing: written

set(FOLDER /b)
kelmar_configure_kept(${_template} ${_out})
expect("DIR=/b\n")                      # what the build wrote: rewritten

file(WRITE ${_out} "DIR=/mine\n")
set(FOLDER /c)
kelmar_configure_kept(${_template} ${_out})
expect("DIR=/mine\n")                   # edited: kept, even when the template's result changes
file(WRITE ${_template} "DIR=@FOLDER@\nNEW=1\n")
kelmar_configure_kept(${_template} ${_out})
expect("DIR=/mine\n")

file(REMOVE ${_out})
kelmar_configure_kept(${_template} ${_out})
expect("DIR=/c\nNEW=1\n")               # removed by the user: written again
file(REMOVE_RECURSE ${WORK})
