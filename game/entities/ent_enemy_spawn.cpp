// Enemy Spawn: the parameter block, forwarding to the kind callbacks, respawn, item drops and kill binds.
#include "game/entities/ent_enemy_spawn.h"

#include <cstring>

#include "core/vxc_api.h"
#include "core/vxc_random.h"
#include "engine/render/vx_model.h"
#include "game/entities/ent_give.h"
#include "game/entities/ent_internal.h"
#include "game/entities/ent_services.h"
#include "game/entities/ent_set.h"
#include "game/world/world_map.h"
#include "game/world/world_triggers.h"

namespace {

// Byte offsets of the parameter block.
constexpr uint32_t AT_DISTANCE = 0;
// The offsets follow one another without padding: the f32 at 0 ends at 4, the u64 delay at 9 ends
// at 17, and the u16 text length at 26 ends at 28, where the text starts.
constexpr uint32_t AT_RESPAWN = 4;
constexpr uint32_t AT_RESERVED = 5;
constexpr uint32_t AT_DELAY = 9;
constexpr uint32_t AT_DROPS = 17;
constexpr uint32_t AT_FIXED = 18;
constexpr uint32_t AT_ITEM = 22;
constexpr uint32_t AT_TEXT_LENGTH = 26;
constexpr uint32_t AT_TEXT = 28;
// The block size and the text length are both stored in 16 bits, so a saved block is at most this
// many bytes.
constexpr uint32_t MAX_BLOCK = 65535;

// The random drop's bands (inclusive at both ends).
struct DROP_BAND_TYPE {
    uint32_t nLow;
    uint32_t nHigh;
    uint8_t nItem;
};
// Draws that fall between bands give no item: 0 .. 1999, 4001 .. 4499 and 4751 .. 4900. For
// example, r = 4600 gives Purple Potion and r = 4200 gives nothing.
constexpr DROP_BAND_TYPE kDropBands[] = {
    {2000, 3000, ENTITY_ITEM_STAR},        {3001, 3500, ENTITY_ITEM_RED_POTION},
    {3501, 4000, ENTITY_ITEM_GOLDEN_STAR}, {4500, 4750, ENTITY_ITEM_PURPLE_POTION},
    {4901, 5000, ENTITY_ITEM_MINDSTONE},
};

// Little-endian, low 32 bits first. Each half goes through uint32_t so that a negative int32 does
// not sign-extend into the high half.
uint64_t ReadU64(const uint8_t* p) {
    return static_cast<uint64_t>(static_cast<uint32_t>(P_ReadI32(p))) |
           (static_cast<uint64_t>(static_cast<uint32_t>(P_ReadI32(p + 4))) << 32);
}

// Inverse of ReadU64: the low half goes at p and the high half at p + 4.
void WriteU64(uint8_t* p, uint64_t n) {
    P_WriteI32(p, static_cast<int32_t>(static_cast<uint32_t>(n)));
    P_WriteI32(p + 4, static_cast<int32_t>(static_cast<uint32_t>(n >> 32)));
}

// The game's source: a generator seeded from the calendar clock for each drop.
uint32_t ClockDraw() {
    CRandom random;
    random.Randomize();
    return random.Random(ENEMY_DROP_DRAW_MAX);
}

// The draw source that DropItem calls. G_SetEnemyDropDraw replaces it.
ENEMY_DROP_DRAW_FUNC s_pfnDropDraw = &ClockDraw;

}  // namespace

// Null puts ClockDraw back, so s_pfnDropDraw is never null when DropItem calls it.
void G_SetEnemyDropDraw(ENEMY_DROP_DRAW_FUNC pfnDraw) { s_pfnDropDraw = pfnDraw ? pfnDraw : &ClockDraw; }

// The first band containing r wins. The bands do not overlap, so at most one matches: r = 3000
// gives Star and r = 3001 gives Red Potion.
uint8_t G_EnemyDropItemForDraw(uint32_t r) {
    for (const DROP_BAND_TYPE& band : kDropBands) {
        if (r >= band.nLow && r <= band.nHigh) return band.nItem;
    }
    return GIVE_NO_ITEM;
}

// ----- Construction, assignment, lifetime -----

CEntityEnemySpawn::CEntityEnemySpawn()
    : m_nState(0),
      m_nFrame(0),
      m_fNextFrameTime(0.0),
      m_nRespawnTime(0),
      m_Funcs{},
      m_pKindData(nullptr),
      m_bCanBeStomped(0),
      m_fSpawnDistance(ENEMY_SPAWN_DEFAULT_DISTANCE),
      m_bRespawn(0),
      m_nReserved(0),
      m_nRespawnDelay(0),
      m_bDropsItem(0),
      m_nFixedItem(0),
      m_nItemId(0) {
    // m_nSubType is inherited from CEntity, so it is set in the body rather than in the
    // initializer list.
    m_nSubType = ENEMY_SPAWN_NO_KIND;
}

CEntityEnemySpawn::~CEntityEnemySpawn() { M_FreeKindData(); }

void CEntityEnemySpawn::M_FreeKindData() {
    // Without a bound record nothing is released, so a second call does nothing.
    if (!m_pKindData) return;
    // The kind lets go of what it holds outside its record (touch point, particles) while the record and
    // the callbacks that belong to it are still there.
    if (m_Funcs.pfnRelease) m_Funcs.pfnRelease(this);
    G_GetEntityServices()->pfnFreeEnemyData(this);
    // Also cleared here, so every later check of m_pKindData sees no record.
    m_pKindData = nullptr;
}

void CEntityEnemySpawn::M_ResetFields() {
    // Only the stored parameters and the text return to the constructor's values. State, frame,
    // callbacks and kind data are left as they are.
    m_fSpawnDistance = ENEMY_SPAWN_DEFAULT_DISTANCE;
    m_bRespawn = 0;
    m_nReserved = 0;
    m_nRespawnDelay = 0;
    m_bDropsItem = 0;
    m_nFixedItem = 0;
    m_nItemId = 0;
    m_Text.Clear();
}

CEntityEnemySpawn& CEntityEnemySpawn::operator=(const CEntityEnemySpawn& other) {
    // Without this guard, self-assignment would free this entity's own record and then, since
    // other is the same object, find no record to rebind.
    if (this == &other) return *this;
    CEntity::operator=(other);
    m_nState = other.m_nState;
    m_nFrame = other.m_nFrame;
    m_fNextFrameTime = other.m_fNextFrameTime;
    m_nRespawnTime = other.m_nRespawnTime;
    m_bCanBeStomped = other.m_bCanBeStomped;
    m_fSpawnDistance = other.m_fSpawnDistance;
    m_bRespawn = other.m_bRespawn;
    m_nReserved = other.m_nReserved;
    m_nRespawnDelay = other.m_nRespawnDelay;
    m_bDropsItem = other.m_bDropsItem;
    m_nFixedItem = other.m_nFixedItem;
    m_nItemId = other.m_nItemId;
    m_Text = other.m_Text.CStr();
    // The kind record is owned by one entity: the old one goes with the callbacks of its own kind, and the
    // copy binds a record of its own from the copied text.
    M_FreeKindData();
    // m_Funcs may be overwritten only after the old record is freed, because M_FreeKindData calls
    // the old kind's Release. A source without a record still passes its callbacks on, while this
    // entity keeps no record.
    m_Funcs = other.m_Funcs;
    // M_Rebind binds a new record from m_nSubType as the base copy left it and loads the profile.
    // Its result is not passed on.
    if (other.m_pKindData) M_Rebind();
    return *this;
}

void CEntityEnemySpawn::Destroy() {
    // The kind is released while the entity is still whole, before the base Destroy runs.
    M_FreeKindData();
    CEntity::Destroy();
}

int CEntityEnemySpawn::M_Rebind() {
    // Freeing first releases the old kind's record through its own callbacks before the binding
    // overwrites m_Funcs.
    M_FreeKindData();
    const ENTITY_SERVICES_TYPE* pServices = G_GetEntityServices();
    const int nResult = pServices->pfnBindEnemyKind(this, m_nSubType);
    // The profile is loaded whether or not the binding succeeded; only the binding's result is
    // returned.
    pServices->pfnLoadEnemyProfile(this);
    return nResult;
}

// ----- Parameter block -----

int CEntityEnemySpawn::Create(const VMP_ENTITY_TYPE* pRecord) {
    const int nResult = CEntity::Create(pRecord);
    if (nResult != VXC_RESULT_OK) return nResult;
    // The old record is freed before the block's sub-type is bound, since the binding attaches a
    // fresh record.
    M_FreeKindData();
    const uint8_t* p = pRecord->pParams;
    const uint32_t nSize = pRecord->nParamSize;
    // A null block, or one shorter than the 28-byte header, falls back to the defaults. This keeps
    // the fixed-offset reads below from running past a short block.
    if (p && nSize >= ENEMY_SPAWN_PARAMS_HEADER) {
        m_fSpawnDistance = P_ReadF32(p + AT_DISTANCE);
        m_bRespawn = p[AT_RESPAWN];
        m_nReserved = static_cast<uint32_t>(P_ReadI32(p + AT_RESERVED));
        m_nRespawnDelay = ReadU64(p + AT_DELAY);
        m_bDropsItem = p[AT_DROPS];
        m_nFixedItem = static_cast<uint32_t>(P_ReadI32(p + AT_FIXED));
        m_nItemId = static_cast<uint32_t>(P_ReadI32(p + AT_ITEM));
        // The text ends at its terminator, at its stored length or at the block's end, whichever is first.
        uint32_t nLength =
            static_cast<uint32_t>(p[AT_TEXT_LENGTH]) | (static_cast<uint32_t>(p[AT_TEXT_LENGTH + 1]) << 8);
        // nSize ≥ 28 here, so nSize - AT_TEXT cannot wrap. For example, a stored length of 10 in a
        // 33-byte block is cut to 5, and a terminator at text offset 3 then cuts it to 3.
        if (nLength > nSize - AT_TEXT) nLength = nSize - AT_TEXT;
        // The search is skipped for length 0, which leaves the text empty.
        const void* pEnd = nLength ? std::memchr(p + AT_TEXT, 0, nLength) : nullptr;
        if (pEnd) nLength = static_cast<uint32_t>(static_cast<const uint8_t*>(pEnd) - (p + AT_TEXT));
        m_Text.Clear();
        // A failed Assign is followed by Clear, so the text ends up empty.
        if (nLength > 0 &&
            m_Text.Assign(reinterpret_cast<const char*>(p + AT_TEXT), static_cast<int>(nLength)) != VXC_RESULT_OK) {
            m_Text.Clear();
        }
    } else {
        M_ResetFields();
        m_nSubType = ENEMY_SPAWN_NO_KIND;
    }
    const ENTITY_SERVICES_TYPE* pServices = G_GetEntityServices();
    // The binding's result is ignored, so Create reports success even when no kind was bound.
    pServices->pfnBindEnemyKind(this, m_nSubType);
    pServices->pfnLoadEnemyProfile(this);
    return VXC_RESULT_OK;
}

int CEntityEnemySpawn::SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) {
    // The outputs are cleared first, so each later failure leaves a null block and a size of 0.
    if (!ppParams || !pSize) return VXC_RESULT_BAD_PARAMS;
    *ppParams = nullptr;
    *pSize = 0;
    const uint32_t nChars = static_cast<uint32_t>(m_Text.GetLength());
    // The stored length counts the terminator. "abc" gives 4 and a 32-byte block; an empty text
    // gives 0 and a 28-byte block.
    const uint32_t nTextLength = nChars ? nChars + 1 : 0;
    // The size and the text length are 16-bit: a longer text cannot be stored.
    if (AT_TEXT + nTextLength > MAX_BLOCK) return VXC_RESULT_FAILED;
    uint8_t* p = P_EntAllocBlock(AT_TEXT + nTextLength + 1);
    if (!p) return VXC_RESULT_OUT_OF_MEMORY;
    P_WriteF32(p + AT_DISTANCE, m_fSpawnDistance);
    p[AT_RESPAWN] = m_bRespawn;
    P_WriteI32(p + AT_RESERVED, static_cast<int32_t>(m_nReserved));
    WriteU64(p + AT_DELAY, m_nRespawnDelay);
    p[AT_DROPS] = m_bDropsItem;
    P_WriteI32(p + AT_FIXED, static_cast<int32_t>(m_nFixedItem));
    P_WriteI32(p + AT_ITEM, static_cast<int32_t>(m_nItemId));
    // The length is written low byte first, matching how Create reads it.
    p[AT_TEXT_LENGTH] = static_cast<uint8_t>(nTextLength);
    p[AT_TEXT_LENGTH + 1] = static_cast<uint8_t>(nTextLength >> 8);
    if (nChars) std::memcpy(p + AT_TEXT, m_Text.CStr(), nChars);
    *ppParams = p;
    *pSize = static_cast<uint16_t>(AT_TEXT + nTextLength);
    return VXC_RESULT_OK;
}

const char* CEntityEnemySpawn::GetParamText() const {
    const char* sz = m_Text.CStr();
    // A null CStr comes back as "", so callers never see null.
    return sz ? sz : "";
}

int CEntityEnemySpawn::SetParamText(const char* szText) {
    m_Text.Clear();
    // Null and "" both leave the text empty and report success.
    if (!szText || !*szText) return VXC_RESULT_OK;
    const int nResult = m_Text.Assign(szText);
    // On failure the text is cleared and the failure code is returned.
    if (nResult != VXC_RESULT_OK) m_Text.Clear();
    return nResult;
}

// ----- Forwarding -----

int CEntityEnemySpawn::Reset() {
    // The respawn time is left alone, so a respawn pending from a kill still fires in Update.
    m_Clock.Reset(0);
    return m_Funcs.pfnSpawn ? m_Funcs.pfnSpawn(this) : VXC_RESULT_OK;
}

int CEntityEnemySpawn::Release() { return m_Funcs.pfnRelease ? m_Funcs.pfnRelease(this) : VXC_RESULT_OK; }

int CEntityEnemySpawn::Update() {
    // The test is strictly later than the due time. The time is cleared before Spawn so that a
    // respawn fires once, and Spawn takes the place of the Update callback for that tick. With no
    // Spawn bound, Update runs instead.
    if (m_nRespawnTime != 0 && G_TimerGetMilliseconds() > m_nRespawnTime) {
        m_nRespawnTime = 0;
        if (m_Funcs.pfnSpawn) return m_Funcs.pfnSpawn(this);
    }
    return m_Funcs.pfnUpdate ? m_Funcs.pfnUpdate(this) : VXC_RESULT_OK;
}

int CEntityEnemySpawn::Signal(int nSignal) {
    return m_Funcs.pfnSignal ? m_Funcs.pfnSignal(this, nSignal) : VXC_RESULT_OK;
}

int CEntityEnemySpawn::Cull(const CFrustum* pView, const CFrustum* pNear) {
    return m_Funcs.pfnCull ? m_Funcs.pfnCull(this, pView, pNear) : VXC_RESULT_OK;
}

int CEntityEnemySpawn::OnHit(int nMessage, int nValue, CVector3* pVector) {
    return m_Funcs.pfnMessage ? m_Funcs.pfnMessage(this, nMessage, nValue, pVector) : VXC_RESULT_OK;
}

int CEntityEnemySpawn::OnTouch(int nValue) { return m_Funcs.pfnTouch ? m_Funcs.pfnTouch(this, nValue) : VXC_RESULT_OK; }

int CEntityEnemySpawn::Draw() {
    if (!m_bVisible) return VXC_RESULT_OK;
    return m_Funcs.pfnDraw ? m_Funcs.pfnDraw(this) : VXC_RESULT_OK;
}

int CEntityEnemySpawn::DrawShadow() { return m_Funcs.pfnDrawShadow ? m_Funcs.pfnDrawShadow(this) : VXC_RESULT_OK; }

const char* CEntityEnemySpawn::GetSubTypeName(int nIndex) {
    // Indices outside 0 .. 254 ask for the name of ENEMY_SPAWN_NO_KIND. For example, -1 and 300
    // both map to 255.
    const uint8_t nKind =
        (nIndex >= 0 && nIndex < ENEMY_SPAWN_NO_KIND) ? static_cast<uint8_t>(nIndex) : ENEMY_SPAWN_NO_KIND;
    return G_GetEntityServices()->pfnGetEnemyName(nKind);
}

void CEntityEnemySpawn::ShotHit(int nValue) {
    if (m_Funcs.pfnShotHit) m_Funcs.pfnShotHit(this, nValue);
}

// ----- Deaths -----

void CEntityEnemySpawn::DropItem(int32_t nSector, const CVector3& position) {
    // With dropping off, the draw source is never called.
    if (!m_bDropsItem) return;
    uint32_t nItem = m_nItemId;
    // m_nItemId counts only when the fixed flag is set. Otherwise the band of the drawn number
    // picks the item.
    if (!m_nFixedItem) nItem = G_EnemyDropItemForDraw(s_pfnDropDraw());
    // A draw outside the bands, or a fixed id at or above GIVE_NO_ITEM, drops nothing.
    if (nItem >= GIVE_NO_ITEM) return;
    CGameMap* pMap = P_EntGetLoadedMap();
    if (!pMap) return;
    // Without a pooled Give for the sector, nothing drops.
    CEntity* pPooled = pMap->GetEntitySet()->GetPooledGive(nSector);
    if (!pPooled) return;
    // The Give refuses an id of 19 or more itself.
    static_cast<CEntityGive*>(pPooled)->Drop(position, static_cast<uint8_t>(nItem));
}

void CEntityEnemySpawn::OnKilled() {
    // A delay past the clock's range never comes due; it must not wrap round into a respawn at once (or
    // into 0, which is none pending).
    const uint64_t nNow = G_TimerGetMilliseconds();
    // Saturating add. With now 1000 and a delay of UINT64_MAX - 500, the plain sum would wrap to
    // 499; the due time becomes UINT64_MAX instead.
    const uint64_t nDue = m_nRespawnDelay > UINT64_MAX - nNow ? UINT64_MAX : nNow + m_nRespawnDelay;
    // Without respawn, any pending time is cleared. This is set before the map checks, so it
    // happens even when no bind can fire.
    m_nRespawnTime = m_bRespawn ? nDue : 0;
    CGameMap* pMap = P_EntGetLoadedMap();
    // The kill binds need a loaded map, a model and a scene object index. An m_nObject of -1 is
    // skipped.
    if (!pMap || !m_pModel || m_nObject == -1) return;
    const char* szName = m_pModel->GetObjectName(m_nObject);
    // A null object name fires nothing.
    if (szName) pMap->GetTriggerScript()->Fire(szName, TRIGGER_KIND_KILL);
}
