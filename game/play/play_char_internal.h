// Helpers shared by the character's files (play_char_*.cpp, play_control.cpp, play_damage.cpp,
// play_profiles.cpp); nothing else includes this header.
#ifndef PLAY_CHAR_INTERNAL_H
#define PLAY_CHAR_INTERNAL_H

#include <cstdint>

// Each part of the character's state back to the program's start.
void P_ResetCharacterAnimation();
void P_ResetCharacterDraw();
void P_ResetCharacterPose();

// Stand still: action 0 with no speed, the stand animation, the attack reset.
void P_StandCharacter();
// The slide states that leave a platform for sliding: 1 and 3 become 2.
void P_StartSlideOnStand();

// The loaded character model, or null while the profile is not loaded.
class CModel;
CModel* P_GetCharacterModel();

#endif
