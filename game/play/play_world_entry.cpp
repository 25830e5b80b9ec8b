// The logic frame's entry into the world step, alone in its file so that tests of the logic can count world
// steps with a fake of it while the step itself stays testable.
#include "game/play/play_world.h"

void G_ProcessGameWorld() { G_RunGameWorld(); }
