#pragma once
// The client library's own texts: status screen, byte counts, console and chat hints, rejection reasons.

#include <string>
#include <string_view>

#include "shared/TextLookup.h"

namespace qor::client {

// Row ids of the client's table; the comments give the arguments of rows with placeholders.
struct ClientText {
  static constexpr int kConnecting = 0;
  static constexpr int kReconnecting = 1;
  static constexpr int kRefused = 2;
  static constexpr int kNotResponding = 3;
  static constexpr int kLoadingResources = 4;
  static constexpr int kResourceProgress = 5;  // started, announced, bytes shown text, total bytes text
  static constexpr int kLoadingWorld = 6;
  static constexpr int kResourcesLoaded = 7;  // announced, total bytes text
  static constexpr int kKilobytes = 8;        // kilobytes (integer)
  static constexpr int kMegabytes = 9;        // megabytes (double)
  static constexpr int kConsoleTitle = 10;
  static constexpr int kConsoleFilterHint = 11;
  static constexpr int kChatHint = 12;
  static constexpr int kRejectProtocol = 13;
  static constexpr int kRejectHandshake = 14;
  static constexpr int kRejectEdition = 15;  // edition name
  static constexpr int kRejectName = 16;
  static constexpr int kRejectBanned = 17;
  static constexpr int kRejectBannedFor = 18;  // the server's detail
  static constexpr int kRejectNameTaken = 19;
  static constexpr int kRejectFull = 20;
  static constexpr int kCount = 21;
};

TextTable ClientTextTable();

inline constexpr ProgramTr<ClientTextTable> Tr{};
inline constexpr ProgramTrFormat<ClientTextTable> TrFormat{};

// The server's rejection reason (sent in English) in the current language; a reason this client
// does not know comes back as sent.
std::string LocalizeRejectReason(std::string_view reason);

}  // namespace qor::client
