// Guide entity: the text block, its pages, the looping animation, culling and drawing the guide model.
#include "game/entities/ent_guide.h"

#include <cstring>

#include "core/vxc_api.h"
#include "core/vxc_memory.h"
#include "core/vxc_parser.h"
#include "engine/render/vx_model.h"
#include "game/entities/ent_internal.h"
#include "game/entities/ent_services.h"
#include "game/world/world_map.h"

namespace {

// The names are looked up in GUIDE_PART order, so entry i fills m_anParts[i].
constexpr const char* kPartNames[GUIDE_PART_COUNT] = {"wing_topleft",     "wing_topright", "wing_bottomleft",
                                                      "wing_bottomright", "glow",          "body"};
// A single separator character, passed to the parser with length 1.
constexpr char kPageSeparator[] = "|";

char* AllocText(uint32_t nSize) { return reinterpret_cast<char*>(P_EntAllocBlock(nSize)); }

void GuideRange(int32_t* pFirst, int32_t* pLast) {
    // When the profile gives no range, the frame range is 0 .. 0, and Update then holds frame 0 (0
    // steps to 1, past 0, back to 0).
    if (G_GetEntityServices()->pfnGetGuideRange(pFirst, pLast) != VXC_RESULT_OK) {
        *pFirst = 0;
        *pLast = 0;
    }
}

}  // namespace

CEntityGuide::CEntityGuide()
    : m_nTextLength(0), m_szText(nullptr), m_bTalkPending(1), m_ppPages(nullptr), m_nPageCount(0), m_nFrame(0) {
    for (int32_t& n : m_anParts) n = -1;
    m_FrameTimer.Reset(0);
}

CEntityGuide::~CEntityGuide() {
    M_FreePages();
    M_FreeText();
}

void CEntityGuide::M_FreeText() {
    G_GetMemoryManager()->Free(m_szText);
    m_szText = nullptr;
    m_nTextLength = 0;
}

void CEntityGuide::M_FreePages() {
    // The count is reset to 0, so GetPage returns null after this.
    for (int32_t i = 0; i < m_nPageCount; ++i) G_GetMemoryManager()->Free(m_ppPages[i]);
    G_GetMemoryManager()->Free(m_ppPages);
    m_ppPages = nullptr;
    m_nPageCount = 0;
}

void CEntityGuide::M_SplitPages() {
    M_FreePages();
    // First pass: count the non-empty tokens. Second pass: copy them. For example, "Hi|there||end"
    // gives 3 pages.
    if (!m_szText || m_nTextLength < 1) return;
    CParser parser;
    parser.SetSpaces(kPageSeparator, 1);
    if (parser.SetTarget(m_szText) != VXC_RESULT_OK) return;
    // The parser gives no empty token between separators; an empty text (or one of bars only) gives none.
    int nCount = 0;
    for (int i = 0; i < parser.GetTokenCount(); ++i) {
        if (parser.GetTokenLength(i) > 0) ++nCount;
    }
    if (nCount <= 0) return;
    char** ppPages =
        static_cast<char**>(G_GetMemoryManager()->AllocArray(sizeof(char*), static_cast<uint32_t>(nCount)));
    if (!ppPages) return;
    // The array is nulled and the count set before copying, so a failure part way can release
    // everything through M_FreePages.
    for (int i = 0; i < nCount; ++i) ppPages[i] = nullptr;
    m_ppPages = ppPages;
    m_nPageCount = nCount;
    int nPage = 0;
    // The page bound keeps the writes inside the array even if the second pass finds more tokens
    // than the first.
    for (int i = 0; i < parser.GetTokenCount() && nPage < nCount; ++i) {
        const int nLength = parser.GetTokenLength(i);
        if (nLength <= 0) continue;
        // Each page buffer is 2 bytes longer than its token, and CopyToken is given that full
        // size.
        char* pPage = AllocText(static_cast<uint32_t>(nLength) + 2);
        if (!pPage || parser.CopyToken(i, pPage, nLength + 2) != VXC_RESULT_OK) {
            G_GetMemoryManager()->Free(pPage);
            M_FreePages();
            return;
        }
        m_ppPages[nPage++] = pPage;
    }
}

int CEntityGuide::SetText(const char* szText) {
    // Everything is freed first, so a null or empty text leaves the guide with no text and no
    // pages and still returns success.
    M_FreePages();
    M_FreeText();
    const size_t nChars = szText ? std::strlen(szText) : 0;
    if (nChars == 0) return VXC_RESULT_OK;
    // The length is kept in an int32 with the terminator added, so the count must stay below
    // 0x7FFFFFFF.
    if (nChars >= 0x7FFFFFFF) return VXC_RESULT_BAD_PARAMS;
    char* p = AllocText(static_cast<uint32_t>(nChars) + 1);
    if (!p) return VXC_RESULT_OUT_OF_MEMORY;
    std::memcpy(p, szText, nChars);
    m_szText = p;
    // The length counts the terminator: "ab|c" gives 5 and the pages "ab" and "c".
    m_nTextLength = static_cast<int32_t>(nChars) + 1;
    M_SplitPages();
    return VXC_RESULT_OK;
}

CEntityGuide& CEntityGuide::operator=(const CEntityGuide& other) {
    if (this == &other) return *this;
    CEntity::operator=(other);
    M_FreePages();
    M_FreeText();
    // If the copy cannot be allocated, the target ends with no text and no pages, but the
    // assignment still completes.
    if (other.m_szText && other.m_nTextLength > 0) {
        char* p = AllocText(static_cast<uint32_t>(other.m_nTextLength));
        if (p) {
            std::memcpy(p, other.m_szText, static_cast<size_t>(other.m_nTextLength));
            m_szText = p;
            m_nTextLength = other.m_nTextLength;
        }
    }
    m_bTalkPending = other.m_bTalkPending;
    for (int32_t i = 0; i < GUIDE_PART_COUNT; ++i) m_anParts[i] = other.m_anParts[i];
    m_nFrame = other.m_nFrame;
    m_FrameTimer.Reset(0);
    // Pages are rebuilt from this entity's own text rather than shared with the source.
    M_SplitPages();
    return *this;
}

void CEntityGuide::Destroy() {
    CEntity::Destroy();
    M_FreePages();
    M_FreeText();
}

int CEntityGuide::Create(const VMP_ENTITY_TYPE* pRecord) {
    const ENTITY_SERVICES_TYPE* pServices = G_GetEntityServices();
    // The profile is loaded before base Create, so its failure returns before the entity is set
    // up.
    if (!pServices->pfnIsGuideProfileLoaded()) {
        const int nLoad = pServices->pfnLoadGuideProfile();
        if (nLoad != VXC_RESULT_OK) return nLoad;
    }
    const int nResult = CEntity::Create(pRecord);
    if (nResult != VXC_RESULT_OK) return nResult;

    M_FreePages();
    M_FreeText();
    const uint8_t* pBlock = pRecord->pParams;
    const uint32_t nSize = pRecord->nParamSize;
    if (pBlock && nSize >= GUIDE_MIN_BLOCK) {
        const uint32_t n = static_cast<uint32_t>(P_ReadI32(pBlock));
        // The n text bytes (terminator included) must lie within the block.
        if (n >= 1 && n <= nSize - 4) {
            char* p = AllocText(n);
            if (!p) return VXC_RESULT_OUT_OF_MEMORY;
            const char* szSource = reinterpret_cast<const char*>(pBlock + 4);
            // The copy stops at n - 1 characters, so an unterminated text is cut and the
            // terminator still fits in the n bytes. The stored length stays n even when the string
            // is shorter.
            const size_t nChars = strnlen(szSource, n - 1);
            std::memcpy(p, szSource, nChars);
            p[nChars] = '\0';
            m_szText = p;
            m_nTextLength = static_cast<int32_t>(n);
            M_SplitPages();
        }
    }

    CModel* pGuide = pServices->pfnGetGuideModel();
    // Without the guide model every part stays -1.
    for (int32_t i = 0; i < GUIDE_PART_COUNT; ++i) m_anParts[i] = pGuide ? pGuide->FindObjectByName(kPartNames[i]) : -1;
    m_bTalkPending = 1;
    return VXC_RESULT_OK;
}

int CEntityGuide::SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) {
    if (!ppParams || !pSize) return VXC_RESULT_BAD_PARAMS;
    *ppParams = nullptr;
    *pSize = 0;
    if (m_nTextLength < 1 || !m_szText) return VXC_RESULT_OK;
    const uint32_t n = static_cast<uint32_t>(m_nTextLength);
    // The stored size is 16-bit and capped: a longer text cannot be stored whole.
    if (n > GUIDE_MAX_BLOCK - GUIDE_MIN_BLOCK) return VXC_RESULT_FAILED;
    uint8_t* p = P_EntAllocBlock(n + GUIDE_MIN_BLOCK);
    if (!p) return VXC_RESULT_OUT_OF_MEMORY;
    P_WriteI32(p, static_cast<int32_t>(n));
    std::memcpy(p + 4, m_szText, n);
    // The text's last byte is forced to 0 and one more zero follows, so a 5-byte length gives a
    // 10-byte block.
    p[4 + n - 1] = 0;
    p[4 + n] = 0;
    *ppParams = p;
    *pSize = static_cast<uint16_t>(n + GUIDE_MIN_BLOCK);
    return VXC_RESULT_OK;
}

int CEntityGuide::Reset() {
    int32_t nFirst = 0;
    int32_t nLast = 0;
    GuideRange(&nFirst, &nLast);
    // The talk flag is left alone, so a guide that has talked stays quiet after a Reset.
    m_nFrame = nFirst;
    m_FrameTimer.Reset(0);
    return VXC_RESULT_OK;
}

int CEntityGuide::Update() {
    // The guide steps whether or not it is near the view, one frame per call once the step has
    // passed.
    if (!(m_FrameTimer.GetElapsedTimeF() > ENTITY_STEP_SECONDS)) return VXC_RESULT_OK;
    m_FrameTimer.Reset(0);
    int32_t nFirst = 0;
    int32_t nLast = 0;
    GuideRange(&nFirst, &nLast);
    // With a range of 10 .. 20, frame 20 becomes 21, is past the end and wraps to 10.
    if (++m_nFrame > nLast) m_nFrame = nFirst;
    return VXC_RESULT_OK;
}

int CEntityGuide::Cull(const CFrustum* pView, const CFrustum*) {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    // The object's boxes are taken at the map's frame, and the near frustum is not used.
    const int32_t nFrame = P_EntGetLoadedMap()->GetFrame();
    m_bVisible = P_EntInFrustum(pView, m_pModel->GetObjectAABBRef(m_nObject, nFrame)) ? 1 : 0;
    m_bShadowVisible = P_EntInFrustum(pView, m_pModel->GetObjectShadowAABBRef(m_nObject, nFrame)) ? 1 : 0;
    m_bNearView = 1;
    return VXC_RESULT_OK;
}

int CEntityGuide::Draw() {
    CModel* pGuide = G_GetEntityServices()->pfnGetGuideModel();
    if (!M_HasDrawable() || !pGuide) return VXC_RESULT_FAILED;
    if (!m_bVisible) return VXC_RESULT_OK;
    // The placeholder's box at frame 0 fixes the spot where every part is drawn.
    const CVector3 position = m_pModel->GetObjectAABBRef(m_nObject, 0).GetCenter();
    VX_DRAW_OPTIONS_TYPE* pOptions = P_EntGetLoadedMap()->GetDrawOptions();
    // All six parts are drawn at the guide's own frame, in the part order. The draw results are
    // not checked.
    for (int32_t nPart : m_anParts) pGuide->DrawObject(position, nPart, m_nFrame, pOptions, nullptr);
    return VXC_RESULT_OK;
}

const char* CEntityGuide::GetPage(int32_t nIndex) const {
    if (nIndex < 0 || nIndex >= m_nPageCount || !m_ppPages) return nullptr;
    return m_ppPages[nIndex];
}

int32_t CEntityGuide::GetPart(int32_t nPart) const {
    return (nPart >= 0 && nPart < GUIDE_PART_COUNT) ? m_anParts[nPart] : -1;
}
