// Give (type 7): an item lying in a level, and the pool of items that killed enemies drop (the set keeps 16
// spare Give entities per sector group).
//
// A placed Give is drawn with the game's stock-item model (its own scene object only marks the place) and
// spins through frames 1 to 60 at 30 steps a second while near the view. Touching it gives its item to the
// character once, plays the pick-up sound and fires the "OnPickup" binds of its object; a Reset puts the
// item back, except a sunstone piece the character already owns, which counts as taken again (and fires its
// binds again). Dropped items live in pool entities: Drop turns a parked one into an item at a point, every
// Reset empties it. Gameplay is reached through the entity services table (ent_services.h).
//
// Parameter block, 1 byte: the item id (0 .. 18); any other size gives no item (255).
#ifndef ENT_GIVE_H
#define ENT_GIVE_H

#include <cstdint>

#include "core/vxc_timer.h"
#include "game/entities/ent_base.h"

inline constexpr uint8_t GIVE_NO_ITEM = 255;
inline constexpr int32_t GIVE_FRAME_COUNT = 60;
inline constexpr uint16_t GIVE_PARAMS_SIZE = 1;
// Half the size of a dropped item's box.
inline constexpr float GIVE_DROP_HALF_SIZE = 0.3f;
// Where a parked pool entity's box lies: far away from every map.
inline constexpr float GIVE_PARK_POSITION = -9999.0f;

class CEntityGive : public CEntity {
public:
    // Item 255, frame 0, not taken, timer started.
    CEntityGive();
    // Copies the base part, the item, the frame and the taken flag; restarts the timer.
    CEntityGive& operator=(const CEntityGive& other);

    // Base Create (its failure returned); the item from a block of exactly 1 byte, else 255; frame 0, not
    // taken. 1.
    int Create(const VMP_ENTITY_TYPE* pRecord) override;
    // The 1-byte block: 1; 3 null pointer; 17 out of memory (null block, size 0).
    int SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) override;
    // Frame 1, not taken; a pool entity of the current map's set loses its item; an owned sunstone piece
    // is taken and fires its "OnPickup" binds. 1.
    int Reset() override;
    // One frame per 1/30 s while near the view, 1 .. 60. 1.
    int Update() override;
    // 0 without a map or without an item (flags untouched); else visible and near-view from the object's
    // box at the entity's frame (or the collision map), shadow-visible 1; 1.
    int Cull(const CFrustum* pView, const CFrustum* pNear) override;
    // Picks the item up: its id, or 255 when nothing was given.
    int OnTouch(int nValue) override;
    // The stock item at the entity's place: 1 taken or not visible; 0 without map or stock items or for
    // an id of 19 .. 254; else the item draw's result.
    int Draw() override;
    int EditorCreatePanel(PLAT_HWND hPanel) override;
    int EditorApply(PLAT_HWND hPanel) override;
    void EditorDestroyPanel(PLAT_HWND hPanel) override;
    const char* GetTypeName() override { return "Give"; }

    uint8_t GetItem() const { return m_nItem; }
    uint8_t IsTaken() const { return m_bTaken; }
    int32_t GetFrame() const { return m_nFrame; }
    // Turns a pool entity into a dropped item at the position: a collidable box 0.3 around it in the
    // sector holding it. 1; 0 without the stock-items model or for an id of 19 or more (nothing changed).
    int Drop(const CVector3& position, uint8_t nItem);
    // Empties a pool entity: every flag 0, object and sector -1, inactive, no slope, box the single point
    // (-9999, -9999, -9999) as a 1 x 1 x 1 collision map, item 255, frame 1, not taken. 1.
    int Park();

protected:
    // The current collision map's cell 0, or its bounds when it has no cells.
    const CAABB& M_PlaceBox() const;
    void M_FireBinds();

    uint8_t m_nItem;  // item id; 255 = none
    int32_t m_nFrame;
    uint8_t m_bTaken;
    CTimer m_FrameTimer;
};

#endif
