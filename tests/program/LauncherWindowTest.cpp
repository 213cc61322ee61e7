#include "launcher/LauncherWindow.h"

#include <imgui.h>
#include <imgui_impl_dx11.h>
#include <imgui_impl_win32.h>

#include <gtest/gtest.h>

namespace qor::launcher {
namespace {

class LauncherWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterLauncherClass(GetModuleHandleW(nullptr));
    window_ = CreateLauncherWindow(GetModuleHandleW(nullptr), 1.0f);
    ASSERT_NE(window_, nullptr);
    TakePendingResize();
  }
  void TearDown() override {
    if (IsWindow(window_)) {
      DestroyWindow(window_);
    }
  }
  HWND window_ = nullptr;
};

TEST_F(LauncherWindowTest, ProcedureKeepsTheMinimumSizeTheResizeAndTheAltKey) {
  wchar_t title[32] = {};
  GetWindowTextW(window_, title, 32);
  EXPECT_STREQ(title, L"Tarvex");

  MINMAXINFO info{};
  EXPECT_EQ(SendMessageW(window_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(info.ptMinTrackSize.x, 980);
  EXPECT_EQ(info.ptMinTrackSize.y, 600);

  SendMessageW(window_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(1200, 700));
  SendMessageW(window_, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));  // a minimise keeps what was pending
  const std::optional<ClientSize> size = TakePendingResize();
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(size->width, 1200u);
  EXPECT_EQ(size->height, 700u);
  EXPECT_FALSE(TakePendingResize().has_value());
  SendMessageW(window_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(0, 700));
  EXPECT_FALSE(TakePendingResize().has_value());

  EXPECT_EQ(SendMessageW(window_, WM_SYSCOMMAND, SC_KEYMENU | 0x3, 0), 0);

  DestroyWindow(window_);
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 0u);
}

TEST_F(LauncherWindowTest, WindowIsSizedByScaleAndNeverSmallerThanTheMinimum) {
  RECT rect{};
  GetWindowRect(window_, &rect);
  EXPECT_EQ(rect.right - rect.left, 1100);
  EXPECT_EQ(rect.bottom - rect.top, 680);
  SetWindowPos(window_, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
  GetWindowRect(window_, &rect);
  EXPECT_EQ(rect.right - rect.left, 980);
  EXPECT_EQ(rect.bottom - rect.top, 600);

  HWND scaled = CreateLauncherWindow(GetModuleHandleW(nullptr), 1.5f);
  ASSERT_NE(scaled, nullptr);
  GetWindowRect(scaled, &rect);
  EXPECT_EQ(rect.right - rect.left, 1650);
  EXPECT_EQ(rect.bottom - rect.top, 1020);
  DestroyWindow(scaled);
}

// Counts the rounds; closes the window after a few.
class CountingClient : public LoopClient {
 public:
  explicit CountingClient(HWND window) : window_(window) {}
  bool RestartRequested() override { return false; }
  void Tick() override {
    if (++ticks == 5) {
      PostMessageW(window_, WM_CLOSE, 0, 0);
    }
  }
  void Draw() override {
    ++draws;
    ImGui::Begin("frame");
    ImGui::TextUnformatted("frame");
    ImGui::End();
  }
  int ticks = 0;
  int draws = 0;

 private:
  HWND window_;
};

TEST_F(LauncherWindowTest, LoopDrawsNothingWhileMinimisedAndEndsOnClose) {
  GraphicsDevice graphics;
  ASSERT_TRUE(SUCCEEDED(CreateGraphicsDevice(window_, graphics)));
  ASSERT_TRUE(CreateRenderTarget(graphics));
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui_ImplWin32_Init(window_);
  ImGui_ImplDX11_Init(graphics.device, graphics.context);
  const LoopOptions options{std::chrono::milliseconds(1), 0};

  ShowWindow(window_, SW_SHOWMINNOACTIVE);
  ASSERT_TRUE(IsIconic(window_));
  CountingClient minimised(window_);
  RunMainLoop(window_, graphics, minimised, L".", options);
  EXPECT_EQ(minimised.ticks, 5);
  EXPECT_EQ(minimised.draws, 0);

  ImGui_ImplDX11_Shutdown();
  ImGui_ImplWin32_Shutdown();
  ImGui::DestroyContext();
  graphics.Release();
  EXPECT_FALSE(IsWindow(window_));
}

TEST_F(LauncherWindowTest, LoopDrawsEveryRoundAndResizesTheBuffers) {
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  GraphicsDevice graphics;
  ASSERT_TRUE(SUCCEEDED(CreateGraphicsDevice(window_, graphics)));
  ASSERT_TRUE(CreateRenderTarget(graphics));
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui_ImplWin32_Init(window_);
  ImGui_ImplDX11_Init(graphics.device, graphics.context);
  SendMessageW(window_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 400));

  CountingClient client(window_);
  RunMainLoop(window_, graphics, client, L".", LoopOptions{std::chrono::milliseconds(1), 0});
  EXPECT_EQ(client.ticks, 5);
  EXPECT_EQ(client.draws, 5);  // the close is taken in the sixth round, before its tick
  DXGI_SWAP_CHAIN_DESC desc{};
  graphics.swapChain->GetDesc(&desc);
  EXPECT_EQ(desc.BufferDesc.Width, 640u);
  EXPECT_EQ(desc.BufferDesc.Height, 400u);

  ImGui_ImplDX11_Shutdown();
  ImGui_ImplWin32_Shutdown();
  ImGui::DestroyContext();
  graphics.Release();
}

}  // namespace
}  // namespace qor::launcher
