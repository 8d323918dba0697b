# Helpers shared by every folder's CMakeLists.txt.

# mvx_library(<target> [DEPS <targets...>])
# One library made of the .cpp files of the calling folder (not its subfolders): static, or shared
# where MVX_SHARED_LIBS is on.
# Includes are written from the repository root: #include "platform/Stream.h".
function(mvx_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    # A folder that has no sources yet still gives its name to those who link it.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    return()
  endif()
  if(MVX_SHARED_LIBS)
    add_library(${target} SHARED ${sources} ${headers})
  else()
    add_library(${target} STATIC ${sources} ${headers})
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# mvx_test_suite(<target> [QT | WIDGETS] [LIBS <targets...>])
# One GoogleTest executable made of the .cpp files of the calling folder, registered with CTest.
# QT: the suite needs fonts or painting; its main starts a QGuiApplication on the offscreen
# platform. WIDGETS: the suite drives widgets (with QTest); its main starts a QApplication there.
function(mvx_test_suite target)
  cmake_parse_arguments(ARG "QT;WIDGETS" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${target} ${sources})
  if(ARG_WIDGETS)
    target_link_libraries(${target} PRIVATE mvx_test_main_widgets)
  elseif(ARG_QT)
    target_link_libraries(${target} PRIVATE mvx_test_main_qt)
  else()
    target_link_libraries(${target} PRIVATE mvx_test_main)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} mvx_test_support GTest::gtest GTest::gmock)
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MVX_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
               TIMEOUT 600)
endfunction()

# mvx_benchmark(<target> <source> [LIBS <targets...>])
function(mvx_benchmark target source)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${target} ${source})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
