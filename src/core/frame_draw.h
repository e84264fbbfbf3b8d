// The frame: what moves on in it (shake, transition, the window's fade, the page's reveal, the
// buttons and the click icon), then the draw order (the scene layers, the window, the choices and
// the system screens, the transition over them and the bars) into the back buffer, then what
// acts once it is drawn (the tags the reveal reached, the decision blink, the end of a
// transition).
#pragma once

// Moves the frame's shake, transition, window, page reveal and click icon on.
void advanceFrame();
// Draws the frame into the back buffer; 1 when the transition's old screen could not be drawn.
int drawFrame();
// After drawing: applies the tags the reveal reached, counts the decision blink down, ends a
// finished transition and clears framesBehind.
void settleFrame(int drawResult);
// One frame of composition: advanceFrame, drawFrame, settleFrame.
void composeFrame();
