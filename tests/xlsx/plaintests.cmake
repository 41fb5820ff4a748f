# The tests that need nothing but the writer, GoogleTest, zlib and minizip: also built alone under
# ThreadSanitizer (tests/xlsx/tsan).
set(QUILLBROOK_XLSX_PLAIN_TESTS
    ${CMAKE_CURRENT_LIST_DIR}/paralleldeflate_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/workbookwriter_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xmltext_test.cpp)
