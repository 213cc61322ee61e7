#pragma once
// A plain SHA-256 of our own for test peers, independent of the product's provider-backed one.

#include <array>
#include <cstdint>
#include <string_view>

namespace qor::test {

std::array<uint8_t, 32> ReferenceSha256(std::string_view data);

}  // namespace qor::test
