// Going back to a page from scene replay: the request system/ leaves (system/page_snapshots.h)
// performed as a load is performed.
#pragma once

// After an input step: when the player asked to go back, scene replay closes, the page's game is
// restored below the interpreter, the interpreter takes its position (finishLoadedGame) and the
// engine's own values come back as they were then.
void settlePageReturn();
