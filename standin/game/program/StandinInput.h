/* The stand-in game's input, taken the way the game takes it: the keyboard messages of its window, and a
   DirectInput keyboard (an immediate state and buffered items) and mouse (a state) read once a frame. What it sees
   is counted and, given a log, logged: every key and button going down or up in each view, a window key's repeats
   as "input: window key 0x1B down (repeat)". */
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct StandinInputSeen {
  LONG windowKeys;                 /* key-down and system-key-down messages, repeats among them */
  LONG windowChars;                /* character messages */
  LONG keyboardKeys;               /* DirectInput keys seen going down in the immediate state */
  LONG keyboardItems;              /* DirectInput key-down items of the buffered reads */
  LONG mouseX, mouseY, mouseWheel; /* DirectInput mouse movement, summed */
  LONG mouseButtons;               /* DirectInput mouse button presses in the immediate state */
  LONG windowKeyUps;               /* key-up and system-key-up messages */
} StandinInputSeen;

/* The keys and buttons the game holds down as it sees them, nonzero for down; each view follows its own input. */
typedef struct StandinInputHeld {
  BYTE windowKeys[256];    /* virtual keys: down and up messages of the window */
  BYTE keyboardItems[256]; /* DirectInput key codes: the buffered reads' down and up items */
  BYTE keyboardKeys[256];  /* DirectInput key codes: the last immediate state */
  BYTE mouseButtons[4];    /* the last DirectInput mouse state */
} StandinInputHeld;

typedef void (*StandinInputLog)(const char* text);

/* Makes the DirectInput keyboard and mouse on `window`; 0 when DirectInput or a device cannot be made. */
int StandinInputOpen(HWND window, StandinInputLog log);
/* One frame's reads of both devices. */
void StandinInputFrame(void);
/* Called by the game window's procedure with every message it gets. */
void StandinInputWindowMessage(UINT message, WPARAM wparam, LPARAM lparam);
/* What was seen since the last call; the counts start again from 0. */
void StandinInputTake(StandinInputSeen* seen);
/* What is held now. Every change of the held window keys or buffered keys is also logged, as
   "input: window keys held: 0x41 0x57" or "input: DirectInput key items held: none". */
void StandinInputHeldNow(StandinInputHeld* held);
/* The program's input thread: opens the devices and reads them every 16 ms for the life of the process. */
int StandinInputStart(HWND window, StandinInputLog log);

#ifdef __cplusplus
}
#endif
