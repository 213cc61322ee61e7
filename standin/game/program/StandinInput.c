/* The stand-in game's input; see StandinInput.h. Plain C: it is part of the stand-in program image. */

#define COBJMACROS
#define DIRECTINPUT_VERSION 0x0800
#include "StandinInput.h"

#include <dinput.h>

static IDirectInput8W* g_input;
static IDirectInputDevice8W* g_keyboard;
static IDirectInputDevice8W* g_mouse;
static StandinInputLog g_log;
static BYTE g_keys[256];
static BYTE g_buttons[4];
static StandinInputSeen g_seen;

static void Say(const char* text) {
  if (g_log != NULL) g_log(text);
}

static void Count(LONG* counter, LONG amount) { InterlockedExchangeAdd(counter, amount); }

static CRITICAL_SECTION g_heldLock;
static StandinInputHeld g_held;

static BOOL CALLBACK InitHeldLock(PINIT_ONCE once, PVOID parameter, PVOID* context) {
  (void)once;
  (void)parameter;
  (void)context;
  InitializeCriticalSection(&g_heldLock);
  return TRUE;
}

static void LockHeld(void) {
  static INIT_ONCE once = INIT_ONCE_STATIC_INIT;
  InitOnceExecuteOnce(&once, InitHeldLock, NULL, NULL);
  EnterCriticalSection(&g_heldLock);
}

/* Sets one key of a view; a change is logged with the whole view. Window thread or input thread. */
static void Hold(BYTE* view, const char* name, unsigned code, int down) {
  char text[400]; /* within what the log line takes */
  LockHeld();
  const int changed = (view[code] != 0) != (down != 0);
  view[code] = down ? 1 : 0;
  int n = wsprintfA(text, "input: %s held:", name);
  const int start = n;
  for (int i = 0; i < 256 && n < (int)sizeof text - 8; ++i) {
    if (view[i]) n += wsprintfA(text + n, " 0x%02X", i);
  }
  if (n == start) lstrcpyA(text + n, " none");
  LeaveCriticalSection(&g_heldLock);
  if (changed) Say(text);
}

static IDirectInputDevice8W* MakeDevice(REFGUID guid, LPCDIDATAFORMAT format, HWND window, int buffered) {
  IDirectInputDevice8W* device = NULL;
  if (FAILED(IDirectInput8_CreateDevice(g_input, guid, &device, NULL))) return NULL;
  /* In the background, so the stand-in reads its input whichever window has the focus. */
  if (FAILED(IDirectInputDevice8_SetDataFormat(device, format)) ||
      FAILED(IDirectInputDevice8_SetCooperativeLevel(device, window, DISCL_BACKGROUND | DISCL_NONEXCLUSIVE))) {
    IDirectInputDevice8_Release(device);
    return NULL;
  }
  if (buffered) {
    DIPROPDWORD size;
    ZeroMemory(&size, sizeof size);
    size.diph.dwSize = sizeof size;
    size.diph.dwHeaderSize = sizeof size.diph;
    size.diph.dwHow = DIPH_DEVICE;
    size.dwData = 64;
    IDirectInputDevice8_SetProperty(device, DIPROP_BUFFERSIZE, &size.diph);
  }
  IDirectInputDevice8_Acquire(device);
  return device;
}

int StandinInputOpen(HWND window, StandinInputLog log) {
  g_log = log;
  if (FAILED(DirectInput8Create(GetModuleHandleW(NULL), DIRECTINPUT_VERSION, &IID_IDirectInput8W, (void**)&g_input,
                                NULL))) {
    Say("input: no DirectInput");
    return 0;
  }
  g_keyboard = MakeDevice(&GUID_SysKeyboard, &c_dfDIKeyboard, window, 1);
  g_mouse = MakeDevice(&GUID_SysMouse, &c_dfDIMouse, window, 0);
  Say(g_keyboard != NULL && g_mouse != NULL ? "input: DirectInput keyboard and mouse ready"
                                            : "input: no DirectInput keyboard or mouse");
  return g_keyboard != NULL && g_mouse != NULL;
}

/* A read that finds the device lost takes it back for the next frame. */
static int Read(IDirectInputDevice8W* device, DWORD size, void* data) {
  const HRESULT hr = IDirectInputDevice8_GetDeviceState(device, size, data);
  if (hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED) IDirectInputDevice8_Acquire(device);
  return SUCCEEDED(hr);
}

static void ReadKeyboard(void) {
  BYTE keys[256];
  char text[64];
  if (Read(g_keyboard, sizeof keys, keys)) {
    for (int i = 0; i < 256; ++i) {
      if ((keys[i] & 0x80) == (g_keys[i] & 0x80)) continue;
      const int down = (keys[i] & 0x80) != 0;
      if (down) Count(&g_seen.keyboardKeys, 1);
      wsprintfA(text, "input: DirectInput key 0x%02X %s", i, down ? "down" : "up");
      Say(text);
    }
    CopyMemory(g_keys, keys, sizeof keys);
    LockHeld();
    for (int i = 0; i < 256; ++i) g_held.keyboardKeys[i] = (keys[i] & 0x80) != 0;
    LeaveCriticalSection(&g_heldLock);
  }
  DIDEVICEOBJECTDATA items[64];
  DWORD count = 64;
  if (SUCCEEDED(IDirectInputDevice8_GetDeviceData(g_keyboard, sizeof items[0], items, &count, 0))) {
    for (DWORD i = 0; i < count && i < 64; ++i) {
      const int down = (items[i].dwData & 0x80) != 0;
      if (items[i].dwOfs < 256) Hold(g_held.keyboardItems, "DirectInput key items", items[i].dwOfs, down);
      if (down) Count(&g_seen.keyboardItems, 1);
      wsprintfA(text, "input: DirectInput key item 0x%02lX %s", items[i].dwOfs, down ? "down" : "up");
      Say(text);
    }
  }
}

/* The mouse is read only as a state, as games read it for looking around. */
static void ReadMouse(void) {
  DIMOUSESTATE state;
  char text[96];
  if (!Read(g_mouse, sizeof state, &state)) return;
  if (state.lX != 0 || state.lY != 0 || state.lZ != 0) {
    Count(&g_seen.mouseX, state.lX);
    Count(&g_seen.mouseY, state.lY);
    Count(&g_seen.mouseWheel, state.lZ);
    wsprintfA(text, "input: DirectInput mouse moved (%ld, %ld), wheel %ld", state.lX, state.lY, state.lZ);
    Say(text);
  }
  for (int i = 0; i < 4; ++i) {
    if ((state.rgbButtons[i] & 0x80) != (g_buttons[i] & 0x80)) {
      const int down = (state.rgbButtons[i] & 0x80) != 0;
      if (down) Count(&g_seen.mouseButtons, 1);
      wsprintfA(text, "input: DirectInput mouse button %d %s", i, down ? "down" : "up");
      Say(text);
    }
    g_buttons[i] = state.rgbButtons[i];
  }
  LockHeld();
  for (int i = 0; i < 4; ++i) g_held.mouseButtons[i] = (state.rgbButtons[i] & 0x80) != 0;
  LeaveCriticalSection(&g_heldLock);
}

void StandinInputFrame(void) {
  if (g_keyboard != NULL) ReadKeyboard();
  if (g_mouse != NULL) ReadMouse();
}

void StandinInputWindowMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  char text[64];
  if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_KEYUP || message == WM_SYSKEYUP) &&
      wparam < 256) {
    Hold(g_held.windowKeys, "window keys", (unsigned)wparam, message == WM_KEYDOWN || message == WM_SYSKEYDOWN);
  }
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
    Count(&g_seen.windowKeys, 1);
    /* Bit 30: the key was down before, so Windows repeats it. */
    wsprintfA(text, "input: window key 0x%02X down%s", (unsigned)wparam, (lparam & (1 << 30)) ? " (repeat)" : "");
    Say(text);
  } else if (message == WM_KEYUP || message == WM_SYSKEYUP) {
    Count(&g_seen.windowKeyUps, 1);
    wsprintfA(text, "input: window key 0x%02X up", (unsigned)wparam);
    Say(text);
  } else if (message == WM_CHAR) {
    Count(&g_seen.windowChars, 1);
    wsprintfA(text, "input: window character 0x%04X", (unsigned)wparam);
    Say(text);
  }
}

void StandinInputTake(StandinInputSeen* seen) {
  LONG* from = &g_seen.windowKeys;
  LONG* to = &seen->windowKeys;
  for (size_t i = 0; i < sizeof g_seen / sizeof(LONG); ++i) to[i] = InterlockedExchange(&from[i], 0);
}

void StandinInputHeldNow(StandinInputHeld* held) {
  LockHeld();
  *held = g_held;
  LeaveCriticalSection(&g_heldLock);
}

static HWND g_window;

static DWORD WINAPI InputThread(LPVOID unused) {
  (void)unused;
  if (!StandinInputOpen(g_window, g_log)) return 1;
  for (;;) {
    StandinInputFrame();
    Sleep(16);
  }
}

int StandinInputStart(HWND window, StandinInputLog log) {
  g_window = window;
  g_log = log;
  HANDLE thread = CreateThread(NULL, 0, InputThread, NULL, 0, NULL);
  if (thread == NULL) return 0;
  CloseHandle(thread);
  return 1;
}
