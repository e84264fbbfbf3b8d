#include "core/page_return.h"

#include "script/saved_position.h"
#include "sound/channels.h"
#include "system/backlog_screen.h"
#include "system/page_snapshots.h"

void settlePageReturn() {
  if (!pageReturnRequested()) return;
  // Scene replay gives back the live scene first, so that nothing of it outlives the return;
  // the voice it played is not the page's.
  closeBacklog();
  stopVoice();
  if (returnToRequestedPage() != 0) return;
  finishLoadedGame();
  finishPageReturn();
}
