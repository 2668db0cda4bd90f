quilvern_fuzz(pad_fields_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pad_fields_fuzz.cpp LIBS quilvern_pad)
quilvern_fuzz(version_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/version_fuzz.cpp LIBS quilvern_version)
