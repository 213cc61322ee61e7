/* The stand-in game program: named and placed like the game's executable and started by the launcher like it.
   It logs to "standin_game.log" beside itself, records the moment its main thread really starts, then runs a
   window and its message loop until the window is closed or the run time passes, with a render thread that
   presents a real swap chain on that window (StandinRender.c) and an input thread that reads a DirectInput
   keyboard and mouse (StandinInput.c).
   The run time comes from "--run-ms=N" on the command line, else from the environment variable
   QOR_STANDIN_RUN_MS (the launcher passes only the program's path but hands on its environment); none: until
   closed.
   Kept a small C program: its code and data must stay below the game offsets that its image later covers. */

#include <windows.h>

#include <shellapi.h>
#include <wchar.h>

/* The region that plays the game executable's image: uninitialised, writable and executable, 4096-aligned,
   right after .data, so that the module base plus each game offset lands in it. It costs nothing in the file. */
__asm__(".section .qorgame,\"bwx\"\n\t.p2align 12\n\t.space 0x3200000\n\t.text\n");

/* standin_world.dll builds the world in the image when it loads; it must load before the client library that the
   launcher injects installs its hooks, so it is loaded by a TLS callback, which runs when the process starts, on
   whichever thread runs first. A copy of the program without the library runs without a world. */
static HMODULE g_world = NULL;

static void NTAPI LoadWorld(PVOID module, DWORD reason, PVOID reserved) {
  (void)module;
  (void)reserved;
  if (reason != DLL_PROCESS_ATTACH || g_world != NULL) return;
  wchar_t path[MAX_PATH + 32];
  const DWORD n = GetModuleFileNameW(NULL, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  wchar_t* slash = wcsrchr(path, L'\\');
  if (slash == NULL) return;
  lstrcpyW(slash + 1, L"standin_world.dll");
  g_world = LoadLibraryW(path);
}

__attribute__((section(".CRT$XLB"), used)) PIMAGE_TLS_CALLBACK g_loadWorld = LoadWorld;

/* Starts the game's logic thread over the world that the library built. */
static void StandinWorldRun(void) {
  if (g_world == NULL) return;
  void (*run)(void) = (void (*)(void))(void*)GetProcAddress(g_world, "StandinWorldRun");
  if (run != NULL) run();
}

/* Hands a key that reached the window to the world's start-up screens. */
static void StandinWorldKeyDown(void) {
  static void (*keyDown)(void) = NULL;
  if (keyDown == NULL && g_world != NULL)
    keyDown = (void (*)(void))(void*)GetProcAddress(g_world, "StandinWorldKeyDown");
  if (keyDown != NULL) keyDown();
}

#include "StandinInput.h"
#include "StandinRender.h"

static HANDLE g_log = INVALID_HANDLE_VALUE;

static void LogLine(const char* text) {
  char line[512];
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  const long long micro = (long long)((double)now.QuadPart * 1000000.0 / (double)frequency.QuadPart);
  const int n = wsprintfA(line, "[standin] %s (qpc %I64d us)\r\n", text, micro);
  DWORD written = 0;
  if (g_log != INVALID_HANDLE_VALUE) WriteFile(g_log, line, (DWORD)n, &written, NULL);
}

static void OpenLog(void) {
  wchar_t path[MAX_PATH + 32];
  const DWORD n = GetModuleFileNameW(NULL, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  wchar_t* slash = wcsrchr(path, L'\\');
  if (slash == NULL) return;
  lstrcpyW(slash + 1, L"standin_game.log");
  g_log = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, CREATE_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, NULL);
}

static DWORD ParseRunMs(const wchar_t* text) {
  DWORD value = 0;
  while (*text >= L'0' && *text <= L'9') value = value * 10 + (DWORD)(*text++ - L'0');
  return value;
}

static DWORD RunTime(void) {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  DWORD runMs = 0;
  for (int i = 1; args != NULL && i < count; ++i) {
    if (wcsncmp(args[i], L"--run-ms=", 9) == 0) runMs = ParseRunMs(args[i] + 9);
  }
  if (args != NULL) LocalFree(args);
  if (runMs == 0) {
    wchar_t value[32];
    const DWORD n = GetEnvironmentVariableW(L"QOR_STANDIN_RUN_MS", value, 32);
    if (n > 0 && n < 32) runMs = ParseRunMs(value);
  }
  return runMs;
}

static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  StandinInputWindowMessage(message, wparam, lparam);
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) StandinWorldKeyDown();
  switch (message) {
    case WM_TIMER:
      LogLine("run time passed");
      StandinRenderStop();
      /* The process's end takes the window with it; destroying it first waits 2 s for an unmap that no
         window manager under a bare X server confirms. */
      PostQuitMessage(0);
      return 0;
    case WM_CLOSE:
      StandinRenderStop();
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

/* What the client library did before this thread ran: loaded, and the launcher's ready event already gone
   (the launcher closes it only after its wait, right before it resumes this thread). */
static void RecordStart(void) {
  char text[256];
  wchar_t eventName[64];
  wsprintfW(eventName, L"Local\\qor_ready_%lu", GetCurrentProcessId());
  HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, eventName);
  const int eventOpen = event != NULL;
  if (event != NULL) CloseHandle(event);
  const int clientLoaded = GetModuleHandleW(L"qor_client_de.running.dll") != NULL;
  wsprintfA(text, "main thread started, pid %lu, client loaded: %s, ready event open: %s", GetCurrentProcessId(),
            clientLoaded ? "yes" : "no", eventOpen ? "yes" : "no");
  LogLine(text);
}

/* As the game does at start: every package folder in "dlcs" beside the executable, with the start of its
   package file "content". The client library's file hooks make the server's packs show up here. */
static void LoadPackages(void) {
  wchar_t dlcs[MAX_PATH + 16];
  const DWORD n = GetModuleFileNameW(NULL, dlcs, MAX_PATH);
  wchar_t* slash = n > 0 && n < MAX_PATH ? wcsrchr(dlcs, L'\\') : NULL;
  if (slash == NULL) return;
  lstrcpyW(slash + 1, L"dlcs");
  wchar_t search[MAX_PATH + 32];
  wsprintfW(search, L"%ls\\*", dlcs);
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(search, &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || entry.cFileName[0] == L'.') continue;
    wchar_t content[2 * MAX_PATH + 32];
    wsprintfW(content, L"%ls\\%ls\\content", dlcs, entry.cFileName);
    HANDLE file = CreateFileW(content, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    char start[48] = {0};
    DWORD got = 0;
    if (file != INVALID_HANDLE_VALUE) {
      ReadFile(file, start, sizeof start - 1, &got, NULL);
      CloseHandle(file);
    }
    for (DWORD i = 0; i < got; ++i) {
      if (start[i] == '\r' || start[i] == '\n' || (unsigned char)start[i] < 0x20) start[i] = ' ';
    }
    char text[400];
    wsprintfA(text, "package %ls: %s", entry.cFileName, got > 0 ? start : "(no content file)");
    LogLine(text);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
  (void)previous;
  (void)commandLine;
  OpenLog();
  RecordStart();
  LoadPackages();
  const DWORD runMs = RunTime();

  WNDCLASSW windowClass = {0};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"QorStandinGame";
  windowClass.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
  windowClass.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, L"QorStandinGame", L"Mafia II: Definitive Edition", WS_OVERLAPPEDWINDOW,
                                CW_USEDEFAULT, CW_USEDEFAULT, 1280, 720, NULL, NULL, instance, NULL);
  if (window == NULL) {
    char text[64];
    wsprintfA(text, "could not create the window (error %lu)", GetLastError());
    LogLine(text);
    if (runMs != 0) Sleep(runMs);
    return 1;
  }
  ShowWindow(window, show);
  if (runMs != 0) SetTimer(window, 1, runMs, NULL);
  LogLine("window open");
  StandinWorldRun();
  if (!StandinRenderStartFromCommandLine(window, LogLine)) LogLine("could not start the render thread");
  if (!StandinInputStart(window, LogLine)) LogLine("could not start the input thread");

  MSG message;
  while (GetMessageW(&message, NULL, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  LogLine("message loop ended");
  if (g_log != INVALID_HANDLE_VALUE) CloseHandle(g_log);
  return 0;
}
