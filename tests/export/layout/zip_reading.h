#pragma once

// Reads zip archives byte by byte, without the writer's code: the end
// record, the central directory, each local header and its data.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zip_reading {

inline uint32_t U16(const std::string& B, size_t At) { return uint8_t(B[At]) | uint32_t(uint8_t(B[At + 1])) << 8; }
inline uint32_t U32(const std::string& B, size_t At) { return U16(B, At) | U16(B, At + 2) << 16; }

// Bit by bit, unlike the writer's table.
inline uint32_t Crc32(const std::string& Data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const char c : Data) {
    crc ^= uint8_t(c);
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

inline std::string InflateRaw(const std::string& Data, size_t Size) {
  std::string out(Size, '\0');
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
  z.avail_in = uInt(Data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(z.total_out, Size);
  inflateEnd(&z);
  return out;
}

struct TEntry {
  std::string Name;
  uint32_t Method, Date, Crc, CompressedSize, Size, Offset;
  std::string Content;  // uncompressed, read through the local header
};

// Reads an archive the way readers do: from the end record through the
// central directory to each local header.
inline std::vector<TEntry> ReadArchive(const std::string& B) {
  std::vector<TEntry> entries;
  if (B.size() < 22) {
    ADD_FAILURE() << "no end record";
    return entries;
  }
  const size_t end = B.size() - 22;
  EXPECT_EQ(U32(B, end), 0x06054B50u);
  EXPECT_EQ(U16(B, end + 4), 0u);
  EXPECT_EQ(U16(B, end + 6), 0u);
  const uint32_t count = U16(B, end + 10);
  EXPECT_EQ(U16(B, end + 8), count);
  const uint32_t dirSize = U32(B, end + 12), dirStart = U32(B, end + 16);
  EXPECT_EQ(U16(B, end + 20), 0u);
  EXPECT_EQ(dirStart + dirSize, end);
  size_t at = dirStart;
  for (uint32_t i = 0; i < count; ++i) {
    EXPECT_EQ(U32(B, at), 0x02014B50u);
    TEntry e;
    e.Method = U16(B, at + 10);
    e.Date = U16(B, at + 14);
    e.Crc = U32(B, at + 16);
    e.CompressedSize = U32(B, at + 20);
    e.Size = U32(B, at + 24);
    const uint32_t nameLength = U16(B, at + 28);
    EXPECT_EQ(U16(B, at + 30), 0u);
    EXPECT_EQ(U16(B, at + 32), 0u);
    e.Offset = U32(B, at + 42);
    e.Name = B.substr(at + 46, nameLength);
    at += 46 + nameLength;

    const size_t local = e.Offset;
    EXPECT_EQ(U32(B, local), 0x04034B50u) << e.Name;
    EXPECT_EQ(U16(B, local + 4), 20u);
    EXPECT_EQ(U16(B, local + 8), e.Method);
    EXPECT_EQ(U32(B, local + 14), e.Crc);
    EXPECT_EQ(U32(B, local + 18), e.CompressedSize);
    EXPECT_EQ(U32(B, local + 22), e.Size);
    EXPECT_EQ(B.substr(local + 30, U16(B, local + 26)), e.Name);
    const std::string data = B.substr(local + 30 + U16(B, local + 26) + U16(B, local + 28), e.CompressedSize);
    e.Content = e.Method == 8 ? InflateRaw(data, e.Size) : data;
    entries.push_back(std::move(e));
  }
  EXPECT_EQ(at, end);
  return entries;
}

// The entry of that name, or null.
inline const TEntry* Find(const std::vector<TEntry>& Entries, const std::string& Name) {
  for (const TEntry& e : Entries)
    if (e.Name == Name) return &e;
  return nullptr;
}

}  // namespace zip_reading
