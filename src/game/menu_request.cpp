/*
 * Holds a single request; a newer one replaces one not yet taken.
 */
#include "game/menu_request.h"

namespace {
int gAsked = -1;
}

void askWindowMenuRefresh(int kind) { gAsked = kind; }

int takeWindowMenuRefresh() {
  int k = gAsked;
  gAsked = -1;
  return k;
}
