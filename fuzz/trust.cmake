quilvern_fuzz(signature_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/signature_fuzz.cpp LIBS quilvern_trust PkgConfig::SODIUM)
