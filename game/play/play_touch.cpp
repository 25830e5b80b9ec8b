// Touch points: 16 fixed slots.
#include "game/play/play_touch.h"

namespace {

// A taken slot's nId always equals its array index, because G_AddTouchPoint writes i into slot i.
TOUCH_POINT_TYPE s_aPoints[TOUCH_POINT_COUNT];
bool s_bInitialised = false;

// Resets a record to the free state. It is used for the pool and for the copy returned when every
// slot is taken.
void ClearSlot(TOUCH_POINT_TYPE* p) {
    p->nId = TOUCH_POINT_FREE;
    p->vPosition = CVector3(0.0f, 0.0f, 0.0f);
    p->pfnCallback = nullptr;
    p->nArg1 = 0;
    p->nArg2 = 0;
}

// The slots start free the first time anything touches them (the record's constructor sets nothing).
void EnsureInitialised() {
    if (s_bInitialised) return;
    for (TOUCH_POINT_TYPE& p : s_aPoints) ClearSlot(&p);
    s_bInitialised = true;
}

}  // namespace

TOUCH_POINT_TYPE G_AddTouchPoint(TOUCH_POINT_FUNC pfnCallback, uintptr_t nArg1, uintptr_t nArg2) {
    EnsureInitialised();
    // First fit: if slots 0-2 are taken and 1 is removed, the next add gets slot 1 again.
    for (int32_t i = 0; i < TOUCH_POINT_COUNT; ++i) {
        TOUCH_POINT_TYPE& p = s_aPoints[i];
        if (p.nId != TOUCH_POINT_FREE) continue;
        p.nId = i;
        p.vPosition = CVector3(0.0f, 0.0f, 0.0f);
        p.pfnCallback = pfnCallback;
        p.nArg1 = nArg1;
        p.nArg2 = nArg2;
        return p;
    }
    // The returned copy carries id -1, so G_RemoveTouchPoint ignores it and
    // G_SetTouchPointPosition rejects that index.
    TOUCH_POINT_TYPE none;
    ClearSlot(&none);
    none.pfnCallback = pfnCallback;
    none.nArg1 = nArg1;
    none.nArg2 = nArg2;
    return none;
}

void G_SetTouchPointPosition(int32_t i, const CVector3& vPosition) {
    EnsureInitialised();
    if (i < 0 || i >= TOUCH_POINT_COUNT) return;
    s_aPoints[i].vPosition = vPosition;
}

void G_RemoveTouchPoint(const TOUCH_POINT_TYPE* pPoint) {
    EnsureInitialised();
    if (!pPoint || pPoint->nId < 0 || pPoint->nId >= TOUCH_POINT_COUNT) return;
    TOUCH_POINT_TYPE& p = s_aPoints[pPoint->nId];
    // A slot cleared by level start and taken again belongs to its new owner.
    if (p.nId == TOUCH_POINT_FREE || p.pfnCallback != pPoint->pfnCallback || p.nArg1 != pPoint->nArg1 ||
        p.nArg2 != pPoint->nArg2)
        return;
    ClearSlot(&p);
}

void G_ClearTouchPoints() {
    for (TOUCH_POINT_TYPE& p : s_aPoints) ClearSlot(&p);
    // The pool is marked initialised so the next EnsureInitialised does not clear it again.
    s_bInitialised = true;
}

void G_ProcessTouchPointsInBox(const CAABB& box) {
    EnsureInitialised();
    for (const TOUCH_POINT_TYPE& p : s_aPoints) {
        // A slot taken with a null callback keeps its place but is never called.
        if (p.nId == TOUCH_POINT_FREE || !p.pfnCallback) continue;
        // The callbacks run in slot order. A callback that frees or takes a later slot changes
        // what this same loop visits next, because each slot is read as it is reached.
        if (box.ContainsPoint(p.vPosition)) p.pfnCallback(p.nArg1, p.nArg2);
    }
}

// The pointer stays valid, but the slot it shows may be freed or given to another owner later.
const TOUCH_POINT_TYPE* G_GetTouchPoint(int32_t i) {
    EnsureInitialised();
    if (i < 0 || i >= TOUCH_POINT_COUNT) return nullptr;
    return &s_aPoints[i];
}
