#pragma once
// Opening the log file is the only platform-specific step of the log.

#include <cstdio>
#include <filesystem>

namespace qor {

// Opens the file for writing, truncated, shared for read, write and delete; null on failure.
std::FILE* OpenSharedLogFile(const std::filesystem::path& path);

}  // namespace qor
