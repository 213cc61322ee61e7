/* More screenshots of one run: QOR_STANDIN_SCREENSHOTS holds "frame=path" entries separated by "|", each taken
   after that many frames, so that one run can show its moments (loading, then the world). */

#include <windows.h>

#include "StandinRender.h"

#define MAX_SHOTS 16

static struct {
  UINT frame;
  wchar_t path[MAX_PATH];
} g_shots[MAX_SHOTS];
static int g_shotCount = -1;

static void ReadShots(void) {
  static wchar_t text[MAX_SHOTS * (MAX_PATH + 16)];
  g_shotCount = 0;
  const DWORD n = GetEnvironmentVariableW(L"QOR_STANDIN_SCREENSHOTS", text, sizeof text / sizeof text[0]);
  if (n == 0 || n >= sizeof text / sizeof text[0]) return;
  const wchar_t* p = text;
  while (*p != 0 && g_shotCount < MAX_SHOTS) {
    UINT frame = 0;
    while (*p >= L'0' && *p <= L'9') frame = frame * 10 + (UINT)(*p++ - L'0');
    if (*p++ != L'=') return;
    int length = 0;
    while (p[length] != 0 && p[length] != L'|') ++length;
    if (length > 0 && length < MAX_PATH && frame > 0) {
      lstrcpynW(g_shots[g_shotCount].path, p, length + 1);
      g_shots[g_shotCount].frame = frame;
      ++g_shotCount;
    }
    p += length;
    if (*p == L'|') ++p;
  }
}

void StandinTakeShots(StandinRenderer* renderer, UINT frame, StandinLogFunction log) {
  if (g_shotCount < 0) ReadShots();
  for (int i = 0; i < g_shotCount; ++i) {
    if (g_shots[i].frame != frame) continue;
    unsigned char* pixels = NULL;
    UINT width = 0, height = 0;
    const int saved = StandinRendererReadBack(renderer, &pixels, &width, &height) &&
                      StandinWritePng(g_shots[i].path, pixels, width, height);
    if (pixels != NULL) HeapFree(GetProcessHeap(), 0, pixels);
    if (log != NULL) log(saved ? "screenshot written" : "screenshot failed");
  }
}
