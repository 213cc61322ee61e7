/* The stand-in game's picture of its world, drawn before the client draws on top: ground below the horizon,
   upright figures, cars and props as flat-coloured boxes, projected through the camera the client reads, so that
   the client's nameplates stand right above the figures. */
#pragma once

#include <d3d11.h>

#include "standin/game/image/StandinWorldView.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Base colours, 0xRRGGBB; faces turned from the light and things farther away are darker shades of them. The sky
   is the frame's clear colour. */
#define STANDIN_WORLD_GROUND_RGB 0x5A7A3A
#define STANDIN_WORLD_CHARACTER_RGB 0xE0A040
#define STANDIN_WORLD_CAR_RGB 0xB02828
#define STANDIN_WORLD_PROP_RGB 0x9A9A9A
/* Things farther from the camera than this, in metres, are not drawn. */
#define STANDIN_WORLD_RANGE 150.0f

typedef struct StandinWorldDrawer StandinWorldDrawer;

/* Null when the shaders cannot be made; `why` (may be null) then gets a short reason. */
StandinWorldDrawer* StandinWorldDrawerCreate(ID3D11Device* device, StandinWorldViewFunction view, const char** why);
void StandinWorldDrawerDestroy(StandinWorldDrawer* drawer);

/* Asks the world for its scene and draws it onto `target`, width x height pixels; draws nothing when the world
   has none or its camera is not one the client would use. Leaves the context cleared of its state. */
void StandinWorldDraw(StandinWorldDrawer* drawer, ID3D11DeviceContext* context, ID3D11RenderTargetView* target,
                      UINT width, UINT height);

#ifdef __cplusplus
}
#endif
