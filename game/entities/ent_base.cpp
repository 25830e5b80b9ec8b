// CEntity: construction, the base operations, assignment and the helpers shared by the types.
#include "game/entities/ent_base.h"

#include <cstring>

#include "core/vxc_api.h"
#include "core/vxc_memory.h"
#include "core/vxc_strfunc.h"
#include "engine/render/vx_model.h"
#include "game/entities/ent_internal.h"
#include "game/world/world_map.h"
#include "platform/plat_window.h"

namespace {

// The length byte stores the character count plus 1, so 254 characters give 255, the largest value
// a u8 holds.
constexpr uint32_t MAX_NAME_CHARS = 254;  // the length byte counts the terminator

void ClearSlope(ENTITY_SLOPE_TYPE& slope) {
    slope.box.Clear(1e37f, -1e37f);
    slope.vStart = CVector3(0.0f, 0.0f, 0.0f);
    slope.vEnd = CVector3(0.0f, 0.0f, 0.0f);
}

}  // namespace

// ----- Shared helpers -----

CGameMap* P_EntGetLoadedMap() { return (g_bMapLoaded && g_pGameMap) ? g_pGameMap : nullptr; }

// A null frustum counts as visible, and a box that lies only partly inside the frustum is kept.
bool P_EntInFrustum(const CFrustum* pFrustum, const CAABB& box) {
    return !pFrustum || pFrustum->AABBClassify(box) != VX_CONTAIN_OUTSIDE;
}

uint8_t* P_EntAllocBlock(uint32_t nSize) { return static_cast<uint8_t*>(G_GetMemoryManager()->Alloc(nSize)); }

// The pointer becomes null and the length 0 after the free, so a later free or set starts from no
// name.
void P_EntFreeName(char** ppName, uint8_t* pLength) {
    G_GetMemoryManager()->Free(*ppName);
    *ppName = nullptr;
    *pLength = 0;
}

int P_EntSetName(char** ppName, uint8_t* pLength, const char* szText) {
    // A null text counts as empty. Text over 254 characters fails before the old name is touched.
    const uint32_t nChars = szText ? static_cast<uint32_t>(std::strlen(szText)) : 0;
    if (nChars > MAX_NAME_CHARS) return VXC_RESULT_FAILED;
    // The old name is freed before the new allocation, so an empty text or a failed allocation
    // leaves no name with length 0.
    P_EntFreeName(ppName, pLength);
    if (nChars == 0) return VXC_RESULT_OK;
    char* p = reinterpret_cast<char*>(P_EntAllocBlock(nChars + 2));
    if (!p) return VXC_RESULT_OUT_OF_MEMORY;
    std::memcpy(p, szText, nChars);
    *ppName = p;
    *pLength = static_cast<uint8_t>(nChars + 1);
    return VXC_RESULT_OK;
}

// pBlock[nAt] is a length byte followed by that many name bytes. Example: the block
// {3,'a','b','c'} with size 4 and nAt 0 passes, because 0+1+3 is not more than 4.
int P_EntReadName(const uint8_t* pBlock, uint32_t nSize, uint32_t nAt, char** ppName, uint8_t* pLength) {
    // Every early return below therefore leaves the entity with no name and the result OK.
    P_EntFreeName(ppName, pLength);
    if (!pBlock || nAt >= nSize) return VXC_RESULT_OK;
    const uint32_t n = pBlock[nAt];
    if (n < 1 || nAt + 1 + n > nSize) return VXC_RESULT_OK;
    char szName[256];
    std::memcpy(szName, pBlock + nAt + 1, n);
    // A length of 255 fits the 256-byte buffer but is cut to 254 characters so that P_EntSetName
    // accepts it.
    szName[n < MAX_NAME_CHARS ? n : MAX_NAME_CHARS] = '\0';
    return P_EntSetName(ppName, pLength, szName);
}

// ----- CEntity -----

CEntity::CEntity()
    : m_nType(0),
      m_nSubType(0),
      m_bActive(0),
      m_bStatic(0),
      m_pModel(nullptr),
      m_nObject(-1),
      m_nSector(-1),
      m_bTransparent(0),
      m_bCollidable(0),
      m_nLevelFlags(0),
      m_bNearView(0),
      m_bVisible(0),
      m_bShadowVisible(0),
      m_bUsesSlope(0),
      m_bHasSlope(0) {
    // Both slopes start empty because Create sets them only for records with a slope.
    ClearSlope(m_PlacedSlope);
    ClearSlope(m_CurrentSlope);
}

CEntity::~CEntity() { CEntity::Destroy(); }

CEntity& CEntity::operator=(const CEntity& other) {
    if (this == &other) return *this;
    // Destroy is virtual, so the target type's own release runs before its fields are overwritten;
    // an inactive target is overwritten without it.
    if (m_bActive) Destroy();
    m_nType = other.m_nType;
    m_nSubType = other.m_nSubType;
    m_bActive = other.m_bActive;
    m_bStatic = other.m_bStatic;
    m_pModel = other.m_pModel;
    m_nObject = other.m_nObject;
    m_nSector = other.m_nSector;
    m_bTransparent = other.m_bTransparent;
    m_bCollidable = other.m_bCollidable;
    m_nLevelFlags = other.m_nLevelFlags;
    m_PlacedMap = other.m_PlacedMap;
    m_CurrentMap = other.m_CurrentMap;
    m_bNearView = other.m_bNearView;
    m_bVisible = other.m_bVisible;
    m_bShadowVisible = other.m_bShadowVisible;
    m_bUsesSlope = other.m_bUsesSlope;
    m_bHasSlope = other.m_bHasSlope;
    m_PlacedSlope = other.m_PlacedSlope;
    m_CurrentSlope = other.m_CurrentSlope;
    return *this;
}

// m_bActive is left unchanged.
void CEntity::Destroy() {
    m_PlacedMap.Destroy();
    m_CurrentMap.Destroy();
}

int CEntity::Create(const VMP_ENTITY_TYPE* pRecord) {
    if (!pRecord) return VXC_RESULT_BAD_PARAMS;
    m_nType = pRecord->nType;
    m_nSubType = pRecord->nSubType;
    m_bActive = 1;
    m_bStatic = pRecord->bStatic;
    m_pModel = nullptr;
    m_nObject = -1;
    m_nSector = -1;
    m_bTransparent = 0;
    m_bCollidable = pRecord->bCollidable;
    m_nLevelFlags = pRecord->nLevelFlags;
    // The previous placed cells are freed before copying. On failure, the type fields and the
    // active flag are already set and the current map keeps its old cells.
    m_PlacedMap.Destroy();
    const int nResult = m_PlacedMap.CreateFromVMP(pRecord);
    if (nResult != VXC_RESULT_OK) return nResult;
    // The current map starts as a copy of the placed map, until M_ApplyKeyMatrix moves it.
    m_CurrentMap = m_PlacedMap;
    m_bNearView = 0;
    m_bVisible = 0;
    m_bShadowVisible = 0;
    // Only the first two points are used. Without them both slope flags are cleared, but the slope
    // boxes keep their previous values.
    if (pRecord->nSlopePointCount >= 2 && pRecord->pSlopePoints) {
        m_bUsesSlope = pRecord->bUsesSlope;
        m_bHasSlope = 1;
        m_PlacedSlope.Set(pRecord->pSlopePoints[0], pRecord->pSlopePoints[1]);
        m_CurrentSlope = m_PlacedSlope;
    } else {
        m_bUsesSlope = 0;
        m_bHasSlope = 0;
    }
    return VXC_RESULT_OK;
}

int CEntity::SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) {
    if (!ppParams || !pSize) return VXC_RESULT_BAD_PARAMS;
    *ppParams = nullptr;
    *pSize = 0;
    return VXC_RESULT_OK;
}

int CEntity::Reset() { return VXC_RESULT_OK; }
int CEntity::Release() { return VXC_RESULT_OK; }
int CEntity::Update() { return VXC_RESULT_OK; }
int CEntity::Signal(int) { return VXC_RESULT_OK; }

// The base ignores both frustums and always reports the entity as visible.
int CEntity::Cull(const CFrustum*, const CFrustum*) {
    m_bNearView = 1;
    m_bVisible = 1;
    m_bShadowVisible = 1;
    return VXC_RESULT_OK;
}

int CEntity::OnHit(int, int, CVector3*) { return 1; }
int CEntity::OnTouch(int) { return VXC_RESULT_OK; }
int CEntity::Draw() { return VXC_RESULT_OK; }
int CEntity::DrawShadow() { return VXC_RESULT_OK; }

int CEntity::EditorCreatePanel(PLAT_HWND hPanel) {
    G_PlatSetWindowText(hPanel, "This entity has no parameters.");
    return VXC_RESULT_OK;
}

int CEntity::EditorApply(PLAT_HWND) { return 1; }
void CEntity::EditorDestroyPanel(PLAT_HWND hPanel) { G_PlatSetWindowText(hPanel, ""); }
void CEntity::EditorGenerateDefaults(PLAT_HWND, int) {}
PLAT_LRESULT CEntity::EditorProc(PLAT_HWND, PLAT_HWND, uint32_t, PLAT_WPARAM, PLAT_LPARAM) { return 0; }
const char* CEntity::GetTypeName() { return "Unknown Type"; }
uint8_t CEntity::GetSubTypeCount() { return 0; }
const char* CEntity::GetSubTypeName(int) { return "No Sub-Types"; }
void CEntity::SetActive(uint8_t bActive) { m_bActive = bActive; }

bool CEntity::M_HasDrawable() const {
    // Example: with an object count of 5, index 5 gives false and index 4 gives true.
    return P_EntGetLoadedMap() && m_pModel && m_nObject >= 0 && m_nObject < m_pModel->GetObjectCount();
}

void CEntity::M_ApplyKeyMatrix(const CMatrix& m) {
    // Each call starts again from the placed map, so matrices from successive keys do not
    // accumulate. When the slope is unused, the current slope keeps its last value.
    m_CurrentMap = m_PlacedMap;
    m_CurrentMap.Transform(m);
    if (m_bUsesSlope) {
        m_CurrentSlope = m_PlacedSlope;
        m_CurrentSlope.Transform(m);
    }
}
