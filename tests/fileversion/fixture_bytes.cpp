/*
 * Loads and stores whole files as byte vectors, and reads or patches little-endian numbers at
 * given offsets, so that tests can damage a real image precisely. Failures to open, write or find
 * are recorded as non-fatal test failures, after which the function still returns.
 */
#include "fixture_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

ByteVector ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot open " << path;
    // Stream buffer iterators skip no whitespace, so the bytes arrive unaltered. If the file did
    // not open, the result is an empty vector.
    const std::vector<char> chars{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ByteVector bytes(chars.size());
    std::transform(chars.begin(), chars.end(), bytes.begin(), [](char c) { return static_cast<std::byte>(c); });
    return bytes;
}

std::string FixturePath(const std::string& name)
{
    return std::string(QUILVERN_TEST_DATA) + "/fixtures/" + name;
}

ByteVector ReadFixture(const std::string& name)
{
    return ReadBytes(FixturePath(name));
}

void WriteBytes(const std::string& path, const ByteVector& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out) << "cannot write " << path;
}

std::uint32_t Get16(const ByteVector& bytes, std::size_t offset)
{
    // at() throws std::out_of_range instead of reading past the end. The low byte comes first: 0B
    // 02 gives 0x20B.
    return std::to_integer<std::uint32_t>(bytes.at(offset)) | std::to_integer<std::uint32_t>(bytes.at(offset + 1)) << 8;
}

std::uint32_t Get32(const ByteVector& bytes, std::size_t offset)
{
    return Get16(bytes, offset) | Get16(bytes, offset + 2) << 16;
}

void Put16(ByteVector& bytes, std::size_t offset, std::uint32_t value)
{
    bytes.at(offset) = static_cast<std::byte>(value & 0xFF);
    bytes.at(offset + 1) = static_cast<std::byte>((value >> 8) & 0xFF);
}

void Put32(ByteVector& bytes, std::size_t offset, std::uint32_t value)
{
    // The low half goes first, so 0xFEEF04BD is stored as BD 04 EF FE.
    Put16(bytes, offset, value & 0xFFFF);
    Put16(bytes, offset + 2, value >> 16);
}

std::size_t Find(const ByteVector& bytes, std::string_view text)
{
    const auto* begin = reinterpret_cast<const char*>(bytes.data());
    const std::string_view haystack(begin, bytes.size());
    const auto at = haystack.find(text);
    // After a miss the caller still receives npos, which is not a usable offset.
    EXPECT_NE(at, std::string_view::npos) << "not found: " << text;
    return at;
}
