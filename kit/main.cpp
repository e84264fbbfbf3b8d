// zoltkit: the authoring kit.
#include "commands.h"

int main(int argc, char** argv) { return kitMain(argc, argv); }
