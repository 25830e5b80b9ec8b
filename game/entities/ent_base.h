// CEntity: the base of the 20 entity types, every live object a level designer places in a map.
//
// An entity holds its type code, its link to its object in the map's scene model (the model is borrowed,
// not owned), its sector, two collision maps (as placed, and moved to the current animation key), an
// optional slope and the flags that culling sets each frame. It is built from one placement record of
// the map data (VMP_ENTITY_TYPE) by Create, which reads the common fields and then the type's parameter
// block; SaveParams writes that block back. Parameter blocks are packed little-endian byte strings whose
// length is the record's u16 size; readers never read past it.
//
// Entities live by value in the per-type arrays of the entity set (CEntitySet), which constructs, assigns
// and destroys them in place; nothing else creates or frees an entity. The 21 virtual operations below
// stand in their table in this order; each type overrides what it needs and keeps the base behaviour for
// the rest. Result codes: 1 ok, 0 not done (no map, model or object), 3 bad argument, 17 out of memory.
//
// The editor operations take the platform layer's window handles; the panels themselves belong to the
// entity editor.
#ifndef ENT_BASE_H
#define ENT_BASE_H

#include <cstdint>

#include "engine/math/vx_bounds.h"
#include "engine/math/vx_matrix.h"
#include "engine/math/vx_vector.h"
#include "game/world/world_collision.h"
#include "game/world/world_vmp.h"
#include "platform/plat_message.h"

class CModel;

// Type code byte of an entity; 0 = not an entity.
enum ENTITY_TYPE_ENUM : uint8_t {
    ENTITY_TYPE_NONE = 0,
    ENTITY_TYPE_PLATFORM = 1,
    ENTITY_TYPE_SPAWN_POINT = 2,
    ENTITY_TYPE_EXIT_POINT = 3,
    ENTITY_TYPE_CLIMB = 4,
    ENTITY_TYPE_TELEPORT = 5,
    ENTITY_TYPE_CHECKPOINT = 6,
    ENTITY_TYPE_GIVE = 7,
    ENTITY_TYPE_FLOAT = 8,
    ENTITY_TYPE_DOOR = 9,
    ENTITY_TYPE_HURT = 10,
    ENTITY_TYPE_BOUNCE = 11,
    ENTITY_TYPE_PARTICLE_EMITTER = 12,
    ENTITY_TYPE_BREAKABLE = 13,
    ENTITY_TYPE_CUTSCENE = 14,
    ENTITY_TYPE_ENEMY_SPAWN = 15,
    ENTITY_TYPE_TRIGGER = 16,
    ENTITY_TYPE_GUIDE = 17,
    ENTITY_TYPE_SHOOTER = 18,
    ENTITY_TYPE_LOCKED_AREA = 19,
    ENTITY_TYPE_SWITCH = 20,
};
inline constexpr int32_t ENTITY_TYPE_COUNT = 20;

// Messages of CEntity::OnHit.
enum ENTITY_MESSAGE_ENUM : int32_t {
    ENTITY_MSG_HIT = 1,              // value: damage; vector: hit direction or null; 0 when it killed
    ENTITY_MSG_HIT_POSITION = 2,     // vector: centre of the hit overlap
    ENTITY_MSG_GET_DAMAGE = 1000,    // the damage that touching the entity does
    ENTITY_MSG_CAN_HURT = 1001,      // 0 when touching the entity does no harm now
};

// Level flag bits (as in the placement record).
enum ENTITY_LEVEL_FLAG_ENUM : uint8_t {
    ENTITY_LEVEL_FRONT = 1u << 0,
    ENTITY_LEVEL_BACK = 1u << 1,
};

// A parameter block: packed little-endian bytes, its size kept beside it (u16).
typedef uint8_t ENTITY_PARAMS_TYPE;

// Frame step of the types that animate on their own clock: 1/30 s.
inline constexpr double ENTITY_STEP_SECONDS = 0.03333333333333333;

class CEntity {
public:
    // Type, sub-type, active and static 0; no model; object index and sector -1; flags 0; both collision
    // maps empty; no slope.
    CEntity();
    CEntity(const CEntity&) = delete;
    // The base Destroy (frees both collision maps' cells).
    virtual ~CEntity();
    // Runs the target's Destroy when it is active, then copies every base field; both collision maps are
    // deep copies, so target and source each own their cells.
    CEntity& operator=(const CEntity& other);

    // ----- The virtual operations, in table order -----

    // Frees the cells of both collision maps.
    virtual void Destroy();
    // Common fields from the record: 1; 3 for a null record; 17 when the cells cannot be copied.
    virtual int Create(const VMP_ENTITY_TYPE* pRecord);
    // The type's parameter block as a fresh block of the core memory manager (the caller owns it) and its
    // size. Base: null and 0, result 1; 3 when either pointer is null.
    virtual int SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize);
    virtual int Reset();
    virtual int Release();
    // Once per world tick of 1/60 s.
    virtual int Update();
    virtual int Signal(int nSignal);
    // Sets near-view, visible and shadow-visible; either frustum may be null. Base: all three 1.
    virtual int Cull(const CFrustum* pView, const CFrustum* pNear);
    // ENTITY_MESSAGE_ENUM; base: 1 for every message.
    virtual int OnHit(int nMessage, int nValue, CVector3* pVector);
    virtual int OnTouch(int nValue);
    virtual int Draw();
    virtual int DrawShadow();
    // Base: the panel's text becomes "This entity has no parameters."; 1.
    virtual int EditorCreatePanel(PLAT_HWND hPanel);
    // 1 accepted, 0 rejected. Base: 1.
    virtual int EditorApply(PLAT_HWND hPanel);
    // Base: the panel's text becomes empty.
    virtual void EditorDestroyPanel(PLAT_HWND hPanel);
    virtual void EditorGenerateDefaults(PLAT_HWND hDialog, int nSubType);
    // Base: 0.
    virtual PLAT_LRESULT EditorProc(PLAT_HWND hDialog, PLAT_HWND hControl, uint32_t nMessage, PLAT_WPARAM wParam,
                                    PLAT_LPARAM lParam);
    // Base: "Unknown Type".
    virtual const char* GetTypeName();
    virtual uint8_t GetSubTypeCount();
    // Base: "No Sub-Types".
    virtual const char* GetSubTypeName(int nIndex);
    virtual void SetActive(uint8_t bActive);

    // ----- Accessors (no range checks) -----

    uint8_t GetType() const { return m_nType; }
    void SetType(uint8_t nType) { m_nType = nType; }
    uint8_t GetSubType() const { return m_nSubType; }
    void SetSubType(uint8_t nSubType) { m_nSubType = nSubType; }
    uint8_t IsActive() const { return m_bActive; }
    uint8_t IsStatic() const { return m_bStatic; }
    void SetStatic(uint8_t bStatic) { m_bStatic = bStatic; }
    CModel* GetModel() const { return m_pModel; }
    void SetModel(CModel* pModel) { m_pModel = pModel; }
    int32_t GetObjectIndex() const { return m_nObject; }
    void SetObjectIndex(int32_t nObject) { m_nObject = nObject; }
    int32_t GetSector() const { return m_nSector; }
    void SetSector(int32_t nSector) { m_nSector = nSector; }
    uint8_t IsTransparent() const { return m_bTransparent; }
    void SetTransparent(uint8_t bTransparent) { m_bTransparent = bTransparent; }
    uint8_t IsCollidable() const { return m_bCollidable; }
    void SetCollidable(uint8_t bCollidable) { m_bCollidable = bCollidable; }
    uint8_t GetLevelFlags() const { return m_nLevelFlags; }
    // Bit 0 = front is nonzero, bit 1 = back is nonzero.
    void SetLevelFlags(uint8_t nFront, uint8_t nBack) {
        m_nLevelFlags = static_cast<uint8_t>((nFront ? ENTITY_LEVEL_FRONT : 0) | (nBack ? ENTITY_LEVEL_BACK : 0));
    }
    // The current collision map (the one collision uses) and the placed one.
    CCollisionMap* GetCollisionMap() { return &m_CurrentMap; }
    CCollisionMap* GetPlacedCollisionMap() { return &m_PlacedMap; }
    uint8_t IsNearView() const { return m_bNearView; }
    void SetNearView(uint8_t bOn) { m_bNearView = bOn; }
    uint8_t IsVisible() const { return m_bVisible; }
    void SetVisible(uint8_t bOn) { m_bVisible = bOn; }
    uint8_t IsShadowVisible() const { return m_bShadowVisible; }
    void SetShadowVisible(uint8_t bOn) { m_bShadowVisible = bOn; }
    uint8_t UsesSlope() const { return m_bUsesSlope; }
    void SetUsesSlope(uint8_t bOn) { m_bUsesSlope = bOn; }
    uint8_t HasSlope() const { return m_bHasSlope; }
    // 2 when the entity has a slope, else 0.
    int32_t GetSlopePointCount() const { return m_bHasSlope ? 2 : 0; }
    // The placed slope.
    ENTITY_SLOPE_TYPE* GetSlopeBox() { return &m_PlacedSlope; }
    // The current slope.
    ENTITY_SLOPE_TYPE* GetBox() { return &m_CurrentSlope; }
    CEntity* AsEntity() { return this; }

    // ----- Shared by the types -----

    // True when a game map is loaded, the entity has a model and its object index is valid
    // (0 <= index < object count).
    bool M_HasDrawable() const;
    // Moves the current collision map (and the current slope when the slope is used) to the placed ones
    // transformed by the matrix.
    void M_ApplyKeyMatrix(const CMatrix& m);

protected:
    uint8_t m_nType;
    uint8_t m_nSubType;
    uint8_t m_bActive;
    uint8_t m_bStatic;
    CModel* m_pModel;  // not owned
    int32_t m_nObject;
    int32_t m_nSector;
    uint8_t m_bTransparent;
    uint8_t m_bCollidable;
    uint8_t m_nLevelFlags;
    CCollisionMap m_PlacedMap;
    CCollisionMap m_CurrentMap;
    uint8_t m_bNearView;
    uint8_t m_bVisible;
    uint8_t m_bShadowVisible;
    uint8_t m_bUsesSlope;
    uint8_t m_bHasSlope;
    ENTITY_SLOPE_TYPE m_PlacedSlope;
    ENTITY_SLOPE_TYPE m_CurrentSlope;
};

#endif
