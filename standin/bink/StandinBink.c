/* The stand-in of the game's Bink 2 video library: its open functions give a video handle that holds the file
   name, and its close function takes it back. It plays nothing; the stand-in game decides how long a video runs.
   Each call is logged to "standin_bink.log" beside the game's executable. */

#include <windows.h>

#include <stdint.h>

typedef struct StandinBinkVideo {
  uint32_t magic;
  uint32_t flags;
  char fileName[260];
} StandinBinkVideo;

#define STANDIN_BINK_MAGIC 0x4B4E4942u /* "BINK" */

static CRITICAL_SECTION g_logLock;
static HANDLE g_log = INVALID_HANDLE_VALUE;

static void LogLine(const char* what, const char* name, uint32_t flags) {
  char line[400];
  const int n = wsprintfA(line, "%s %s flags %lx\r\n", what, name, (unsigned long)flags);
  DWORD written = 0;
  EnterCriticalSection(&g_logLock);
  if (g_log != INVALID_HANDLE_VALUE) WriteFile(g_log, line, (DWORD)n, &written, NULL);
  LeaveCriticalSection(&g_logLock);
}

static void* Open(const char* fileName, uint32_t flags, const char* how) {
  if (fileName == NULL) return NULL;
  StandinBinkVideo* video = (StandinBinkVideo*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof *video);
  if (video == NULL) return NULL;
  video->magic = STANDIN_BINK_MAGIC;
  video->flags = flags;
  lstrcpynA(video->fileName, fileName, sizeof video->fileName);
  LogLine(how, fileName, flags);
  return video;
}

__declspec(dllexport) void* BinkOpen(const char* fileName, uint32_t flags) { return Open(fileName, flags, "BinkOpen"); }

__declspec(dllexport) void* BinkOpenWithOptions(const char* fileName, void* options, uint32_t flags) {
  (void)options;
  return Open(fileName, flags, "BinkOpenWithOptions");
}

__declspec(dllexport) void BinkClose(void* handle) {
  StandinBinkVideo* video = (StandinBinkVideo*)handle;
  if (video == NULL || video->magic != STANDIN_BINK_MAGIC) {
    LogLine("BinkClose of a handle it never gave:", "?", 0);
    return;
  }
  LogLine("BinkClose", video->fileName, video->flags);
  video->magic = 0;
  HeapFree(GetProcessHeap(), 0, video);
}

static void OpenLog(HINSTANCE self) {
  (void)self;
  wchar_t path[MAX_PATH + 32];
  const DWORD n = GetModuleFileNameW(NULL, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  wchar_t* slash = path + n;
  while (slash > path && *slash != L'\\') --slash;
  if (*slash != L'\\') return;
  lstrcpyW(slash + 1, L"standin_bink.log");
  g_log = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, CREATE_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, NULL);
}

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    InitializeCriticalSection(&g_logLock);
    OpenLog(self);
  }
  return TRUE;
}
