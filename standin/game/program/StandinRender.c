/* The stand-in game's rendering; see StandinRender.h. Kept plain C: it is part of the stand-in program image. */

#define COBJMACROS
#include "StandinRender.h"

#include "StandinWorldDraw.h"

#include <d3d11.h>
#include <dxgi1_3.h>
#include <shellapi.h>
#include <wchar.h>

struct StandinRenderer {
  StandinSwapChainWay way;
  ID3D11Device* device;
  ID3D11DeviceContext* context;
  IDXGISwapChain* swapChain;
  IDXGISwapChain1* swapChain1; /* the HWND way only */
  StandinWorldDrawer* world;   /* null: the frame stays one colour */
};

static const D3D_FEATURE_LEVEL kLevels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_0};

static HRESULT CreateDevice(StandinRenderer* r) {
  HRESULT hr = D3D11CreateDevice(NULL, D3D_DRIVER_TYPE_HARDWARE, NULL, 0, kLevels, 2, D3D11_SDK_VERSION, &r->device,
                                 NULL, &r->context);
  if (FAILED(hr)) {
    hr = D3D11CreateDevice(NULL, D3D_DRIVER_TYPE_WARP, NULL, 0, kLevels, 2, D3D11_SDK_VERSION, &r->device, NULL,
                           &r->context);
  }
  return hr;
}

static void ClientSize(HWND window, UINT* width, UINT* height) {
  RECT rect;
  *width = 0;
  *height = 0;
  if (GetClientRect(window, &rect)) {
    *width = (UINT)(rect.right - rect.left);
    *height = (UINT)(rect.bottom - rect.top);
  }
  if (*width == 0) *width = 640;
  if (*height == 0) *height = 480;
}

static HRESULT CreateClassic(StandinRenderer* r, HWND window) {
  IDXGIFactory1* factory = NULL;
  HRESULT hr = CreateDXGIFactory1(&IID_IDXGIFactory1, (void**)&factory);
  if (FAILED(hr)) return hr;
  DXGI_SWAP_CHAIN_DESC desc;
  ZeroMemory(&desc, sizeof desc);
  ClientSize(window, &desc.BufferDesc.Width, &desc.BufferDesc.Height);
  desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  desc.BufferCount = 1;
  desc.OutputWindow = window;
  desc.Windowed = TRUE;
  desc.SwapEffect = DXGI_SWAP_EFFECT_SEQUENTIAL;
  hr = IDXGIFactory1_CreateSwapChain(factory, (IUnknown*)r->device, &desc, &r->swapChain);
  IDXGIFactory1_Release(factory);
  return hr;
}

static HRESULT CreateForHwnd(StandinRenderer* r, HWND window) {
  IDXGIFactory2* factory = NULL;
  HRESULT hr = CreateDXGIFactory2(0, &IID_IDXGIFactory2, (void**)&factory);
  if (FAILED(hr)) return hr;
  DXGI_SWAP_CHAIN_DESC1 desc;
  ZeroMemory(&desc, sizeof desc);
  ClientSize(window, &desc.Width, &desc.Height);
  desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  desc.BufferCount = 1;
  desc.SwapEffect = DXGI_SWAP_EFFECT_SEQUENTIAL;
  hr = IDXGIFactory2_CreateSwapChainForHwnd(factory, (IUnknown*)r->device, window, &desc, NULL, NULL, &r->swapChain1);
  IDXGIFactory2_Release(factory);
  if (FAILED(hr)) return hr;
  return IDXGISwapChain1_QueryInterface(r->swapChain1, &IID_IDXGISwapChain, (void**)&r->swapChain);
}

StandinRenderer* StandinRendererCreate(HWND window, StandinSwapChainWay way, const char** why) {
  StandinRenderer* r = (StandinRenderer*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof *r);
  if (r == NULL) return NULL;
  r->way = way;
  if (FAILED(CreateDevice(r))) {
    if (why != NULL) *why = "no Direct3D 11 device";
    StandinRendererDestroy(r);
    return NULL;
  }
  if (FAILED(way == STANDIN_SWAP_CHAIN_HWND ? CreateForHwnd(r, window) : CreateClassic(r, window))) {
    if (why != NULL) *why = "no swap chain";
    StandinRendererDestroy(r);
    return NULL;
  }
  return r;
}

void StandinRendererDestroy(StandinRenderer* r) {
  if (r == NULL) return;
  StandinWorldDrawerDestroy(r->world);
  if (r->swapChain1 != NULL) IDXGISwapChain1_Release(r->swapChain1);
  if (r->swapChain != NULL) IDXGISwapChain_Release(r->swapChain);
  if (r->context != NULL) ID3D11DeviceContext_Release(r->context);
  if (r->device != NULL) ID3D11Device_Release(r->device);
  HeapFree(GetProcessHeap(), 0, r);
}

HRESULT StandinRendererFrame(StandinRenderer* r) {
  ID3D11Texture2D* back = NULL;
  HRESULT hr = IDXGISwapChain_GetBuffer(r->swapChain, 0, &IID_ID3D11Texture2D, (void**)&back);
  if (FAILED(hr)) return hr;
  D3D11_TEXTURE2D_DESC size;
  ID3D11Texture2D_GetDesc(back, &size);
  ID3D11RenderTargetView* view = NULL;
  hr = ID3D11Device_CreateRenderTargetView(r->device, (ID3D11Resource*)back, NULL, &view);
  ID3D11Texture2D_Release(back);
  if (FAILED(hr)) return hr;
  const float colour[4] = {STANDIN_CLEAR_RED / 255.0f, STANDIN_CLEAR_GREEN / 255.0f, STANDIN_CLEAR_BLUE / 255.0f, 1.0f};
  ID3D11DeviceContext_ClearRenderTargetView(r->context, view, colour);
  if (r->world != NULL) StandinWorldDraw(r->world, r->context, view, size.Width, size.Height);
  ID3D11DeviceContext_OMSetRenderTargets(r->context, 1, &view, NULL);
  ID3D11RenderTargetView_Release(view);
  if (r->way == STANDIN_SWAP_CHAIN_HWND) {
    DXGI_PRESENT_PARAMETERS parameters;
    ZeroMemory(&parameters, sizeof parameters);
    return IDXGISwapChain1_Present1(r->swapChain1, 0, 0, &parameters);
  }
  return IDXGISwapChain_Present(r->swapChain, 0, 0);
}

int StandinRendererShowWorld(StandinRenderer* r, StandinWorldViewFunction view, const char** why) {
  StandinWorldDrawerDestroy(r->world);
  r->world = view != NULL ? StandinWorldDrawerCreate(r->device, view, why) : NULL;
  return r->world != NULL;
}

StandinWorldViewFunction StandinWorldViewFromSetting(void) {
  wchar_t value[8];
  const DWORD n = GetEnvironmentVariableW(L"QOR_STANDIN_WORLD", value, 8);
  if (n == 0 || n >= 8 || lstrcmpW(value, L"1") != 0) return NULL;
  /* The program's world lives in its library; a test that links the world in exports it itself. */
  HMODULE world = GetModuleHandleW(L"standin_world.dll");
  if (world == NULL) world = GetModuleHandleW(NULL);
  return (StandinWorldViewFunction)(void*)GetProcAddress(world, STANDIN_WORLD_VIEW_EXPORT);
}

int StandinRendererReadBack(StandinRenderer* r, unsigned char** pixels, UINT* width, UINT* height) {
  ID3D11Texture2D* back = NULL;
  if (FAILED(IDXGISwapChain_GetBuffer(r->swapChain, 0, &IID_ID3D11Texture2D, (void**)&back))) return 0;
  D3D11_TEXTURE2D_DESC desc;
  ID3D11Texture2D_GetDesc(back, &desc);
  desc.Usage = D3D11_USAGE_STAGING;
  desc.BindFlags = 0;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  desc.MiscFlags = 0;
  ID3D11Texture2D* staging = NULL;
  int ok = 0;
  if (SUCCEEDED(ID3D11Device_CreateTexture2D(r->device, &desc, NULL, &staging))) {
    ID3D11DeviceContext_CopyResource(r->context, (ID3D11Resource*)staging, (ID3D11Resource*)back);
    D3D11_MAPPED_SUBRESOURCE mapped;
    unsigned char* out = (unsigned char*)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)desc.Width * desc.Height * 4);
    if (out != NULL &&
        SUCCEEDED(ID3D11DeviceContext_Map(r->context, (ID3D11Resource*)staging, 0, D3D11_MAP_READ, 0, &mapped))) {
      const int bgra = desc.Format == DXGI_FORMAT_B8G8R8A8_UNORM;
      for (UINT y = 0; y < desc.Height; ++y) {
        const unsigned char* row = (const unsigned char*)mapped.pData + (SIZE_T)y * mapped.RowPitch;
        unsigned char* target = out + (SIZE_T)y * desc.Width * 4;
        for (UINT x = 0; x < desc.Width; ++x) {
          target[x * 4 + 0] = row[x * 4 + (bgra ? 2 : 0)];
          target[x * 4 + 1] = row[x * 4 + 1];
          target[x * 4 + 2] = row[x * 4 + (bgra ? 0 : 2)];
          target[x * 4 + 3] = row[x * 4 + 3];
        }
      }
      ID3D11DeviceContext_Unmap(r->context, (ID3D11Resource*)staging, 0);
      *pixels = out;
      *width = desc.Width;
      *height = desc.Height;
      out = NULL;
      ok = 1;
    }
    if (out != NULL) HeapFree(GetProcessHeap(), 0, out);
    ID3D11Texture2D_Release(staging);
  }
  ID3D11Texture2D_Release(back);
  return ok;
}

/* PNG with stored (uncompressed) deflate blocks: no compression library needed. */
static DWORD g_crcTable[256];

static DWORD Crc(DWORD crc, const unsigned char* data, SIZE_T size) {
  if (g_crcTable[1] == 0) {
    for (DWORD n = 0; n < 256; ++n) {
      DWORD c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      g_crcTable[n] = c;
    }
  }
  for (SIZE_T i = 0; i < size; ++i) crc = g_crcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

static int Put(HANDLE file, const void* data, DWORD size) {
  DWORD written = 0;
  return WriteFile(file, data, size, &written, NULL) && written == size;
}

static void BigEndian(unsigned char* out, DWORD value) {
  out[0] = (unsigned char)(value >> 24);
  out[1] = (unsigned char)(value >> 16);
  out[2] = (unsigned char)(value >> 8);
  out[3] = (unsigned char)value;
}

static int Chunk(HANDLE file, const char* type, const unsigned char* data, DWORD size) {
  unsigned char head[8], tail[4];
  BigEndian(head, size);
  CopyMemory(head + 4, type, 4);
  DWORD crc = Crc(0xFFFFFFFFu, head + 4, 4);
  crc = Crc(crc, data, size) ^ 0xFFFFFFFFu;
  BigEndian(tail, crc);
  return Put(file, head, 8) && (size == 0 || Put(file, data, size)) && Put(file, tail, 4);
}

int StandinWritePng(const wchar_t* path, const unsigned char* rgba, UINT width, UINT height) {
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const SIZE_T rowBytes = (SIZE_T)width * 4 + 1;
  const SIZE_T raw = rowBytes * height;
  const SIZE_T blocks = (raw + 65534) / 65535;
  const SIZE_T size = 2 + raw + blocks * 5 + 4;
  if (width == 0 || height == 0 || size > 0x7FFFFFFF) return 0;
  unsigned char* data = (unsigned char*)HeapAlloc(GetProcessHeap(), 0, size);
  if (data == NULL) return 0;
  SIZE_T at = 0;
  data[at++] = 0x78;
  data[at++] = 0x01;
  DWORD a = 1, b = 0;
  SIZE_T done = 0;
  while (done < raw) {
    const SIZE_T n = raw - done < 65535 ? raw - done : 65535;
    data[at++] = done + n == raw ? 1 : 0;
    data[at++] = (unsigned char)n;
    data[at++] = (unsigned char)(n >> 8);
    data[at++] = (unsigned char)~n;
    data[at++] = (unsigned char)(~n >> 8);
    for (SIZE_T i = 0; i < n; ++i) {
      const SIZE_T k = done + i;
      const SIZE_T row = k / rowBytes, column = k % rowBytes;
      const unsigned char byte = column == 0 ? 0 : rgba[row * width * 4 + column - 1];
      data[at++] = byte;
      a = (a + byte) % 65521;
      b = (b + a) % 65521;
    }
    done += n;
  }
  BigEndian(data + at, (b << 16) | a);
  at += 4;

  unsigned char header[13];
  BigEndian(header, width);
  BigEndian(header + 4, height);
  header[8] = 8;  /* bits per channel */
  header[9] = 6;  /* RGBA */
  header[10] = 0; /* deflate */
  header[11] = 0; /* adaptive filters */
  header[12] = 0; /* no interlace */
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  int ok = 0;
  if (file != INVALID_HANDLE_VALUE) {
    ok = Put(file, signature, 8) && Chunk(file, "IHDR", header, 13) && Chunk(file, "IDAT", data, (DWORD)at) &&
         Chunk(file, "IEND", NULL, 0);
    CloseHandle(file);
  }
  HeapFree(GetProcessHeap(), 0, data);
  return ok;
}

/* The render thread of the program. */
static HANDLE g_thread;
static volatile LONG g_stop;
static HWND g_window;
static StandinSwapChainWay g_way;
static UINT g_shotFrame;
static wchar_t g_shotPath[MAX_PATH];
static StandinLogFunction g_log;
static StandinWorldViewFunction g_worldView;

static void Say(const char* text) {
  if (g_log != NULL) g_log(text);
}

static DWORD WINAPI RenderThread(LPVOID unused) {
  (void)unused;
  const char* why = "";
  StandinRenderer* r = StandinRendererCreate(g_window, g_way, &why);
  if (r == NULL) {
    Say(why);
    return 1;
  }
  Say(g_way == STANDIN_SWAP_CHAIN_HWND ? "swap chain made with CreateSwapChainForHwnd, presenting with Present1"
                                       : "swap chain made with CreateSwapChain, presenting with Present");
  if (g_worldView != NULL) Say(StandinRendererShowWorld(r, g_worldView, &why) ? "drawing the world" : why);
  UINT frames = 0;
  /* QOR_STANDIN_FRAME_REPORT set: the frames of every 10 s go to the log, for benchmarks. */
  const int report = GetEnvironmentVariableW(L"QOR_STANDIN_FRAME_REPORT", NULL, 0) > 0;
  ULONGLONG windowStart = GetTickCount64();
  UINT windowFrames = 0;
  while (!InterlockedCompareExchange(&g_stop, 0, 0)) {
    if (FAILED(StandinRendererFrame(r))) {
      Say("present failed");
      break;
    }
    ++frames;
    if (frames == 1) Say("first frame presented");
    ++windowFrames;
    if (report && GetTickCount64() - windowStart >= 10000) {
      char text[64];
      const ULONGLONG ms = GetTickCount64() - windowStart;
      wsprintfA(text, "frames: %u in %u ms", windowFrames, (unsigned)ms);
      Say(text);
      windowStart += ms;
      windowFrames = 0;
    }
    if (frames == g_shotFrame && g_shotPath[0] != 0) {
      unsigned char* pixels = NULL;
      UINT width = 0, height = 0;
      const int saved =
          StandinRendererReadBack(r, &pixels, &width, &height) && StandinWritePng(g_shotPath, pixels, width, height);
      if (pixels != NULL) HeapFree(GetProcessHeap(), 0, pixels);
      Say(saved ? "screenshot written" : "screenshot failed");
    }
    StandinTakeShots(r, frames, g_log);
    StandinFaultAt(frames, g_log);
    Sleep(16);
  }
  StandinRendererDestroy(r);
  return 0;
}

int StandinRenderStart(HWND window, StandinSwapChainWay way, UINT shotFrame, const wchar_t* shotPath,
                       StandinLogFunction log) {
  g_window = window;
  g_way = way;
  g_shotFrame = shotFrame;
  g_shotPath[0] = 0;
  if (shotPath != NULL && lstrlenW(shotPath) < MAX_PATH) lstrcpyW(g_shotPath, shotPath);
  g_log = log;
  g_stop = 0;
  g_thread = CreateThread(NULL, 0, RenderThread, NULL, 0, NULL);
  return g_thread != NULL;
}

void StandinRenderStop(void) {
  if (g_thread == NULL) return;
  InterlockedExchange(&g_stop, 1);
  /* A present may wait on the window's thread, which is the caller's: keep its messages moving. */
  const DWORD until = GetTickCount() + 5000;
  while (MsgWaitForMultipleObjects(1, &g_thread, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0 &&
         (LONG)(until - GetTickCount()) > 0) {
    MSG message;
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  CloseHandle(g_thread);
  g_thread = NULL;
}

/* "--swap-chain=hwnd" or "=classic", "--screenshot=PATH", "--screenshot-frame=N" (default 30); each also from
   the environment (QOR_STANDIN_SWAP_CHAIN, QOR_STANDIN_SCREENSHOT, QOR_STANDIN_SCREENSHOT_FRAME), since the
   launcher passes only the program's path. */
static const wchar_t* Option(wchar_t** args, int count, const wchar_t* name, const wchar_t* variable, wchar_t* buffer,
                             DWORD size) {
  const int length = lstrlenW(name);
  for (int i = 1; args != NULL && i < count; ++i) {
    if (wcsncmp(args[i], name, (size_t)length) == 0 && lstrlenW(args[i] + length) < (int)size) {
      lstrcpyW(buffer, args[i] + length);
      return buffer;
    }
  }
  const DWORD n = GetEnvironmentVariableW(variable, buffer, size);
  return n > 0 && n < size ? buffer : NULL;
}

int StandinRenderStartFromCommandLine(HWND window, StandinLogFunction log) {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  wchar_t way[32], shot[MAX_PATH], frame[16];
  const wchar_t* wayText = Option(args, count, L"--swap-chain=", L"QOR_STANDIN_SWAP_CHAIN", way, 32);
  const wchar_t* shotPath = Option(args, count, L"--screenshot=", L"QOR_STANDIN_SCREENSHOT", shot, MAX_PATH);
  const wchar_t* frameText = Option(args, count, L"--screenshot-frame=", L"QOR_STANDIN_SCREENSHOT_FRAME", frame, 16);
  if (args != NULL) LocalFree(args);
  g_worldView = StandinWorldViewFromSetting();
  UINT shotFrame = 30;
  if (frameText != NULL) {
    shotFrame = 0;
    while (*frameText >= L'0' && *frameText <= L'9') shotFrame = shotFrame * 10 + (UINT)(*frameText++ - L'0');
  }
  const StandinSwapChainWay chosen =
      wayText != NULL && lstrcmpW(wayText, L"hwnd") == 0 ? STANDIN_SWAP_CHAIN_HWND : STANDIN_SWAP_CHAIN_CLASSIC;
  return StandinRenderStart(window, chosen, shotPath != NULL ? shotFrame : 0, shotPath, log);
}
