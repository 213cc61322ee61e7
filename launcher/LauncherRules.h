#pragma once
// The launcher screens' decisions that need no window: who may play, what a row shows, how texts are cut.

#include <cstddef>
#include <cstdint>
#include <functional>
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

// Outside text drawn as one line: every control byte (below 0x20, and 0x7F) becomes a blank, so a line break
// starts no second row and a NUL cuts nothing off.
std::string OneLine(std::string_view text);

// The selected row of the server list: its address, and which of the rows with that address it is (0 for the
// first). It follows its server through a list fetched again in another order, and of two rows with one
// address only the one chosen is selected.
struct RowSelection {
  std::string address;
  size_t occurrence = 0;
};
using RowAddress = std::function<std::string_view(size_t row)>;
RowSelection SelectionOf(size_t row, const RowAddress& addressOf);
// The row now selected: the chosen one of the rows with the address, else the last of them; -1 when no row
// holds the address any more.
int FindSelectedRow(const RowSelection& selection, size_t rowCount, const RowAddress& addressOf);

// The longest prefix of at most `maxBytes` bytes that does not split a UTF-8 character.
std::string CutUtf8(std::string_view text, size_t maxBytes);

// Appends unless an identical address is listed or it holds a control byte; whether it was appended.
bool AddFavorite(std::vector<std::string>& favorites, std::string_view address);

}  // namespace qor::launcher
