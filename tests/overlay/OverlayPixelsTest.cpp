// The overlay on a real swap chain made the way the stand-in game makes it: the client's Present hook draws the
// status screen, then a nameplate and the server's chat line, and the back buffer shows them.

#include <d3d11.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <windows.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StandinRender.h"
#include "client/net/NetClient.h"
#include "client/runtime/frame/DxgiHooks.h"
#include "client/runtime/overlay/Overlay.h"
#include "platform/hook/HookEngine.h"
#include "tests/overlay/OverlayHarness.h"
#include "tests/peers/game_server/GameServerPeer.h"
#include "tests/support/Desktop.h"

namespace qor::client {
namespace {

namespace w = qor::test::wire;
constexpr int64_t kMs = 1'000'000;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Image {
  std::vector<uint8_t> rgba;
  UINT width = 0;
  UINT height = 0;
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4];
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  }
  // Pixels within `tolerance` of that colour in every channel, in the box [x0, x1) x [y0, y1).
  int Count(uint32_t rgb, int x0, int y0, int x1, int y1, int tolerance = 0) const {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min<int>(y1, static_cast<int>(height)); ++y) {
      for (int x = std::max(x0, 0); x < std::min<int>(x1, static_cast<int>(width)); ++x) {
        const uint32_t p = At(x, y);
        bool within = true;
        for (int shift : {0, 8, 16}) {
          within = within &&
                   std::abs(static_cast<int>(p >> shift & 0xFF) - static_cast<int>(rgb >> shift & 0xFF)) <= tolerance;
        }
        n += within ? 1 : 0;
      }
    }
    return n;
  }
};

HWND MakeWindow() { return qor::test::MakeTestWindow(L"qor_overlay_pixels", L"overlay", kWidth, kHeight); }

std::function<void()> g_frame;
void FrameCallback() {
  if (g_frame) g_frame();
}

constexpr uint32_t kClear = STANDIN_CLEAR_RED << 16 | STANDIN_CLEAR_GREEN << 8 | STANDIN_CLEAR_BLUE;

class OverlayPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    const hook::HookStatus status = hook::InitializeHooks();
    ASSERT_TRUE(status == hook::HookStatus::Ok || status == hook::HookStatus::AlreadyInitialized);
    ASSERT_TRUE(InstallDxgiHooks(FrameCallback));
    window = MakeWindow();
    ASSERT_NE(window, nullptr);
    const char* why = "";
    renderer = StandinRendererCreate(window, STANDIN_SWAP_CHAIN_CLASSIC, &why);
    ASSERT_NE(renderer, nullptr) << why;
    OverlayOptions options;
    options.steadyClock = [this] { return now; };
    options.platform = std::make_unique<test::HeldKeys>(&keys, &ours, &opened);
    overlay = std::make_unique<Overlay>(std::move(options));
    g_frame = [this] { overlay->Draw(frame); };
  }
  void TearDown() override {
    g_frame = nullptr;
    if (renderer != nullptr) StandinRendererDestroy(renderer);
    if (window != nullptr) DestroyWindow(window);
  }

  // One presented frame, `ms` later on the overlay's clock; the back buffer after it.
  Image Present(int64_t ms = 16) {
    now += ms * kMs;
    EXPECT_TRUE(SUCCEEDED(StandinRendererFrame(renderer)));
    Image image;
    unsigned char* pixels = nullptr;
    if (StandinRendererReadBack(renderer, &pixels, &image.width, &image.height) != 0) {
      image.rgba.assign(pixels, pixels + static_cast<size_t>(image.width) * image.height * 4);
      HeapFree(GetProcessHeap(), 0, pixels);
    }
    return image;
  }
  void Keep(const Image& image, const wchar_t* name) {
    StandinWritePng(name, image.rgba.data(), image.width, image.height);
  }

  HWND window = nullptr;
  StandinRenderer* renderer = nullptr;
  test::SceneGame game;
  std::set<int> keys;
  bool ours = true;
  std::vector<std::string> opened;
  int64_t now = 10'000 * kMs;
  OverlayFrame frame;
  std::unique_ptr<Overlay> overlay;
};

TEST_F(OverlayPixels, StatusScreenThenNameplateAndChatOnTheGamesFrame) {
  test::GameServerPeer server;
  ASSERT_NE(server.port(), 0);
  server.AnswerHelloWithWelcome(w::Welcome{});
  server.SetAfterWelcome({w::BuildResourceCount(0, 0), w::BuildPlayerJoined(5, "Bob"),
                          w::BuildPlayerStates({{5, w::Quantised(0, 100, 0)}}),
                          w::BuildChat("Welcome to the demo server", 0x80FF80)});
  NetClient net(&game, "Tester");
  net.SetChatSink([this](const std::string& text, uint32_t colour) { overlay->PushChatLine(text, colour); });
  game.inWorld = false;
  frame.game = &game;
  frame.net = &net;
  frame.serverHost = "127.0.0.1";
  frame.port = server.port();
  ASSERT_TRUE(net.Connect("127.0.0.1", server.port()));

  const Image status = Present();
  Keep(status, L"overlay_status.png");
  ASSERT_EQ(status.width, static_cast<UINT>(kWidth));
  EXPECT_EQ(status.At(kWidth / 2, 5), 0x0B0B0Bu) << "the backdrop covers the game";
  EXPECT_EQ(status.Count(kClear, 0, 0, kWidth, kHeight), 0) << "nothing of the game shows through";
  // The brand's last letter is red, the others light; the logo's red brim lies above the brand.
  const int brandTop = kHeight / 2 - 200 + 116 + 26;
  EXPECT_GT(status.Count(0xDC2F2C, kWidth / 2, brandTop, kWidth, brandTop + 100), 200);
  EXPECT_EQ(status.Count(0xDC2F2C, 0, brandTop, kWidth / 2 - 60, brandTop + 100), 0);
  EXPECT_GT(status.Count(0xF2F2F2, kWidth / 2 - 200, brandTop, kWidth / 2, brandTop + 100), 200);

  ASSERT_TRUE(server.WaitUntil([&] {
    net.Service();
    Present();
    return net.state() == ConnectionState::Joined && !net.remotePlayers().empty() &&
           !overlay->chat().history().lines().empty();
  }));
  game.inWorld = true;
  game.characters[5] = Vec3{0, 10, -2.05f};  // its nameplate point at the centre of the view
  for (int i = 0; i < 30; ++i) Present(100);
  ASSERT_FLOAT_EQ(overlay->banner().alpha(), 0.0f);
  const Image world = Present();
  Keep(world, L"overlay_world.png");
  EXPECT_EQ(world.At(kWidth - 20, 20), kClear) << "the game shows again";
  // The name stands above the point, white with a black outline.
  EXPECT_GT(world.Count(0xFFFFFF, kWidth / 2 - 40, kHeight / 2 - 32, kWidth / 2 + 40, kHeight / 2 + 1), 20);
  EXPECT_GT(world.Count(0x000000, kWidth / 2 - 40, kHeight / 2 - 32, kWidth / 2 + 40, kHeight / 2 + 1, 0x30), 20);
  EXPECT_EQ(world.Count(0xFFFFFF, kWidth / 2 - 40, kHeight / 2 + 2, kWidth / 2 + 40, kHeight / 2 + 40), 0);
  // The chat line, in its colour over a black shadow, in the chat's box at the lower left.
  const int chatLeft = static_cast<int>(kWidth * 0.015f);
  const int chatBottom = static_cast<int>(kHeight * 0.62f);
  const int chatRight = chatLeft + kWidth * 38 / 100;
  EXPECT_GT(world.Count(0x80FF80, chatLeft, chatBottom - 60, chatRight, chatBottom, 0x20), 50);
  EXPECT_GT(world.Count(0x000000, chatLeft, chatBottom - 60, chatRight, chatBottom, 0x30), 20);
  EXPECT_EQ(world.Count(0x80FF80, 0, 0, kWidth, chatBottom - 60, 0x20), 0);
  EXPECT_EQ(world.Count(0x80FF80, 0, chatBottom, kWidth, kHeight, 0x20), 0);
  // Idle, the chat is its lines only: no frame around them.
  EXPECT_EQ(world.At(chatRight - 10, chatBottom - 100), kClear);
  EXPECT_EQ(world.At(chatRight - 1, chatBottom - 100), kClear);
}

}  // namespace
}  // namespace qor::client
