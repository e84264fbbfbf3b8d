// Window-menu refreshes the game screens ask for. The menu belongs to core, above this layer:
// a screen leaves its request here and the frame driver carries it out.
#pragma once

// Asks for refreshWindowMenu(kind); kind 4 also offers "タイトルへ戻る" (the staff roll).
void askWindowMenuRefresh(int kind);
// The kind asked for since the last call, or -1.
int takeWindowMenuRefresh();
