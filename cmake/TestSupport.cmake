# What the tests and the benchmarks share to start the real program as a BBS would
# (tests/support/door_launch.*), and the one place that knows where the test clock
# library (libfaketime) lives. Test scripts get it as ZORBELIN_FAKETIME_LIBRARY.
find_file(ZORBELIN_FAKETIME_LIBRARY libfaketime.so.1
  PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/faketime /usr/lib/faketime /usr/lib64/faketime
        /usr/local/lib/faketime /usr/local/lib
  NO_DEFAULT_PATH
  DOC "libfaketime, preloaded by the tests that set the door's clock")
if(NOT ZORBELIN_FAKETIME_LIBRARY)
  message(STATUS "libfaketime not found: the tests that set the door's clock will fail (scripts/install-deps.sh --test)")
  set(ZORBELIN_FAKETIME_LIBRARY_PATH "")
else()
  set(ZORBELIN_FAKETIME_LIBRARY_PATH ${ZORBELIN_FAKETIME_LIBRARY})
endif()

# A cross build's programs run through its emulator (qemu-user), a list of words.
string(JOIN " " ZORBELIN_PROGRAM_EMULATOR ${CMAKE_CROSSCOMPILING_EMULATOR})
add_library(zorbelin_door_launch STATIC ${PROJECT_SOURCE_DIR}/tests/support/door_launch.cpp)
target_include_directories(zorbelin_door_launch PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(zorbelin_door_launch PRIVATE
  ZORBELIN_PROGRAM="$<TARGET_FILE:zorbelin>"
  ZORBELIN_PROGRAM_EMULATOR="${ZORBELIN_PROGRAM_EMULATOR}"
  ZORBELIN_FAKETIME_LIBRARY="${ZORBELIN_FAKETIME_LIBRARY_PATH}")
add_dependencies(zorbelin_door_launch zorbelin)
