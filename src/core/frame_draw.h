// The frame: what moves on in it (shake, transition), then the draw order (the scene layers,
// the window, the choices and the system screens, the transition over them and the bars) into
// the back buffer, then what ends once it is drawn.
#pragma once

// Moves the frame's shake and transition on, after taking a pending old-screen capture.
void advanceFrame();
// Draws the frame into the back buffer; 1 when the transition's old screen could not be drawn.
int drawFrame();
// After drawing: ends a finished transition and clears framesBehind.
void settleFrame(int drawResult);
// One frame of composition: advanceFrame, drawFrame, settleFrame.
void composeFrame();
