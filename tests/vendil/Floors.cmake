# Fails when a file of the library includes a header from a floor above its own. The floors, from the
# ground up: xml, framework, genotypes, population, variation, algorithms, engine. The one arrow up is
# the context handing its run to the engine (ALLOWED below). Reads the sources only; writes nothing.
# Expects SOURCE_DIR (the folder that holds vendil/).

set(FLOORS xml framework genotypes population variation algorithms engine)
set(ALLOWED "framework/State.cpp -> engine/Engine.h")

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/vendil ${SOURCE_DIR}/vendil/*.h ${SOURCE_DIR}/vendil/*.cpp)
set(faults "")
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" floor ${file})
  list(FIND FLOORS ${floor} level)
  if(level LESS 0)
    string(APPEND faults "\n  ${file}: vendil/${floor} is no floor of the library")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/vendil/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]vendil/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^<\"]*[<\"]vendil/([^>\"]+)[>\"].*$" "\\1" header "${line}")
    string(REGEX MATCH "^[^/]+" target ${header})
    list(FIND FLOORS ${target} targetLevel)
    if(targetLevel GREATER level AND NOT "${file} -> ${header}" STREQUAL ALLOWED)
      string(APPEND faults "\n  ${file} includes vendil/${header}, a floor above vendil/${floor}")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "includes that run up a floor (the one allowed: ${ALLOWED}):${faults}")
endif()
