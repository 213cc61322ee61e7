#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "shared/Sha256.h"
#include "tests/support/TempFolder.h"

namespace qor {
namespace {

std::string Hex(const std::string& data) { return Sha256Hex(Sha256(data.data(), data.size()).value()); }

TEST(Sha256, KnownVectors) {
  EXPECT_EQ(Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(Hex(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, FileIsHashedAcrossBlockBoundariesAndMissingFileGivesNothing) {
  test::TempFolder folder;
  const auto path = folder.path() / "data.bin";
  for (const size_t size : {size_t{3 * 1048576 + 17}, size_t{2 * 1048576}}) {  // the last block short, or full
    std::string data(size, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 131) >> 3);
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    EXPECT_EQ(FileSha256(path), Sha256(data.data(), data.size())) << size;
  }
  EXPECT_FALSE(FileSha256(folder.path() / "missing.bin").has_value());
  std::ofstream(folder.path() / "empty.bin", std::ios::binary).close();
  EXPECT_EQ(Sha256Hex(FileSha256(folder.path() / "empty.bin").value()), Hex(""));
}

}  // namespace
}  // namespace qor
