#pragma once
// The pages' painted frames as Direct3D 11 textures, drawn behind every overlay window.

#include <d3d11.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "client/runtime/frame/PageFrameSource.h"

namespace qor::client {

class PageTextures {
 public:
  struct Entry {
    ID3D11Texture2D* texture = nullptr;
    ID3D11ShaderResourceView* view = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    std::optional<uint64_t> uploadedSerial;  // none: the texture holds no frame yet
  };

  // The device is borrowed and must outlive this object.
  explicit PageTextures(ID3D11Device* device);
  ~PageTextures();
  PageTextures(const PageTextures&) = delete;
  PageTextures& operator=(const PageTextures&) = delete;

  // One frame of pages, between the frame callback and the ImGui render; needs a current ImGui frame.
  void DrawWebPages(PageFrameSource* source);

  // One visible page's frame: (re)made to its size, uploaded on a new serial, added to the background.
  void UploadPageTexture(std::set<std::string>& seen, const std::string& page, int32_t width, int32_t height,
                         const uint8_t* bgra, uint64_t serial);

  const Entry* Find(const std::string& page) const;
  size_t size() const { return entries_.size(); }

 private:
  bool Create(Entry& entry, int32_t width, int32_t height);
  bool Upload(Entry& entry, const uint8_t* bgra, uint64_t serial);
  static void Release(Entry& entry);

  ID3D11Device* device_;
  ID3D11DeviceContext* context_ = nullptr;
  std::map<std::string, Entry> entries_;
};

}  // namespace qor::client
