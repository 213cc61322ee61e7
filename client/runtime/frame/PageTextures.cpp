#include "client/runtime/frame/PageTextures.h"

#include <cstring>

#include "client/runtime/frame/ImGuiAdapter.h"

namespace qor::client {

PageTextures::PageTextures(ID3D11Device* device) : device_(device) {
  if (device_ != nullptr) device_->GetImmediateContext(&context_);
}

PageTextures::~PageTextures() {
  for (auto& [name, entry] : entries_) Release(entry);
  if (context_ != nullptr) context_->Release();
}

void PageTextures::Release(Entry& entry) {
  if (entry.view != nullptr) entry.view->Release();
  if (entry.texture != nullptr) entry.texture->Release();
  entry.view = nullptr;
  entry.texture = nullptr;
  entry.width = 0;
  entry.height = 0;
  entry.uploadedSerial.reset();
}

const PageTextures::Entry* PageTextures::Find(const std::string& page) const {
  const auto it = entries_.find(page);
  return it == entries_.end() ? nullptr : &it->second;
}

bool PageTextures::Create(Entry& entry, int32_t width, int32_t height) {
  if (device_ == nullptr || width <= 0 || height <= 0) return false;
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = static_cast<UINT>(width);
  desc.Height = static_cast<UINT>(height);
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_DYNAMIC;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
  if (FAILED(device_->CreateTexture2D(&desc, nullptr, &entry.texture))) {
    entry.texture = nullptr;
    return false;
  }
  if (FAILED(device_->CreateShaderResourceView(entry.texture, nullptr, &entry.view))) {
    entry.view = nullptr;
    Release(entry);
    return false;
  }
  entry.width = width;
  entry.height = height;
  // A new texture holds nothing yet, whatever serial the old one had shown.
  entry.uploadedSerial.reset();
  return true;
}

bool PageTextures::Upload(Entry& entry, const uint8_t* bgra, uint64_t serial) {
  D3D11_MAPPED_SUBRESOURCE mapped{};
  if (context_ == nullptr || FAILED(context_->Map(entry.texture, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
    return false;  // the serial stays, so the next frame tries again
  }
  const size_t rowBytes = static_cast<size_t>(entry.width) * 4;
  auto* target = static_cast<uint8_t*>(mapped.pData);
  for (int32_t row = 0; row < entry.height; ++row) {
    std::memcpy(target + static_cast<size_t>(row) * mapped.RowPitch, bgra + static_cast<size_t>(row) * rowBytes,
                rowBytes);
  }
  context_->Unmap(entry.texture, 0);
  entry.uploadedSerial = serial;
  return true;
}

void PageTextures::UploadPageTexture(std::set<std::string>& seen, const std::string& page, int32_t width,
                                     int32_t height, const uint8_t* bgra, uint64_t serial) {
  seen.insert(page);
  Entry& entry = entries_[page];
  if (entry.texture != nullptr && (entry.width != width || entry.height != height)) Release(entry);
  if (entry.texture == nullptr && !Create(entry, width, height)) return;
  if (entry.uploadedSerial != serial) Upload(entry, bgra, serial);
  ImGui::GetBackgroundDrawList()->AddImage(TextureIdOf(entry.view), ImVec2(0, 0),
                                           ImVec2(static_cast<float>(width), static_cast<float>(height)), ImVec2(0, 0),
                                           ImVec2(1, 1), IM_COL32_WHITE);
}

void PageTextures::DrawWebPages(PageFrameSource* source) {
  if (source == nullptr) return;
  const ImGuiIO& io = ImGui::GetIO();
  source->ResizePages(static_cast<int32_t>(io.DisplaySize.x), static_cast<int32_t>(io.DisplaySize.y));
  std::set<std::string> seen;
  source->ForEachVisibleFrame([&](const std::string& page, int32_t width, int32_t height, const uint8_t* bgra,
                                  uint64_t serial) { UploadPageTexture(seen, page, width, height, bgra, serial); });
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (seen.count(it->first) != 0) {
      ++it;
      continue;
    }
    Release(it->second);
    it = entries_.erase(it);
  }
  if (source->HasFocusedPage() && !io.WantCaptureMouse) {
    source->ForwardMouse(static_cast<int32_t>(io.MousePos.x), static_cast<int32_t>(io.MousePos.y),
                         MouseButtonDown(io, 0), MouseButtonDown(io, 1), MouseButtonDown(io, 2), MouseWheelOf(io));
  }
}

}  // namespace qor::client
