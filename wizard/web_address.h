#pragma once
#include <string_view>

// Addresses from a downloaded PAD file may only lead to a web or ftp page:
// anything else (a local program, another scheme) is not opened.
bool IsWebAddress(std::string_view address);
