#include "graphics/objects.h"

void objectFrame() {}
void objectClick() {}
void clearObjects() {}
void startManpu(const std::string&, int, bool) {}
void drawManpus(int) {}
