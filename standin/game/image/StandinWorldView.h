/* What the stand-in's world holds at this moment, for the program's renderer: the main camera as the client reads
   it, the ground's height and one shape per active character, car and prop. Plain C, since the program is C. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef enum StandinWorldKind {
  STANDIN_WORLD_CHARACTER = 0,
  STANDIN_WORLD_CAR = 1,
  STANDIN_WORLD_PROP = 2
} StandinWorldKind;

/* A thing standing in the world: the point it stands on and the axes of its frame (right, forward, up). */
typedef struct StandinWorldShape {
  StandinWorldKind kind;
  float position[3];
  float right[3];
  float forward[3];
  float up[3];
} StandinWorldShape;

typedef struct StandinWorldCamera {
  float position[3];
  float right[3];
  float forward[3];
  float up[3];
  float fieldOfView; /* horizontal, radians */
  float aspect;
} StandinWorldCamera;

/* The caller gives `shapes` room for `capacity`; things past it are left out. */
typedef struct StandinWorldScene {
  StandinWorldCamera camera;
  float ground;
  unsigned capacity;
  unsigned count;
  StandinWorldShape* shapes;
} StandinWorldScene;

/* The image's export: fills the scene, 0 when there is no world (no game, no camera). */
typedef int (*StandinWorldViewFunction)(StandinWorldScene* scene);
#define STANDIN_WORLD_VIEW_EXPORT "StandinWorldView"

#ifdef __cplusplus
}
#endif
