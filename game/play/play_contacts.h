// The character's contact callback: the movers of the world step call it for every collidable entity the
// character's body touches, with the contact code (COLLIDE_* bits) and the four depths (low side, high
// side, bottom, top), and act on its answer (CONTACT_RESULT_ENUM: 1 solid, 2 pass through, 4 stop the
// movement, 16 solid and block vertical movement, 64 carried by a platform).
#ifndef PLAY_CONTACTS_H
#define PLAY_CONTACTS_H

#include <cstdint>

class CEntity;

// Set by the Climb contact while climbing; the climb ends on a tick that leaves it clear.
extern bool g_bClimbTouched;
// Set by the Float contact while riding; the ride ends on a tick that leaves it clear.
extern bool g_bFloatTouched;
// Upward speed a Float gives the rider, per world tick.
extern float g_fFloatLift;
// Set by the contact of a from-above-only platform whose top the character rose through (her head went
// above it while her feet were below) and which she now comes down onto, falling, with her head still above
// it: g_fRisenTop is that top, where the fall stands her, however deep in it she is. Not set where her body
// on that top would be inside a solid entity (one standing on the top held her head under it).
extern bool g_bOnRisenTop;
extern float g_fRisenTop;

// Decides what touching pEntity does (see above). pDepths: 4 floats, never null from the movers; a null
// entity or depth record passes through (2).
uint32_t G_CharacterContact(CEntity* pEntity, uint8_t nCode, float* pDepths);
// Forgets the contact's own state: the LockedArea sound pause, the touched flags and the from-above-only
// platform she rose through (an entity of the map she was in). Level start and restart, the move to a Spawn
// Point and a map load call it.
void G_ResetCharacterContacts();

#endif
