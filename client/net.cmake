# Portable client libraries; included from client/CMakeLists.txt before its Windows-only part.
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/game)
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/scripts)
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/net)
