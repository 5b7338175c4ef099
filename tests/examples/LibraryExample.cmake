# Builds and runs examples/library as an outside project would: against the installed package
# (MODE installed: cmake --install into a fresh prefix, then find_package and pkg-config) or with
# Vendil's sources beneath it (MODE subdirectory, which must configure without the programs' needs).
# Expects SOURCE_DIR, BINARY_DIR, WORK_DIR, MODE, CXX, and optionally LAUNCHER and FLAGS.

function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGV}\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

# The program must solve the puzzle it was configured for and say so.
function(expect_solution program)
  run(${CMAKE_COMMAND} -E chdir ${SOURCE_DIR}/examples/library ${program})
  string(REPEAT " [0-7]" 8 rows)
  if(NOT output MATCHES "^rows:${rows}\nattacking pairs: 0\n$")
    message(FATAL_ERROR "unexpected output of ${program}:\n${output}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(example_build ${WORK_DIR}/build)
set(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/library -B ${example_build} -G Ninja
  -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER} "-DCMAKE_CXX_FLAGS=${FLAGS}")

if(MODE STREQUAL "installed")
  set(prefix ${WORK_DIR}/prefix)
  run(${CMAKE_COMMAND} --install ${BINARY_DIR} --prefix ${prefix})
  run(${configure} -DCMAKE_PREFIX_PATH=${prefix})
  run(${CMAKE_COMMAND} --build ${example_build})
  expect_solution(${example_build}/queens)

  # The same program built with nothing but the compiler and pkg-config.
  file(GLOB pc_files ${prefix}/*/pkgconfig/vendil.pc ${prefix}/*/*/pkgconfig/vendil.pc)
  get_filename_component(pc_dir "${pc_files}" DIRECTORY)
  set(ENV{PKG_CONFIG_PATH} ${pc_dir})
  run(pkg-config --cflags --libs vendil)
  separate_arguments(pc_flags UNIX_COMMAND "${output}")
  file(GLOB sources ${SOURCE_DIR}/examples/library/*.cpp)
  separate_arguments(extra UNIX_COMMAND "${FLAGS}")
  run(${CXX} ${extra} ${sources} ${pc_flags} -o ${WORK_DIR}/queens-pkg-config)
  expect_solution(${WORK_DIR}/queens-pkg-config)
elseif(MODE STREQUAL "subdirectory")
  run(${configure} -DVENDIL_SOURCE_DIR=${SOURCE_DIR} -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
  if(NOT output MATCHES "Building on Vendil 0\\.1\n")
    message(FATAL_ERROR "beneath another project Vendil_VERSION was not set:\n${output}")
  endif()
  file(STRINGS ${example_build}/CMakeCache.txt found REGEX "^(GTest|CLI11|benchmark|pugixml|wxWidgets)")
  if(found)
    message(FATAL_ERROR "beneath another project Vendil looked for the programs' dependencies:\n${found}")
  endif()
  run(${CMAKE_COMMAND} --build ${example_build})
  expect_solution(${example_build}/queens)
  # The outside project sees Vendil's headers alone: no folder above vendil/ is on its include path.
  file(READ ${example_build}/compile_commands.json commands)
  string(FIND "${commands}" "-I${SOURCE_DIR} " leaked)
  if(NOT leaked EQUAL -1)
    message(FATAL_ERROR "beneath another project Vendil put ${SOURCE_DIR} on the include path")
  endif()
  # Nothing of Vendil's is installed unless the outside project asks for it.
  run(${CMAKE_COMMAND} --install ${example_build} --prefix ${WORK_DIR}/prefix)
  file(GLOB_RECURSE installed ${WORK_DIR}/prefix/*)
  if(installed)
    message(FATAL_ERROR "beneath another project Vendil installed:\n${installed}")
  endif()
else()
  message(FATAL_ERROR "unknown MODE ${MODE}")
endif()
