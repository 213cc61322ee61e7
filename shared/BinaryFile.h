#pragma once
// A C stream on a file named by a path in the platform's own form (wide on Windows).

#include <cstdio>
#include <filesystem>

namespace qor {

// Binary, truncating; null when it can't be opened.
std::FILE* OpenBinaryForWriting(const std::filesystem::path& path);
// Binary; null when it can't be opened.
std::FILE* OpenBinaryForReading(const std::filesystem::path& path);

}  // namespace qor
