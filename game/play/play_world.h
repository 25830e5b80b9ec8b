// The world step: the second half of every logic frame of the game, after the character control.
#ifndef PLAY_WORLD_H
#define PLAY_WORLD_H

// One world step (pending exit, Esc, the game state's timeline and, on its 1/60 s tick g_WorldTickTimer,
// the entities, the character's movement and the camera).
void G_ProcessGameWorld();

#endif
