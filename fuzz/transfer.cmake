quilvern_fuzz(address_mapping_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/address_mapping_fuzz.cpp LIBS quilvern_transfer CURL::libcurl)
