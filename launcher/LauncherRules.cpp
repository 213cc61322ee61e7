#include "launcher/LauncherRules.h"

#include <algorithm>

#include "shared/LauncherClientContract.h"
#include "shared/PathText.h"

namespace qor::launcher {

PlayBlock CheckPlay(bool gameRunning, std::string_view nick, uint8_t edition, bool gamePathExists) {
  if (gameRunning) return PlayBlock::GameRunning;
  if (nick.empty()) return PlayBlock::NoNick;
  if (edition != 2) return PlayBlock::Classic;
  if (!gamePathExists) return PlayBlock::NoGamePath;
  return PlayBlock::None;
}

RowFit FitOfRow(int status, uint32_t protocol, uint8_t serverEdition, uint8_t chosenEdition) {
  if (status != 1) return RowFit::NotAnswered;
  if (protocol != kProtocolVersion) return RowFit::OtherModVersion;
  return serverEdition == chosenEdition ? RowFit::Compatible : RowFit::OtherGameVersion;
}

std::vector<std::string> SplitTags(std::string_view text) {
  std::vector<std::string> tags;
  while (tags.size() < 8) {
    const size_t comma = text.find(',');
    std::string_view piece = text.substr(0, comma);
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    if (!piece.empty()) tags.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return tags;
}

std::string OneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  return line;
}

RowSelection SelectionOf(size_t row, const RowAddress& addressOf) {
  RowSelection selection{std::string(addressOf(row)), 0};
  for (size_t i = 0; i < row; ++i) {
    if (addressOf(i) == selection.address) ++selection.occurrence;
  }
  return selection;
}

int FindSelectedRow(const RowSelection& selection, size_t rowCount, const RowAddress& addressOf) {
  int found = -1;
  size_t seen = 0;
  for (size_t i = 0; i < rowCount; ++i) {
    if (addressOf(i) != selection.address) continue;
    found = static_cast<int>(i);
    if (seen++ == selection.occurrence) break;
  }
  return found;
}

std::string CutUtf8(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  size_t end = maxBytes;
  // Back off over continuation bytes to the start of the character that would be split.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

bool AddFavorite(std::vector<std::string>& favorites, std::string_view address) {
  if (HasControlByte(address)) return false;  // it could not be saved as one line
  if (std::find(favorites.begin(), favorites.end(), address) != favorites.end()) return false;
  favorites.emplace_back(address);
  return true;
}

}  // namespace qor::launcher
