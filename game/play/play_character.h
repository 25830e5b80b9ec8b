// What the shell's commands ask of the character: level start, free flight, damage and the developer
// switches.
#ifndef PLAY_CHARACTER_H
#define PLAY_CHARACTER_H

#include <cstdint>

// Damage is ignored.
extern uint8_t g_bGodMode;
// The character moves without collision.
extern uint8_t g_bNoWalls;
// The world step is skipped; the camera flies freely.
extern uint8_t g_bFreeFly;

// Starts the loaded map at its spawn point. 1; 0 without a map, spawn point or usable track.
int G_StartLevel();
// Copies the map's camera into the game camera as the start of free flight.
void G_BeginFreeFly();
// Takes nAmount of health unless god mode is on; below 1 health a life goes. *pAlive (may be null) tells
// whether the character survived. Returns 1.
int G_DamageCharacter(int nAmount, uint8_t* pAlive);

// The character control of one logic frame of the game (its own 1/60 s tick, g_ControlTickTimer).
void G_ProcessCharacterControl();
// The character's draw-option records, once the display exists; 1 when they are ready.
int G_InitCharacterDrawOptions();

#endif
