// Give entity: construction, assignment and the pool's Park.
#include "game/entities/ent_give.h"

CEntityGive::CEntityGive() : m_nItem(GIVE_NO_ITEM), m_nFrame(0), m_bTaken(0) { m_FrameTimer.Reset(0); }

CEntityGive& CEntityGive::operator=(const CEntityGive& other) {
    if (this == &other) return *this;
    CEntity::operator=(other);
    m_nItem = other.m_nItem;
    m_nFrame = other.m_nFrame;
    m_bTaken = other.m_bTaken;
    m_FrameTimer.Reset(0);
    return *this;
}

int CEntityGive::Park() {
    m_bTransparent = 0;
    m_nLevelFlags = 0;
    m_bCollidable = 0;
    m_nObject = -1;
    m_nSector = -1;
    m_bUsesSlope = 0;
    m_bStatic = 0;
    m_nSubType = 0;
    m_bNearView = 0;
    m_bVisible = 0;
    m_bShadowVisible = 0;
    m_bActive = 0;
    const CVector3 far(GIVE_PARK_POSITION, GIVE_PARK_POSITION, GIVE_PARK_POSITION);
    const CAABB box(far, far);
    m_PlacedMap.Create(&box, 1, 1, 1, nullptr, 0);
    m_CurrentMap = m_PlacedMap;
    m_nItem = GIVE_NO_ITEM;
    m_nFrame = 1;
    m_bTaken = 0;
    return 1;
}
