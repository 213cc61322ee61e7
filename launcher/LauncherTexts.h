#pragma once
// The launcher's own texts: screens, status bar, message box and Discord presence.

#include "shared/TextLookup.h"

namespace qor::launcher {

// Row ids of the launcher's table; the comments give the arguments of rows with placeholders.
struct LauncherText {
  static constexpr int kServers = 0;
  static constexpr int kSettings = 1;
  static constexpr int kYouPlayAs = 2;
  static constexpr int kSinglePlayer = 3;
  static constexpr int kSinglePlayerTooltip = 4;
  static constexpr int kAddressHint = 5;
  static constexpr int kAddFavorite = 6;
  static constexpr int kConnect = 7;
  static constexpr int kFavoritesTab = 8;
  static constexpr int kInternetTab = 9;
  static constexpr int kListLoading = 10;
  static constexpr int kListUnavailable = 11;  // error text
  static constexpr int kListEmpty = 12;
  static constexpr int kRefresh = 13;
  static constexpr int kColumnName = 14;
  static constexpr int kColumnAddress = 15;
  static constexpr int kColumnWorld = 16;
  static constexpr int kColumnPlayers = 17;
  static constexpr int kColumnPing = 18;
  static constexpr int kQuerying = 19;
  static constexpr int kNotResponding = 20;
  static constexpr int kInvalidAddress = 21;
  static constexpr int kOtherModVersion = 22;
  static constexpr int kOtherGameVersion = 23;
  static constexpr int kWorldWinter = 24;
  static constexpr int kWorldSummer = 25;
  static constexpr int kRemoveFavorite = 26;
  static constexpr int kPlay = 27;
  static constexpr int kNickname = 28;
  static constexpr int kLanguage = 29;
  static constexpr int kGameVersion = 30;
  static constexpr int kClassicInDevelopment = 31;
  static constexpr int kGame = 32;
  static constexpr int kGameNotFound = 33;
  static constexpr int kFindAutomatically = 34;
  static constexpr int kChooseManually = 35;
  static constexpr int kGameRunning = 36;
  static constexpr int kVersionAndProtocol = 37;  // version text, protocol number
  static constexpr int kUpdateTitle = 38;
  static constexpr int kRestarting = 39;
  static constexpr int kMegabytesProgress = 40;  // megabytes done, megabytes total (doubles)
  static constexpr int kFileProgress = 41;       // file number, file count
  static constexpr int kUpdateNote = 42;
  static constexpr int kLauncherUpdated = 43;       // version
  static constexpr int kUpdatedTo = 44;             // version
  static constexpr int kUpdateWriteProtected = 45;  // version
  static constexpr int kUpdateFailed = 46;          // detail
  static constexpr int kCouldNotDownload = 47;      // file path
  static constexpr int kCouldNotReplace = 48;
  static constexpr int kAlreadyRunning = 49;
  static constexpr int kEnterNickname = 50;
  static constexpr int kSetGamePath = 51;
  static constexpr int kStartFailed = 52;  // English error text
  static constexpr int kSinglePlayerStarted = 53;
  static constexpr int kConnectingTo = 54;  // host, port
  static constexpr int kGameFoundInSteam = 55;
  static constexpr int kGameNotInSteam = 56;
  static constexpr int kDirect3DFailed = 57;
  static constexpr int kPresenceDetails = 58;
  static constexpr int kPresenceState = 59;
  static constexpr int kServerFilesTitle = 60;
  static constexpr int kPackConnecting = 61;
  static constexpr int kPackChecking = 62;
  static constexpr int kPackNote = 63;
  static constexpr int kPackFailed = 64;  // English error text
  static constexpr int kCancel = 65;
  static constexpr int kCount = 66;
};

TextTable LauncherTextTable();

inline constexpr ProgramTr<LauncherTextTable> Tr{};
inline constexpr ProgramTrFormat<LauncherTextTable> TrFormat{};

}  // namespace qor::launcher
