#pragma once
// A 2-D affine transform as GDI+ writes it: points are row vectors,
// (x', y') = (x, y) * [m11 m12; m21 m22] + (dx, dy). A transform prepended to
// M acts before M; one appended acts after it.
#include <cmath>
#include <optional>

namespace platform::gdiplus {

struct Affine {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

  static Affine Scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Affine Translate(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
  // Clockwise on the screen (y down) for a positive angle, in degrees. Quarter
  // turns are exact, so a turned picture lands on whole pixels.
  static Affine Rotate(double degrees) {
    double turns = degrees / 90;
    double c, s;
    if (turns == std::floor(turns)) {
      constexpr double kCos[] = {1, 0, -1, 0};
      const int quarter = static_cast<int>(std::fmod(std::fmod(turns, 4) + 4, 4));
      c = kCos[quarter];
      s = kCos[(quarter + 3) % 4];
    } else {
      const double radians = degrees * M_PI / 180;
      c = std::cos(radians);
      s = std::sin(radians);
    }
    return {c, s, -s, c, 0, 0};
  }

  // This transform, then `after`.
  Affine Then(const Affine& after) const {
    return {m11 * after.m11 + m12 * after.m21, m11 * after.m12 + m12 * after.m22,
            m21 * after.m11 + m22 * after.m21, m21 * after.m12 + m22 * after.m22,
            dx * after.m11 + dy * after.m21 + after.dx, dx * after.m12 + dy * after.m22 + after.dy};
  }

  void Apply(double x, double y, double& outX, double& outY) const {
    outX = x * m11 + y * m21 + dx;
    outY = x * m12 + y * m22 + dy;
  }

  bool IsFinite() const {
    return std::isfinite(m11) && std::isfinite(m12) && std::isfinite(m21) && std::isfinite(m22) &&
           std::isfinite(dx) && std::isfinite(dy);
  }

  // None when the transform flattens the plane.
  std::optional<Affine> Inverse() const {
    const double det = m11 * m22 - m12 * m21;
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    Affine inv{m22 / det, -m12 / det, -m21 / det, m11 / det, 0, 0};
    inv.dx = -(dx * inv.m11 + dy * inv.m21);
    inv.dy = -(dx * inv.m12 + dy * inv.m22);
    if (!inv.IsFinite()) return std::nullopt;
    return inv;
  }
};

}  // namespace platform::gdiplus
