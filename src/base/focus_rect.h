// A control of a screen as the keyboard and pad focus sees it: its game-screen rectangle, right
// and bottom exclusive. Screens list theirs; core orders them, moves the focus and presses.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct FocusRect {
  FocusRect() = default;
  FocusRect(int left, int top, int right, int bottom, std::string spoken = {})
      : x1(left), y1(top), x2(right), y2(bottom), label(std::move(spoken)) {}
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::string label;  // what self-voicing says when the control takes the focus (CP932; "" none)
  bool operator==(const FocusRect& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
  bool empty() const { return x2 <= x1 || y2 <= y1; }
};

using FocusRects = std::vector<FocusRect>;
