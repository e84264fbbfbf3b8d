// The draw order of a frame: the scene layers, the window, the choices and the system screens,
// the transition over them and the bars, into the back buffer.
#pragma once

// Draws the whole frame into the back buffer.
void composeFrame();
