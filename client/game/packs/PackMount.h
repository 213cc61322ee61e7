#pragma once
// How the game sees the server's content packs: each pack folder is a virtual package folder
// inside the game's "dlcs" folder. Pure path rules; the file-function hooks use them.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace qor::client {

struct PackMount {
  std::wstring virtualName;  // "cnt_qor_..." in lower case
  std::filesystem::path packFolder;
};

// The platform's own case folding and letter classification, which know the letters of every script.
std::wstring ToLowerWide(std::wstring_view text);
bool IsLetterOrDigitWide(wchar_t c);

// "cnt_qor_" and the folder name in lower case, every character other than a letter, a digit or
// '_' replaced by '_'.
std::wstring VirtualPackName(std::wstring_view folderName);

// '*' any run, '?' any one character, '.' a dot or the end of the name, everything else itself; the whole name
// must match.
bool WildcardMatch(std::wstring_view pattern, std::wstring_view name);

// For a full path: the pattern after the last '\', lower-cased like the virtual names it is matched against,
// when the part before it is the virtual root.
std::optional<std::wstring> PatternUnderRoot(std::wstring_view fullPath, std::wstring_view virtualRoot);

// For a full path below a virtual folder: the pack folder and the rest of the path in its given
// case; empty when it is no pack path. The first matching mount wins.
std::wstring RedirectFullPath(std::wstring_view fullPath, std::wstring_view virtualRoot,
                              const std::vector<PackMount>& mounts);

// The sub-folders of the packs folder, sorted by path, as mounts. A listing that fails part-way
// gives what was read before, with the error.
std::vector<PackMount> CollectPackMounts(const std::filesystem::path& packsFolder, std::error_code* error = nullptr);

}  // namespace qor::client
