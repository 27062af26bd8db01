# The fuzz targets' checks and what they share: built into the libFuzzer
# targets (fuzz/CMakeLists.txt) and, as a library, into the test suite,
# which replays every saved input through them. The reference models the
# checks compare with are kept apart: the fuzz builds compile them without
# coverage.
set(FUZZ_CHECK_SOURCES)
foreach(src fixture.cpp team_file_target.cpp team_fields_target.cpp locator_target.cpp
            keydecode_target.cpp lineinput_target.cpp dialogs_target.cpp import_target.cpp)
  list(APPEND FUZZ_CHECK_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${src})
endforeach()
# The workbook's check, or the one of a build without workbooks.
if(OVS_WORKBOOKS)
  list(APPEND FUZZ_CHECK_SOURCES ${CMAKE_CURRENT_LIST_DIR}/workbook_target.cpp)
else()
  list(APPEND FUZZ_CHECK_SOURCES ${CMAKE_CURRENT_LIST_DIR}/workbook_target_none.cpp)
endif()
set(FUZZ_REFERENCE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/reference.cpp)
