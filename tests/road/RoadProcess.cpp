#include "tests/road/RoadProcess.h"

#include <tlhelp32.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "launcher/LaunchGame.h"
#include "tests/support/StandinFaults.h"

namespace qor::test {

std::filesystem::path BuiltFile(const char* unixPath) {
  std::string path = unixPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return std::filesystem::path("Z:" + path);
}

LauncherFolder::LauncherFolder(const std::filesystem::path& clientLibrary) {
  launcher = temp.path() / "launcher";
  std::filesystem::create_directories(launcher);
  client = launcher / "qor_client_de.dll";
  if (!clientLibrary.empty()) std::filesystem::copy_file(clientLibrary, client);
  ini = launcher / "qor.ini";
  clientLog = launcher / "qor_client.log";
  const std::filesystem::path pc = temp.path() / "game" / "pc";
  std::filesystem::create_directories(pc);
  gameExe = pc / "Mafia II Definitive Edition.exe";
  std::filesystem::copy_file(BuiltFile(QOR_STANDIN_EXE), gameExe);
  // The stand-in's world library, which the program imports.
  const std::filesystem::path world = BuiltFile(QOR_STANDIN_EXE).parent_path() / "standin_world.dll";
  if (std::filesystem::exists(world)) std::filesystem::copy_file(world, pc / "standin_world.dll");
  gameLog = pc / "standin_game.log";
}

LauncherFolder::~LauncherFolder() { ExpectNoStandinFaults(gameExe.parent_path()); }

ScreenshotPlan PlanScreenshots(const LauncherFolder& folder, int count, int everyMs) {
  ScreenshotPlan plan;
  for (int i = 1; i <= count; ++i) {
    plan.shots.push_back(folder.gameExe.parent_path() / ("shot" + std::to_string(i) + ".png"));
    plan.setting += (i > 1 ? L"|" : L"") + std::to_wstring(i * everyMs) + L"=" + plan.shots.back().wstring();
  }
  return plan;
}

GameProcess::GameProcess(DWORD pid) {
  if (pid != 0) handle_ = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
}

GameProcess::~GameProcess() {
  if (handle_ == nullptr) return;
  TerminateProcess(handle_, 0);
  WaitForSingleObject(handle_, 5000);
  CloseHandle(handle_);
}

std::vector<DWORD> ProcessesOf(const std::filesystem::path& exe) {
  std::vector<DWORD> pids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return pids;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, entry.th32ProcessID);
    if (process == nullptr) continue;
    wchar_t name[MAX_PATH * 2];
    DWORD size = MAX_PATH * 2;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    if (running && QueryFullProcessImageNameW(process, 0, name, &size) &&
        launcher::SameModulePath(name, exe.wstring())) {
      pids.push_back(entry.th32ProcessID);
    }
    CloseHandle(process);
  }
  CloseHandle(snapshot);
  return pids;
}

std::vector<LoadedModule> ModulesOf(DWORD pid) {
  std::vector<LoadedModule> modules;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
  if (snapshot == INVALID_HANDLE_VALUE) return modules;
  MODULEENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry)) {
    modules.push_back({entry.szExePath, reinterpret_cast<uintptr_t>(entry.modBaseAddr)});
  }
  CloseHandle(snapshot);
  return modules;
}

std::string ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool WaitForText(const std::filesystem::path& file, const std::string& text, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (ReadWholeFile(file).find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace qor::test
