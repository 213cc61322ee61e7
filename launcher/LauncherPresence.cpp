#include "launcher/LauncherPresence.h"

#include <windows.h>
// after windows.h
#include <tlhelp32.h>

#include <cwctype>

#include "launcher/LauncherTexts.h"

namespace qor::launcher {
namespace {

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

}  // namespace

DiscordActivity LauncherActivity(int64_t unixSeconds) {
  DiscordActivity activity;
  activity.details = Tr(LauncherText::kPresenceDetails);
  activity.state = Tr(LauncherText::kPresenceState);
  activity.largeImage = "logo";
  activity.largeText = "Tarvex";
  activity.start = unixSeconds;
  activity.buttons = {{"Tarvex Discord", kCommunityInviteUrl}, {kWebDomain, std::string("https://") + kWebDomain}};
  return activity;
}

bool IsGameExecutable(const std::wstring& exeName) {
  const std::wstring name = Lower(exeName);
  return name == L"mafia ii definitive edition.exe" || name == L"mafia2.exe";
}

GameWatch::GameWatch(Scan scan, Clock clock, std::chrono::milliseconds interval)
    : scan_(std::move(scan)), clock_(std::move(clock)), interval_(interval) {}

bool GameWatch::GameRuns() {
  const auto now = clock_();
  if (!scanned_ || now - lastScan_ > interval_) {
    scanned_ = true;
    lastScan_ = now;
    found_ = scan_();
  }
  return found_;
}

bool AnyGameProcess() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
    found = IsGameExecutable(entry.szExeFile);
  }
  CloseHandle(snapshot);
  return found;
}

}  // namespace qor::launcher
