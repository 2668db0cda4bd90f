quilvern_fuzz(padcheck_report_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/padcheck_report_fuzz.cpp
              LIBS quilvern_padcheck nlohmann_json::nlohmann_json)
