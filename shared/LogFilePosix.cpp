#include "shared/LogFile.h"

namespace qor {

std::FILE* OpenSharedLogFile(const std::filesystem::path& path) { return std::fopen(path.c_str(), "wb"); }

}  // namespace qor
