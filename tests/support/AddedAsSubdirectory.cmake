# Run with cmake -P: configures a small project that adds MVX with add_subdirectory and links a
# program against its libraries. Fails when that project cannot be generated, or when MVX builds
# its tests, benchmarks or fuzz programs there without being asked.
#   -DMVX=<source folder of MVX> -DWORK=<an empty work folder>
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/src")
file(WRITE "${WORK}/src/main.cpp" "int main() { return 0; }\n")
file(WRITE "${WORK}/src/CMakeLists.txt" "
cmake_minimum_required(VERSION 3.25)
project(UsesMvx LANGUAGES CXX)
add_subdirectory(\"${MVX}\" mvx)
add_executable(user main.cpp)
target_link_libraries(user PRIVATE mvx_engine_edit mvx_platform_controls mvx_formats_rtf mvx_pdf)
foreach(target IN ITEMS fuzz_rtf fuzz_native test_tools bench_native mvx_fuzz_replay)
  if(TARGET \${target})
    message(FATAL_ERROR \"\${target} is built although the project using MVX did not ask for it\")
  endif()
endforeach()
")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${WORK}/src" -B "${WORK}/build" -G Ninja
                RESULT_VARIABLE Result OUTPUT_VARIABLE Output ERROR_VARIABLE Errors)
if(NOT Result EQUAL 0)
  message(FATAL_ERROR "the project using MVX was not generated:\n${Output}\n${Errors}")
endif()
