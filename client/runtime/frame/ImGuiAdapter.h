#pragma once
// The few places where this Dear ImGui (1.90.1) differs from what the overlay code is written against.

#include <imgui.h>

namespace qor::client {

// Texture ids are plain pointers here, so a Direct3D shader-resource view goes in as it is.
template <typename View>
inline ImTextureID TextureIdOf(View* view) {
  return static_cast<ImTextureID>(view);
}

// The mouse wheel of this frame, in notches.
inline float MouseWheelOf(const ImGuiIO& io) { return io.MouseWheel; }

inline bool MouseButtonDown(const ImGuiIO& io, int button) { return io.MouseDown[button]; }

}  // namespace qor::client
