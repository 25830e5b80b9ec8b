// Weak stand-ins of the character's services that the enemy tests use while the character's bodies are
// not in the game library: a character whose track position and body box the tests set, and damage taken
// straight off the inventory's health. The library's own definitions take their place once they exist.
#include "game/play/play_character.h"
#include "game/play/play_items.h"

namespace {
TRACK_POSITION_TYPE s_Movement = {};
BODY_BOUNDS_TYPE s_Bounds = {};
}  // namespace

__attribute__((weak)) TRACK_POSITION_TYPE* G_GetCharacterMovement() { return &s_Movement; }
__attribute__((weak)) BODY_BOUNDS_TYPE* G_GetCharacterBounds() { return &s_Bounds; }
__attribute__((weak)) void G_HurtCharacter(int nAmount) { g_Inventory.nHealth -= nAmount; }
