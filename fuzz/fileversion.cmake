quilvern_fuzz(file_version_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/file_version_fuzz.cpp LIBS quilvern_fileversion)
