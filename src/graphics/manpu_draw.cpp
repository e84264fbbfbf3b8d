// Drawing the manpu slots: sub-pictures, then the main frame, flat or turned in depth.
#include <algorithm>
#include <cmath>

#include "graphics/composition.h"
#include "graphics/manpu_internal.h"
#include "platform/platform.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double angleOf(int turn) { return turn * kPi / 128.0; }
// Zoom as a factor, at most 100 times either way: a table may hold any number.
double zoomOf(int perMille) { return std::clamp(perMille, -100000, 100000) / 1000.0; }

const ManpuFrame* drawable(const ManpuSlot& m, int n) {
  if (n < 1 || n > (int)m.frames.size()) return nullptr;
  const ManpuFrame& f = m.frames[n - 1];
  return f.texture >= 0 ? &f : nullptr;
}

// The corners (top-left, top-right, bottom-right, bottom-left) of a w x h frame turned by R in
// its plane, then by RY about the vertical axis and RX about the horizontal one, seen from the
// distance D and placed about (px, py).
void perspectiveCorners(const ManpuSlot& m, int w, int h, double px, double py, double X[4], double Y[4]) {
  const double hw = w * zoomOf(m.zoom) / 2, hh = h * zoomOf(m.zoom) / 2;
  const double cx[4] = {-hw, hw, hw, -hw}, cy[4] = {-hh, -hh, hh, hh};
  const double r = angleOf(m.turn), b = angleOf(m.turnY), c = angleOf(m.turnX);
  const double d = m.distance == 0 ? 1.0 : (double)m.distance;
  for (int k = 0; k < 4; ++k) {
    double x1 = cx[k] * std::cos(r) - cy[k] * std::sin(r);
    double y1 = cx[k] * std::sin(r) + cy[k] * std::cos(r);
    double x2 = x1 * std::cos(b);
    double z2 = -x1 * std::sin(b);
    double y3 = y1 * std::cos(c) - z2 * std::sin(c);
    double z3 = y1 * std::sin(c) + z2 * std::cos(c);
    X[k] = px + (d + z3) * x2 / d;
    Y[k] = py + (d + z3) * y3 / d;
  }
}

// Mirrored in one axis: the corners run the other way round.
bool mirrored(const double X[4], const double Y[4]) {
  double area = 0;
  for (int k = 0; k < 4; ++k) area += X[k] * Y[(k + 1) % 4] - X[(k + 1) % 4] * Y[k];
  return area < 0;
}

void drawSubPictures(const ManpuSlot& m, double sx, double sy) {
  for (const ManpuSubPicture& s : m.subs) {
    const ManpuFrame* f = drawable(m, s.frame);
    if (!f) continue;
    platSetBlendAlpha(std::clamp(s.opacity, 0, 255));
    if (m.corner) {
      platDrawTexture((int)sx + s.x, (int)sy + s.y, f->texture, true);
      continue;
    }
    int px = (int)sx + m.anchorX + s.x, py = (int)sy + m.anchorY + s.y;
    if (s.zoom == 1000 && s.turn == 0) {
      platDrawTexture(px - f->width / 2, py - f->height / 2, f->texture, true);
    } else {
      double z = zoomOf(s.zoom);
      platDrawRotated(px, py, f->width / 2.0, f->height / 2.0, z, z, angleOf(s.turn), f->texture, true);
    }
  }
}

void drawMainFrame(const ManpuSlot& m, double sx, double sy) {
  int px = (int)sx + m.anchorX + m.x, py = (int)sy + m.anchorY + m.y;
  const ManpuFrame* f = drawable(m, manpuShownFrame(m));
  if (!f) return;
  platSetBlendAlpha(std::clamp(m.opacity, 0, 255));
  if (m.turnX == 0 && m.turnY == 0) {
    if (m.zoom == 1000 && m.turn == 0) {
      platDrawTexture(px - f->width / 2, py - f->height / 2, f->texture, true);
    } else {
      double z = zoomOf(m.zoom);
      platDrawRotated(px, py, f->width / 2.0, f->height / 2.0, z, z, angleOf(m.turn), f->texture, true);
    }
    return;
  }
  double X[4], Y[4];
  perspectiveCorners(m, f->width, f->height, px, py, X, Y);
  // A corner thrown past any screen (a tiny distance with a huge zoom) draws nothing sensible.
  for (int k = 0; k < 4; ++k)
    if (!(std::fabs(X[k]) < 1e8 && std::fabs(Y[k]) < 1e8)) return;
  platDrawQuad(X[0], Y[0], X[1], Y[1], X[2], Y[2], X[3], Y[3], f->texture, true);
}

}  // namespace

int manpuShownFrame(const ManpuSlot& m) {
  if (m.frame < 1 || m.frame > (int)m.frames.size()) return 0;
  if (m.turnX == 0 && m.turnY == 0) return m.frame;
  const ManpuFrame& f = m.frames[m.frame - 1];
  double X[4], Y[4];
  perspectiveCorners(m, f.width, f.height, 0, 0, X, Y);
  if (mirrored(X, Y) && m.frame + 1 <= (int)m.frames.size()) return m.frame + 1;
  return m.frame;
}

void drawManpus(int layer, int dx, int dy) {
  double sx = gScreen.offsetX + dx, sy = gScreen.offsetY + dy;
  for (const ManpuSlot& m : gManpus) {
    if (m.state == 0 || m.layer != layer) continue;
    drawSubPictures(m, sx, sy);
    drawMainFrame(m, sx, sy);
  }
  platSetBlendAlpha(255);
}
