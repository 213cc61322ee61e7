/* The stand-in game's rendering: a Direct3D 11 device and a swap chain on the game window, made the way the
   game may make them, cleared to a known colour and presented every frame; with QOR_STANDIN_WORLD=1 the world is
   drawn over that colour, which stays as its sky. */
#pragma once

#include <windows.h>

#include "standin/game/image/StandinWorldView.h"

#ifdef __cplusplus
extern "C" {
#endif

/* How the swap chain comes about: CreateDXGIFactory1 and IDXGIFactory::CreateSwapChain, shown with Present;
   or CreateDXGIFactory2 and IDXGIFactory2::CreateSwapChainForHwnd, shown with Present1. */
typedef enum StandinSwapChainWay { STANDIN_SWAP_CHAIN_CLASSIC = 0, STANDIN_SWAP_CHAIN_HWND = 1 } StandinSwapChainWay;

/* The clear colour, as the back buffer holds it: red, green, blue bytes. */
#define STANDIN_CLEAR_RED 0x20
#define STANDIN_CLEAR_GREEN 0x60
#define STANDIN_CLEAR_BLUE 0xA0

typedef struct StandinRenderer StandinRenderer;

/* Null when the device or the swap chain cannot be made; `why` (may be null) then gets a short reason. */
StandinRenderer* StandinRendererCreate(HWND window, StandinSwapChainWay way, const char** why);
void StandinRendererDestroy(StandinRenderer* renderer);

/* Clears back buffer 0, draws the world when shown, and presents it; the result of Present or Present1. */
HRESULT StandinRendererFrame(StandinRenderer* renderer);

/* From the next frame on, draws the world that `view` describes (null: no more); 0 when it cannot, with a short
   reason in `why` (may be null). */
int StandinRendererShowWorld(StandinRenderer* renderer, StandinWorldViewFunction view, const char** why);
/* The world's export when QOR_STANDIN_WORLD is 1, else null. */
StandinWorldViewFunction StandinWorldViewFromSetting(void);

/* Copies back buffer 0 (its contents stay after a present: the swap effect is sequential) into `pixels`,
   width x height RGBA bytes; returns 0 on failure. The caller frees `*pixels` with HeapFree. */
int StandinRendererReadBack(StandinRenderer* renderer, unsigned char** pixels, UINT* width, UINT* height);

/* Writes width x height RGBA bytes as a PNG file; returns 0 on failure. */
int StandinWritePng(const wchar_t* path, const unsigned char* rgba, UINT width, UINT height);

/* The render thread of the stand-in program: a renderer on `window`, a frame every 16 ms until stopped. After
   `shotFrame` frames (0: never) the back buffer goes to `shotPath` as a PNG. */
typedef void (*StandinLogFunction)(const char* text);
int StandinRenderStart(HWND window, StandinSwapChainWay way, UINT shotFrame, const wchar_t* shotPath,
                       StandinLogFunction log);
/* The same with the way and the screenshot taken from the program's command line or environment. */
int StandinRenderStartFromCommandLine(HWND window, StandinLogFunction log);
/* The further screenshots of QOR_STANDIN_SCREENSHOTS that fall on this frame (StandinShots.c). */
void StandinTakeShots(StandinRenderer* renderer, UINT frame, StandinLogFunction log);
/* Faults on the frame that QOR_STANDIN_FAULT_FRAME names (StandinFault.c). */
void StandinFaultAt(UINT frame, StandinLogFunction log);
/* Stops and joins the render thread while keeping the calling window thread's messages moving. */
void StandinRenderStop(void);

#ifdef __cplusplus
}
#endif
