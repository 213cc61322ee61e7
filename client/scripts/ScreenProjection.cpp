#include "client/scripts/ScreenProjection.h"

#include <cmath>

namespace qor::client {
namespace {

double Dot(const Vec3& a, double x, double y, double z) { return a.x * x + a.y * y + a.z * z; }

// A broken camera, or a NaN or infinity from a script, gives no answer rather than a useless one.
bool Finite(float a, float b, float c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

}  // namespace

std::optional<ScreenPoint> WorldToScreen(const CameraData& camera, const Vec3& point, float width, float height) {
  const double rx = double{point.x} - camera.position.x;
  const double ry = double{point.y} - camera.position.y;
  const double rz = double{point.z} - camera.position.z;
  const double depth = Dot(camera.forward, rx, ry, rz);
  if (!(depth >= 0.1)) return std::nullopt;
  const double sx = (0.5 + Dot(camera.right, rx, ry, rz) / (2 * depth * camera.tanHalfFov)) * width;
  const double sy = (0.5 - Dot(camera.up, rx, ry, rz) / (2 * depth * camera.tanHalfFovOverAspect)) * height;
  const ScreenPoint screen{static_cast<float>(sx), static_cast<float>(sy),
                           static_cast<float>(std::sqrt(rx * rx + ry * ry + rz * rz))};
  if (!Finite(screen.x, screen.y, screen.distance)) return std::nullopt;
  return screen;
}

std::optional<Vec3> ScreenToWorld(const CameraData& camera, float x, float y, float distance, float width,
                                  float height) {
  if (!(width > 0) || !(height > 0)) return std::nullopt;
  const double u = (double{x} / width - 0.5) * 2 * camera.tanHalfFov;
  const double v = (0.5 - double{y} / height) * 2 * camera.tanHalfFovOverAspect;
  const double dx = u * camera.right.x + camera.forward.x + v * camera.up.x;
  const double dy = u * camera.right.y + camera.forward.y + v * camera.up.y;
  const double dz = u * camera.right.z + camera.forward.z + v * camera.up.z;
  const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (!(length > 0) || !std::isfinite(length)) return std::nullopt;  // a broken camera has no direction
  const double scale = double{distance} / length;
  const Vec3 world{static_cast<float>(camera.position.x + dx * scale),
                   static_cast<float>(camera.position.y + dy * scale),
                   static_cast<float>(camera.position.z + dz * scale)};
  if (!Finite(world.x, world.y, world.z)) return std::nullopt;
  return world;
}

}  // namespace qor::client
