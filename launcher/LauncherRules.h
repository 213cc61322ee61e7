#pragma once
// The launcher screens' decisions that need no window: who may play, what a row shows, how texts are cut.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor::launcher {

// Why Play does not start, checked in this order.
enum class PlayBlock { None, GameRunning, NoNick, Classic, NoGamePath };
PlayBlock CheckPlay(bool gameRunning, std::string_view nick, uint8_t edition, bool gamePathExists);

// What a server row offers; the query status numbers are the server query's.
enum class RowFit { NotAnswered, Compatible, OtherGameVersion, OtherModVersion };
RowFit FitOfRow(int status, uint32_t protocol, uint8_t serverEdition, uint8_t chosenEdition);

// Pieces between commas with blanks trimmed, empty ones dropped, at most 8.
std::vector<std::string> SplitTags(std::string_view text);

// The longest prefix of at most `maxBytes` bytes that does not split a UTF-8 character.
std::string CutUtf8(std::string_view text, size_t maxBytes);

// Appends unless an identical address is listed or it holds a control byte; whether it was appended.
bool AddFavorite(std::vector<std::string>& favorites, std::string_view address);

}  // namespace qor::launcher
