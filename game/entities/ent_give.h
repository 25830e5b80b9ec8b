// Give (type 7): an item lying in a level, and the pool of items that killed enemies drop (the set keeps 16
// spare Give entities per sector group). So far the class carries its item, frame and taken flag, its type
// name and Park, which empties a pool entity; pick-up, drawing and dropping are built here later.
#ifndef ENT_GIVE_H
#define ENT_GIVE_H

#include <cstdint>

#include "core/vxc_timer.h"
#include "game/entities/ent_base.h"

inline constexpr uint8_t GIVE_NO_ITEM = 255;
// Where a parked pool entity's box lies: far away from every map.
inline constexpr float GIVE_PARK_POSITION = -9999.0f;

class CEntityGive : public CEntity {
public:
    // Item 255, frame 0, not taken, timer started.
    CEntityGive();
    // Copies the base part, the item, the frame and the taken flag; restarts the timer.
    CEntityGive& operator=(const CEntityGive& other);

    const char* GetTypeName() override { return "Give"; }

    uint8_t GetItem() const { return m_nItem; }
    uint8_t IsTaken() const { return m_bTaken; }
    int32_t GetFrame() const { return m_nFrame; }
    // Empties a pool entity: every flag 0, object and sector -1, inactive, no slope, box the single point
    // (-9999, -9999, -9999) as a 1 x 1 x 1 collision map, item 255, frame 1, not taken. 1.
    int Park();

protected:
    uint8_t m_nItem;  // ITEM_ENUM id; 255 = none
    int32_t m_nFrame;
    uint8_t m_bTaken;
    CTimer m_FrameTimer;
};

#endif
