#include <d3d11.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <map>
#include <vector>

#include "client/runtime/frame/ImGuiAdapter.h"
#include "client/runtime/frame/PageTextures.h"

namespace qor::client {
namespace {

// Pages as the page layer would hand them over, with what it was asked to do.
class FakePages : public PageFrameSource {
 public:
  struct Page {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bgra;
    uint64_t serial = 0;
    bool visible = true;
  };
  struct Mouse {
    int32_t x, y;
    bool left, right, middle;
    float wheel;
  };

  std::map<std::string, Page> pages;
  bool focused = false;
  std::vector<std::pair<int32_t, int32_t>> resizes;
  std::vector<Mouse> mice;

  // Every pixel the same BGRA value, rows packed.
  void Paint(const std::string& name, int32_t width, int32_t height, uint32_t bgra, uint64_t serial) {
    Page& page = pages[name];
    page.width = width;
    page.height = height;
    page.bgra.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < page.bgra.size(); i += 4) {
      for (int b = 0; b < 4; ++b) page.bgra[i + b] = static_cast<uint8_t>(bgra >> (8 * b));
    }
    page.serial = serial;
  }

  void ResizePages(int32_t width, int32_t height) override { resizes.emplace_back(width, height); }
  void ForEachVisibleFrame(const FrameVisitor& visit) override {
    for (const auto& [name, page] : pages) {
      if (page.visible) visit(name, page.width, page.height, page.bgra.data(), page.serial);
    }
  }
  bool HasFocusedPage() override { return focused; }
  void ForwardMouse(int32_t x, int32_t y, bool left, bool right, bool middle, float wheel) override {
    mice.push_back({x, y, left, right, middle, wheel});
  }
};

class PageTexturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_0};
    HRESULT hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 2, D3D11_SDK_VERSION, &device,
                                   nullptr, &context);
    if (FAILED(hr)) {
      hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_WARP, nullptr, 0, levels, 2, D3D11_SDK_VERSION, &device, nullptr,
                             &context);
    }
    ASSERT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(640.7f, 480.2f);
    io.DeltaTime = 1.0f / 60.0f;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    textures = std::make_unique<PageTextures>(device);
  }

  void TearDown() override {
    textures.reset();
    if (ImGui::GetCurrentContext() != nullptr) ImGui::DestroyContext();
    if (context != nullptr) context->Release();
    if (device != nullptr) device->Release();
  }

  // One overlay frame's page drawing; true when the background shows the page's texture.
  bool Frame(const std::string& shown = "") {
    ImGui::NewFrame();
    textures->DrawWebPages(&pages);
    bool drawn = false;
    if (const PageTextures::Entry* entry = textures->Find(shown)) {
      for (const ImDrawCmd& cmd : ImGui::GetBackgroundDrawList()->CmdBuffer) {
        drawn = drawn || (cmd.TextureId == TextureIdOf(entry->view) && cmd.ElemCount > 0);
      }
    }
    ImGui::EndFrame();
    return drawn;
  }

  // The page texture's pixel at (x, y) as BGRA, read back through a staging copy.
  uint32_t PixelOf(const std::string& page, uint32_t x, uint32_t y) {
    const PageTextures::Entry* entry = textures->Find(page);
    if (entry == nullptr || entry->texture == nullptr) return 0;
    D3D11_TEXTURE2D_DESC desc{};
    entry->texture->GetDesc(&desc);
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ID3D11Texture2D* staging = nullptr;
    if (FAILED(device->CreateTexture2D(&desc, nullptr, &staging))) return 0;
    context->CopyResource(staging, entry->texture);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    uint32_t value = 0;
    if (SUCCEEDED(context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped))) {
      value =
          *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(mapped.pData) + y * mapped.RowPitch + x * 4);
      context->Unmap(staging, 0);
    }
    staging->Release();
    return value;
  }

  ID3D11Device* device = nullptr;
  ID3D11DeviceContext* context = nullptr;
  std::unique_ptr<PageTextures> textures;
  FakePages pages;
};

TEST_F(PageTexturesTest, UploadsOnlyWhenThePagePaintedANewFrame) {
  pages.Paint("hud", 5, 3, 0xFF102030, 1);
  EXPECT_TRUE(Frame("hud"));
  EXPECT_EQ(PixelOf("hud", 4, 2), 0xFF102030u);
  EXPECT_EQ(pages.resizes.back(), std::make_pair(640, 480));

  pages.Paint("hud", 5, 3, 0xFFA0B0C0, 1);  // same serial: the texture keeps the frame it has
  EXPECT_TRUE(Frame("hud"));
  EXPECT_EQ(PixelOf("hud", 4, 2), 0xFF102030u);

  pages.Paint("hud", 5, 3, 0xFFA0B0C0, 2);
  EXPECT_TRUE(Frame("hud"));
  EXPECT_EQ(PixelOf("hud", 0, 0), 0xFFA0B0C0u);
  EXPECT_EQ(PixelOf("hud", 4, 2), 0xFFA0B0C0u);
}

TEST_F(PageTexturesTest, ResizedPageGetsANewTextureOfItsSize) {
  pages.Paint("hud", 5, 3, 0xFF102030, 1);
  Frame("hud");
  pages.Paint("hud", 7, 9, 0xFF405060, 2);
  EXPECT_TRUE(Frame("hud"));
  const PageTextures::Entry* entry = textures->Find("hud");
  ASSERT_NE(entry, nullptr);
  D3D11_TEXTURE2D_DESC desc{};
  entry->texture->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 7u);
  EXPECT_EQ(desc.Height, 9u);
  EXPECT_EQ(desc.Format, DXGI_FORMAT_B8G8R8A8_UNORM);
  EXPECT_EQ(desc.Usage, D3D11_USAGE_DYNAMIC);
  EXPECT_EQ(PixelOf("hud", 6, 8), 0xFF405060u);
}

TEST_F(PageTexturesTest, HiddenPageIsReleasedInTheSameFrame) {
  pages.Paint("hud", 4, 4, 0xFF102030, 1);
  pages.Paint("map", 4, 4, 0xFF405060, 1);
  Frame();
  ID3D11Texture2D* hudTexture = textures->Find("hud")->texture;
  hudTexture->AddRef();

  pages.pages["hud"].visible = false;
  EXPECT_TRUE(Frame("map"));
  EXPECT_EQ(textures->Find("hud"), nullptr);
  EXPECT_NE(textures->Find("map"), nullptr);
  EXPECT_EQ(hudTexture->Release(), 0u) << "our reference was the last one";
}

TEST_F(PageTexturesTest, MouseGoesToAFocusedPageUnlessTheOverlayWantsIt) {
  pages.Paint("hud", 4, 4, 0xFF102030, 1);
  ImGuiIO& io = ImGui::GetIO();
  io.AddMousePosEvent(10.7f, 20.2f);
  io.AddMouseButtonEvent(1, true);
  Frame();
  EXPECT_TRUE(pages.mice.empty()) << "no page has focus";

  pages.focused = true;
  Frame();
  ASSERT_EQ(pages.mice.size(), 1u);
  EXPECT_EQ(pages.mice[0].x, 10);
  EXPECT_EQ(pages.mice[0].y, 20);
  EXPECT_FALSE(pages.mice[0].left);
  EXPECT_TRUE(pages.mice[0].right);

  // An overlay window under the mouse keeps it.
  ImGui::NewFrame();
  io.WantCaptureMouse = true;
  textures->DrawWebPages(&pages);
  ImGui::EndFrame();
  EXPECT_EQ(pages.mice.size(), 1u);
}

}  // namespace
}  // namespace qor::client
