#include "client/runtime/overlay/WorldProjection.h"

#include <algorithm>
#include <cmath>

namespace qor::client {
namespace {

float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

std::optional<float> FadeIn(float remaining, float fade, float banner) {
  const float a = (1.0f - banner) * std::clamp(remaining / fade, 0.0f, 1.0f);
  if (!(a > 0)) return std::nullopt;
  return a;
}

}  // namespace

bool ProjectPoint(const CameraData& camera, const Vec3& point, ScreenPoint& out, const WorldTextRules& rules) {
  const Vec3 d{point.x - camera.position.x, point.y - camera.position.y, point.z - camera.position.z};
  const float depth = Dot(d, camera.forward);
  if (!(depth >= rules.nearest)) return false;
  out.x = 0.5f + Dot(d, camera.right) * 0.5f / (depth * camera.tanHalfFov);
  out.y = 0.5f - Dot(d, camera.up) * 0.5f / (depth * camera.tanHalfFovOverAspect);
  out.distance = std::sqrt(Dot(d, d));
  return std::isfinite(out.x) && std::isfinite(out.y);
}

bool WithinMargin(const ScreenPoint& p, const WorldTextRules& rules) {
  const float low = -rules.margin;
  const float high = 1.0f + rules.margin;
  return p.x > low && p.x < high && p.y > low && p.y < high;
}

std::optional<float> NameplateAlpha(float distance, float banner, const WorldTextRules& rules) {
  if (!(distance <= rules.nameplateRange)) return std::nullopt;
  return FadeIn(rules.nameplateRange - distance, rules.nameplateFade, banner);
}

std::optional<float> LabelAlpha(float distance, float drawDistance, float banner, const WorldTextRules& rules) {
  if (!(distance <= drawDistance)) return std::nullopt;
  return FadeIn(drawDistance - distance, rules.labelFade, banner);
}

std::optional<Vec3> LabelPoint(const LabelData& label, std::optional<uint16_t> ownId,
                               const std::function<Vec3()>& localPosition,
                               const std::function<std::optional<Vec3>(uint16_t)>& remotePosition) {
  if (label.attached == 0xFFFF) return label.position;
  Vec3 base;
  if (ownId && *ownId == label.attached) {
    base = localPosition();
  } else {
    const std::optional<Vec3> remote = remotePosition(label.attached);
    if (!remote) return std::nullopt;
    base = *remote;
  }
  return Vec3{base.x + label.position.x, base.y + label.position.y, base.z + label.position.z};
}

uint32_t HealthBarColour(float health) {
  const float fraction = std::clamp(health / 100.0f, 0.0f, 1.0f);
  return fraction > 0.3f ? 0xC82828u : 0xFF5A3Cu;
}

}  // namespace qor::client
