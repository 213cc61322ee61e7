#include "client/runtime/ClientTexts.h"

#include <array>
#include <iterator>

namespace qor::client {
namespace {

constexpr TextRow kRows[] = {
#include "resources/texts/ClientTexts.inc"
};
static_assert(std::size(kRows) == ClientText::kCount);

// The reasons the server sends word for word, in the order they are tried.
constexpr std::array kExactReasons = {ClientText::kRejectProtocol,  ClientText::kRejectHandshake,
                                      ClientText::kRejectName,      ClientText::kRejectBanned,
                                      ClientText::kRejectNameTaken, ClientText::kRejectFull};

constexpr std::string_view kEditionPrefix = "this server is for Mafia II ";
constexpr std::string_view kBannedPrefix = "you are banned: ";

}  // namespace

TextTable ClientTextTable() { return kRows; }

std::string LocalizeRejectReason(std::string_view reason) {
  for (int row : kExactReasons) {
    if (reason == kRows[row].texts[0]) return Tr(row);
  }
  // A prefix alone carries no detail, so it is shown as sent.
  if (reason.size() > kEditionPrefix.size() && reason.starts_with(kEditionPrefix)) {
    return TrFormat(ClientText::kRejectEdition, reason.substr(kEditionPrefix.size()));
  }
  if (reason.size() > kBannedPrefix.size() && reason.starts_with(kBannedPrefix)) {
    return TrFormat(ClientText::kRejectBannedFor, reason.substr(kBannedPrefix.size()));
  }
  return std::string(reason);
}

}  // namespace qor::client
