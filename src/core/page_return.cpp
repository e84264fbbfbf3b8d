#include "core/page_return.h"

#include "base/engine_state.h"
#include "script/saved_position.h"
#include "sound/channels.h"
#include "system/backlog_screen.h"
#include "system/page_snapshots.h"
#include "text/choices.h"

void settlePageReturn() {
  if (!pageReturnRequested() || gEngine.modalInput) return;
  // Scene replay gives back the live scene first, so that nothing of it outlives the return;
  // the voice it played is not the page's.
  closeBacklog();
  stopVoice();
  // Scene replay opens over a choice too: the choice goes with the game it belonged to.
  if (gEngine.gameMode == 2 || gEngine.gameMode == 3) endChoice();
  if (returnToRequestedPage() != 0) return;
  finishLoadedGame();
  finishPageReturn();
}
