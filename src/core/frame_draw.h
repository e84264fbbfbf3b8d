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
// One frame of composition: advanceFrame, drawFrame where the frame changed, settleFrame.
// The drawing first runs as a summary (platBeginFrameSummary): a frame that would come out as
// the back buffer holds it is not drawn, one that changes in a rectangle is drawn there only.
// A frame known to change all over (a transition, a shake) is drawn at once.
void composeFrame();
// Draws every frame in full, without summaries, as a reference for tests (ZOLT_DRAW_EVERY_FRAME=1).
void setDrawEveryFrame(bool on);
bool drawEveryFrame();
// Frames composed since the start of the run, how many of them were drawn (in part or in full;
// the others were found unchanged) and how many were drawn without a summary first.
struct FrameDrawCounts {
  int composed = 0, drawn = 0, drawnInFull = 0;
  // Steps the state proved still (drawingKnownStill), composed without drawing or a summary;
  // under setCheckKnownStill, summed up all the same, and knownStillDrawn counts those found changed.
  int knownStill = 0, knownStillDrawn = 0;
};
FrameDrawCounts frameDrawCounts();
void resetFrameDrawCounts();
// How many of the next frame steps are known to change nothing on the screen and nothing the
// game's timing hangs on, from the state alone: a message wait with everything settled (no
// typing, fade, transition, shake, due SYNC event, voice, sound fade, skip or auto mode, no
// button or key held, no screen or panel open). Only the click icon moves then, and the count
// reaches the step that shows its next frame. 0 when anything else may move.
int stillStepsAhead();
// The state proves that the next frame step draws what the step before drew: a message wait that
// stillStepsAhead finds still beyond this step, with no zoom or manpu program running. (Used only
// after a step that drew nothing, so that the back buffer holds that frame.)
bool drawingKnownStill();
// The steps the window runs back to back ahead of its sleep, after the first (which sums its
// frame up and so sees what the last look at the window's events changed): a step the state
// proves still (drawingKnownStill, taken before the click icon moves on) is neither drawn nor
// summed up.
void setStepAheadOfSleep(bool on);
// For tests: every step looks whether the state proves it still and sums it up all the same, so
// that a run can show the state never calls a changing frame still (FrameDrawCounts).
void setCheckKnownStill(bool on);
