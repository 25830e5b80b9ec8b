// The logic frame's entry into the character control, alone in its file so that tests of the logic can
// count control frames with a fake of it while the control itself stays testable.
#include "game/play/play_character.h"

void G_ProcessCharacterControl() { G_RunCharacterControl(); }
