#include "graphics/objects.h"

void objectFrame() {}
void objectClick() {}
void clearObjects() {}
