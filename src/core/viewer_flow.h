// The viewer seen from the story: opening it with its return point, acting on its presses,
// the recollection of a scene and its end.
#pragma once

#include <string>

// VIEWER n: remembers where the script goes on and opens viewer n from "_view".
void enterViewer(int n);
// A press on the viewer; closing refreshes the window menu, a scene starts a recollection.
void pressViewer(int bits);
// Closes the viewer and refreshes the window menu.
void leaveViewer();
// Starts the recollection of a scene target ("script" or "script.label").
void startRecollection(const std::string& target);
// Ends the recollection: back to the point the viewer was opened from, and the viewer again.
void endRecollection();

struct ViewerReturnPoint {
  std::string script;
  unsigned position = 0;
  int blockDepth = 0;
  int viewer = 0;
};
extern ViewerReturnPoint gViewerReturn;
