#pragma once
// Test helpers: whole files as bytes, and little-endian fields in them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using ByteVector = std::vector<std::byte>;

ByteVector ReadBytes(const std::string& path);
ByteVector ReadFixture(const std::string& name);  // from the fixtures folder
std::string FixturePath(const std::string& name);
void WriteBytes(const std::string& path, const ByteVector& bytes);

std::uint32_t Get16(const ByteVector& bytes, std::size_t offset);
std::uint32_t Get32(const ByteVector& bytes, std::size_t offset);
void Put16(ByteVector& bytes, std::size_t offset, std::uint32_t value);
void Put32(ByteVector& bytes, std::size_t offset, std::uint32_t value);

// Where text first occurs in bytes; fails the test when it does not.
std::size_t Find(const ByteVector& bytes, std::string_view text);

#include "fileversion/file_version.h"

#include <ostream>

using namespace quilvern;

// Readable failure messages for versions.
inline void PrintTo(const FileVersion& v, std::ostream* out)
{
    *out << v.Major << '.' << v.Minor << '.' << v.Release << '.' << v.Build;
}
