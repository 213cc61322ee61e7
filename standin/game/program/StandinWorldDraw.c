/* The stand-in's picture of its world; see StandinWorldDraw.h. Points are projected here, on the processor, the way
   the client projects its nameplates; the GPU only clips, tests depth and fills. */

#define COBJMACROS
#include "StandinWorldDraw.h"

#include <d3dcompiler.h>
#include <math.h>

#define SHAPE_CAPACITY 4096
#define BATCH_VERTICES 6144 /* whole triangles */
#define NEAR_PLANE 0.1f     /* the client's nearest depth too */
#define FAR_PLANE 200.0f
/* The ground reaches far enough that its edge sits on the horizon; its own far plane lies beyond it. */
#define GROUND_REACH 8000.0f
#define GROUND_FAR_PLANE 20000.0f
/* What lies behind the camera by more than the largest thing's size cannot reach into the picture. */
#define LARGEST_SHAPE 3.0f

/* Colours fade to half their brightness over the range. */
static const char kShader[] =
    "struct In { float4 p : POSITION; float3 c : COLOR; float d : TEXCOORD; };\n"
    "struct Out { float4 p : SV_Position; float3 c : COLOR; float d : TEXCOORD; };\n"
    "Out vs(In i) { Out o; o.p = i.p; o.c = i.c; o.d = i.d; return o; }\n"
    "float4 ps(Out i) : SV_Target { return float4(i.c * (1.0 - 0.5 * saturate(i.d / 150.0)), 1.0); }\n";

typedef struct Vertex {
  float clip[4];
  float colour[3];
  float depth; /* along the camera's forward axis */
} Vertex;

struct StandinWorldDrawer {
  StandinWorldViewFunction view;
  ID3D11Device* device;
  HMODULE compiler;
  ID3D11VertexShader* vertexShader;
  ID3D11PixelShader* pixelShader;
  ID3D11InputLayout* layout;
  ID3D11Buffer* buffer;
  ID3D11RasterizerState* raster;
  ID3D11DepthStencilState* depthTest;
  ID3D11DepthStencilState* noDepth;
  ID3D11Texture2D* depthTexture;
  ID3D11DepthStencilView* depthView;
  UINT depthWidth, depthHeight;
  StandinWorldScene scene;
  float tanHalfFov, tanHalfFovOverAspect;
  UINT used;
  Vertex batch[BATCH_VERTICES];
  StandinWorldShape shapes[SHAPE_CAPACITY];
};

static int Compile(pD3DCompile compile, const char* entry, const char* target, ID3DBlob** code) {
  ID3DBlob* errors = NULL;
  const HRESULT hr = compile(kShader, sizeof kShader - 1, "world", NULL, NULL, entry, target, 0, 0, code, &errors);
  if (errors != NULL) ID3D10Blob_Release(errors);
  return SUCCEEDED(hr);
}

static const char* MakeShaders(StandinWorldDrawer* d) {
  d->compiler = LoadLibraryW(L"d3dcompiler_47.dll");
  pD3DCompile compile = d->compiler != NULL ? (pD3DCompile)(void*)GetProcAddress(d->compiler, "D3DCompile") : NULL;
  if (compile == NULL) return "no shader compiler";
  ID3DBlob* vs = NULL;
  ID3DBlob* ps = NULL;
  const char* why = NULL;
  if (!Compile(compile, "vs", "vs_4_0", &vs) || !Compile(compile, "ps", "ps_4_0", &ps)) {
    why = "the world's shaders do not compile";
  } else {
    static const D3D11_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"COLOR", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 16, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32_FLOAT, 0, 28, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    const void* vsCode = ID3D10Blob_GetBufferPointer(vs);
    const SIZE_T vsSize = ID3D10Blob_GetBufferSize(vs);
    if (FAILED(ID3D11Device_CreateVertexShader(d->device, vsCode, vsSize, NULL, &d->vertexShader)) ||
        FAILED(ID3D11Device_CreatePixelShader(d->device, ID3D10Blob_GetBufferPointer(ps), ID3D10Blob_GetBufferSize(ps),
                                              NULL, &d->pixelShader)) ||
        FAILED(ID3D11Device_CreateInputLayout(d->device, elements, 3, vsCode, vsSize, &d->layout)))
      why = "the world's shaders cannot be made";
  }
  if (vs != NULL) ID3D10Blob_Release(vs);
  if (ps != NULL) ID3D10Blob_Release(ps);
  return why;
}

static const char* MakeStates(StandinWorldDrawer* d) {
  D3D11_BUFFER_DESC buffer;
  ZeroMemory(&buffer, sizeof buffer);
  buffer.ByteWidth = sizeof d->batch;
  buffer.Usage = D3D11_USAGE_DYNAMIC;
  buffer.BindFlags = D3D11_BIND_VERTEX_BUFFER;
  buffer.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
  D3D11_RASTERIZER_DESC raster;
  ZeroMemory(&raster, sizeof raster);
  raster.FillMode = D3D11_FILL_SOLID;
  raster.CullMode = D3D11_CULL_NONE;
  raster.DepthClipEnable = TRUE;
  D3D11_DEPTH_STENCIL_DESC depth;
  ZeroMemory(&depth, sizeof depth);
  depth.DepthEnable = TRUE;
  depth.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
  depth.DepthFunc = D3D11_COMPARISON_LESS;
  D3D11_DEPTH_STENCIL_DESC none;
  ZeroMemory(&none, sizeof none);
  none.DepthFunc = D3D11_COMPARISON_ALWAYS;
  if (FAILED(ID3D11Device_CreateBuffer(d->device, &buffer, NULL, &d->buffer)) ||
      FAILED(ID3D11Device_CreateRasterizerState(d->device, &raster, &d->raster)) ||
      FAILED(ID3D11Device_CreateDepthStencilState(d->device, &depth, &d->depthTest)) ||
      FAILED(ID3D11Device_CreateDepthStencilState(d->device, &none, &d->noDepth)))
    return "the world's buffers cannot be made";
  return NULL;
}

StandinWorldDrawer* StandinWorldDrawerCreate(ID3D11Device* device, StandinWorldViewFunction view, const char** why) {
  StandinWorldDrawer* d = (StandinWorldDrawer*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof *d);
  if (d == NULL) {
    if (why != NULL) *why = "no memory for the world";
    return NULL;
  }
  d->view = view;
  d->device = device;
  ID3D11Device_AddRef(device);
  const char* failed = view == NULL ? "no world to draw" : MakeShaders(d);
  if (failed == NULL) failed = MakeStates(d);
  if (failed != NULL) {
    if (why != NULL) *why = failed;
    StandinWorldDrawerDestroy(d);
    return NULL;
  }
  return d;
}

static void ReleaseDepth(StandinWorldDrawer* d) {
  if (d->depthView != NULL) ID3D11DepthStencilView_Release(d->depthView);
  if (d->depthTexture != NULL) ID3D11Texture2D_Release(d->depthTexture);
  d->depthView = NULL;
  d->depthTexture = NULL;
}

void StandinWorldDrawerDestroy(StandinWorldDrawer* d) {
  if (d == NULL) return;
  ReleaseDepth(d);
  if (d->noDepth != NULL) ID3D11DepthStencilState_Release(d->noDepth);
  if (d->depthTest != NULL) ID3D11DepthStencilState_Release(d->depthTest);
  if (d->raster != NULL) ID3D11RasterizerState_Release(d->raster);
  if (d->buffer != NULL) ID3D11Buffer_Release(d->buffer);
  if (d->layout != NULL) ID3D11InputLayout_Release(d->layout);
  if (d->pixelShader != NULL) ID3D11PixelShader_Release(d->pixelShader);
  if (d->vertexShader != NULL) ID3D11VertexShader_Release(d->vertexShader);
  if (d->compiler != NULL) FreeLibrary(d->compiler);
  ID3D11Device_Release(d->device);
  HeapFree(GetProcessHeap(), 0, d);
}

static int EnsureDepth(StandinWorldDrawer* d, UINT width, UINT height) {
  if (d->depthView != NULL && d->depthWidth == width && d->depthHeight == height) return 1;
  ReleaseDepth(d);
  D3D11_TEXTURE2D_DESC desc;
  ZeroMemory(&desc, sizeof desc);
  desc.Width = width;
  desc.Height = height;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
  if (FAILED(ID3D11Device_CreateTexture2D(d->device, &desc, NULL, &d->depthTexture)) ||
      FAILED(ID3D11Device_CreateDepthStencilView(d->device, (ID3D11Resource*)d->depthTexture, NULL, &d->depthView))) {
    ReleaseDepth(d);
    return 0;
  }
  d->depthWidth = width;
  d->depthHeight = height;
  return 1;
}

static float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

/* The client's projection: x = 0.5 + right / (depth x tanHalfFov) / 2, y = 0.5 - up / (depth x tanHalfFov /
   aspect) / 2, which is clip space with w = depth. */
static void Project(const StandinWorldDrawer* d, const float p[3], float farPlane, Vertex* v) {
  const StandinWorldCamera* c = &d->scene.camera;
  const float offset[3] = {p[0] - c->position[0], p[1] - c->position[1], p[2] - c->position[2]};
  const float depth = Dot(offset, c->forward);
  v->clip[0] = Dot(offset, c->right) / d->tanHalfFov;
  v->clip[1] = Dot(offset, c->up) / d->tanHalfFovOverAspect;
  v->clip[2] = (depth - NEAR_PLANE) * farPlane / (farPlane - NEAR_PLANE);
  v->clip[3] = depth;
  v->depth = depth;
}

static void Flush(StandinWorldDrawer* d, ID3D11DeviceContext* context) {
  if (d->used == 0) return;
  D3D11_MAPPED_SUBRESOURCE mapped;
  if (SUCCEEDED(ID3D11DeviceContext_Map(context, (ID3D11Resource*)d->buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
    CopyMemory(mapped.pData, d->batch, d->used * sizeof(Vertex));
    ID3D11DeviceContext_Unmap(context, (ID3D11Resource*)d->buffer, 0);
    ID3D11DeviceContext_Draw(context, d->used, 0);
  }
  d->used = 0;
}

static void Triangle(StandinWorldDrawer* d, ID3D11DeviceContext* context, const float* a, const float* b,
                     const float* c, float farPlane, const float colour[3]) {
  if (d->used + 3 > BATCH_VERTICES) Flush(d, context);
  const float* corners[3] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    Vertex* v = &d->batch[d->used++];
    Project(d, corners[i], farPlane, v);
    v->colour[0] = colour[0];
    v->colour[1] = colour[1];
    v->colour[2] = colour[2];
  }
}

static void Rgb(unsigned rgb, float shade, float out[3]) {
  out[0] = (float)((rgb >> 16) & 0xFF) / 255.0f * shade;
  out[1] = (float)((rgb >> 8) & 0xFF) / 255.0f * shade;
  out[2] = (float)(rgb & 0xFF) / 255.0f * shade;
}

static void Ground(StandinWorldDrawer* d, ID3D11DeviceContext* context) {
  const float* eye = d->scene.camera.position;
  const float z = d->scene.ground;
  const float corners[4][3] = {{eye[0] - GROUND_REACH, eye[1] - GROUND_REACH, z},
                               {eye[0] + GROUND_REACH, eye[1] - GROUND_REACH, z},
                               {eye[0] + GROUND_REACH, eye[1] + GROUND_REACH, z},
                               {eye[0] - GROUND_REACH, eye[1] + GROUND_REACH, z}};
  float colour[3];
  Rgb(STANDIN_WORLD_GROUND_RGB, 1.0f, colour);
  Triangle(d, context, corners[0], corners[1], corners[2], GROUND_FAR_PLANE, colour);
  Triangle(d, context, corners[0], corners[2], corners[3], GROUND_FAR_PLANE, colour);
}

/* A box in the shape's frame: its centre `across` along right and `along` along forward, half sizes, and its
   bottom and top above the shape's point. Faces turned towards the light are brighter. */
typedef struct Box {
  float across, along, halfWidth, halfLength, bottom, top;
} Box;

static void DrawBox(StandinWorldDrawer* d, ID3D11DeviceContext* context, const StandinWorldShape* s, const Box* box,
                    unsigned rgb) {
  static const float kLight[3] = {0.40f, -0.60f, 0.70f};
  /* Corner i: bit 0 right or left, bit 1 front or back, bit 2 top or bottom. */
  float corner[8][3];
  for (int i = 0; i < 8; ++i) {
    const float x = box->across + (i & 1 ? box->halfWidth : -box->halfWidth);
    const float y = box->along + (i & 2 ? box->halfLength : -box->halfLength);
    const float z = i & 4 ? box->top : box->bottom;
    for (int k = 0; k < 3; ++k) corner[i][k] = s->position[k] + s->right[k] * x + s->forward[k] * y + s->up[k] * z;
  }
  static const struct {
    int corners[4];
    int axis; /* 0 right, 1 forward, 2 up */
    float sign;
  } kFaces[6] = {{{0, 2, 6, 4}, 0, -1}, {{1, 3, 7, 5}, 0, 1},  {{0, 1, 5, 4}, 1, -1},
                 {{2, 3, 7, 6}, 1, 1},  {{0, 1, 3, 2}, 2, -1}, {{4, 5, 7, 6}, 2, 1}};
  for (int f = 0; f < 6; ++f) {
    const float* axis = kFaces[f].axis == 0 ? s->right : kFaces[f].axis == 1 ? s->forward : s->up;
    const float lit = kFaces[f].sign * Dot(axis, kLight);
    float colour[3];
    Rgb(rgb, 0.55f + 0.45f * (lit > 0 ? lit : 0), colour);
    const int* c = kFaces[f].corners;
    Triangle(d, context, corner[c[0]], corner[c[1]], corner[c[2]], FAR_PLANE, colour);
    Triangle(d, context, corner[c[0]], corner[c[2]], corner[c[3]], FAR_PLANE, colour);
  }
}

static void DrawShape(StandinWorldDrawer* d, ID3D11DeviceContext* context, const StandinWorldShape* s) {
  /* A figure 0.5 m wide and 1.8 m tall with a head; a car 2 x 4.5 x 1.5 m with its cabin behind the middle. */
  static const Box kBody = {0, 0, 0.25f, 0.15f, 0, 1.5f};
  static const Box kHead = {0, 0, 0.12f, 0.12f, 1.56f, 1.8f};
  static const Box kCarBody = {0, 0, 1.0f, 2.25f, 0, 0.9f};
  static const Box kCabin = {0, -0.3f, 0.9f, 1.2f, 0.9f, 1.5f};
  static const Box kProp = {0, 0, 0.3f, 0.3f, 0, 0.6f};
  switch (s->kind) {
    case STANDIN_WORLD_CHARACTER:
      DrawBox(d, context, s, &kBody, STANDIN_WORLD_CHARACTER_RGB);
      DrawBox(d, context, s, &kHead, STANDIN_WORLD_CHARACTER_RGB);
      break;
    case STANDIN_WORLD_CAR:
      DrawBox(d, context, s, &kCarBody, STANDIN_WORLD_CAR_RGB);
      DrawBox(d, context, s, &kCabin, STANDIN_WORLD_CAR_RGB);
      break;
    case STANDIN_WORLD_PROP:
      DrawBox(d, context, s, &kProp, STANDIN_WORLD_PROP_RGB);
      break;
  }
}

static int InSight(const StandinWorldCamera* c, const StandinWorldShape* s) {
  const float offset[3] = {s->position[0] - c->position[0], s->position[1] - c->position[1],
                           s->position[2] - c->position[2]};
  return Dot(offset, offset) <= STANDIN_WORLD_RANGE * STANDIN_WORLD_RANGE && Dot(offset, c->forward) > -LARGEST_SHAPE;
}

void StandinWorldDraw(StandinWorldDrawer* d, ID3D11DeviceContext* context, ID3D11RenderTargetView* target, UINT width,
                      UINT height) {
  d->scene.capacity = SHAPE_CAPACITY;
  d->scene.shapes = d->shapes;
  d->scene.count = 0;
  if (!d->view(&d->scene)) return;
  const StandinWorldCamera* c = &d->scene.camera;
  /* The client draws nothing with any other camera; written so that NaN fails too. */
  if (!(c->fieldOfView > 0.1f && c->fieldOfView < 3.0f && c->aspect > 0.1f)) return;
  if (!EnsureDepth(d, width, height)) return;
  d->tanHalfFov = tanf(c->fieldOfView * 0.5f);
  d->tanHalfFovOverAspect = d->tanHalfFov / c->aspect;

  const UINT stride = sizeof(Vertex), offset = 0;
  const D3D11_VIEWPORT viewport = {0, 0, (float)width, (float)height, 0, 1};
  ID3D11DeviceContext_IASetInputLayout(context, d->layout);
  ID3D11DeviceContext_IASetPrimitiveTopology(context, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  ID3D11DeviceContext_IASetVertexBuffers(context, 0, 1, &d->buffer, &stride, &offset);
  ID3D11DeviceContext_VSSetShader(context, d->vertexShader, NULL, 0);
  ID3D11DeviceContext_PSSetShader(context, d->pixelShader, NULL, 0);
  ID3D11DeviceContext_RSSetState(context, d->raster);
  ID3D11DeviceContext_RSSetViewports(context, 1, &viewport);
  ID3D11DeviceContext_OMSetRenderTargets(context, 1, &target, d->depthView);
  ID3D11DeviceContext_ClearDepthStencilView(context, d->depthView, D3D11_CLEAR_DEPTH, 1.0f, 0);

  /* The ground lies under everything: drawn first and never in front. */
  ID3D11DeviceContext_OMSetDepthStencilState(context, d->noDepth, 0);
  d->used = 0;
  Ground(d, context);
  Flush(d, context);
  ID3D11DeviceContext_OMSetDepthStencilState(context, d->depthTest, 0);
  for (unsigned i = 0; i < d->scene.count && i < SHAPE_CAPACITY; ++i) {
    if (InSight(c, &d->shapes[i])) DrawShape(d, context, &d->shapes[i]);
  }
  Flush(d, context);
  /* The client gets the context as it would without the world. */
  ID3D11DeviceContext_ClearState(context);
}
