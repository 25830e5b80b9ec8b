// Cutscene entity: its block, the camera lookup, starting, the frame counter and the messages.
#include "game/entities/ent_cutscene.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "core/vxc_api.h"
#include "core/vxc_memory.h"
#include "engine/render/vx_camera.h"
#include "game/entities/ent_internal.h"
#include "game/world/world_map.h"

namespace {

// Bytes of the four i32 header fields (start key, end key, message count, name length); the name
// starts at this offset.
constexpr uint32_t kHeaderSize = 16;

// Index of the current map's track camera of that name; -1 for none, an empty name or no map.
int32_t FindMapCamera(const char* szName) {
    // Linear search of the loaded map's cameras. The first camera whose name compares equal by
    // strcmp wins, and null cameras are skipped.
    CGameMap* pMap = P_EntGetLoadedMap();
    if (!pMap || !szName || !szName[0]) return -1;
    for (int32_t i = 0; i < pMap->GetCameraCount(); ++i) {
        const CCamera* pCamera = pMap->GetCamera(i);
        if (pCamera && std::strcmp(pCamera->GetName(), szName) == 0) return i;
    }
    return -1;
}

// Bytes a text of length k takes in the block: the text and its NUL, nothing when empty.
uint32_t TextBytes(int32_t k) { return k > 0 ? static_cast<uint32_t>(k) + 1u : 0u; }

}  // namespace

CEntityCutscene::CEntityCutscene()
    : m_nStartKey(0),
      m_nEndKey(0),
      m_nMessageCount(0),
      m_pMessages(nullptr),
      m_nCameraIndex(-1),
      m_nFrame(0),
      m_nCurrentMessage(-1),
      m_nMessageTicks(0),
      m_bPlaying(0),
      m_bShowing(0),
      m_bReady(0),
      m_bStarted(0) {}

CEntityCutscene::~CEntityCutscene() { M_FreeMessages(); }

// Each message was built with placement new, so its destructor runs by hand before the raw array
// is freed. The count is zeroed even when no array was held.
void CEntityCutscene::M_FreeMessages() {
    if (m_pMessages) {
        for (int32_t i = 0; i < m_nMessageCount; ++i) m_pMessages[i].~CUTSCENE_MESSAGE_TYPE();
        G_GetMemoryManager()->Free(m_pMessages);
    }
    m_pMessages = nullptr;
    m_nMessageCount = 0;
}

// Any previous array is freed first, and n of 0 or less leaves no array but still succeeds. The
// count grows with each constructed message, so a later free destroys only messages that exist.
bool CEntityCutscene::M_AllocMessages(int32_t n) {
    M_FreeMessages();
    if (n <= 0) return true;
    void* p = G_GetMemoryManager()->AllocArray(sizeof(CUTSCENE_MESSAGE_TYPE), static_cast<uint32_t>(n));
    if (!p) return false;
    m_pMessages = static_cast<CUTSCENE_MESSAGE_TYPE*>(p);
    for (int32_t i = 0; i < n; ++i) {
        new (&m_pMessages[i]) CUTSCENE_MESSAGE_TYPE{0, CString()};
        m_nMessageCount = i + 1;
    }
    return true;
}

void CEntityCutscene::Destroy() {
    CEntity::Destroy();
    M_FreeMessages();
}

// The self-check matters because the messages are freed before copying. If the source has no
// messages, or allocation fails, the target keeps none.
CEntityCutscene& CEntityCutscene::operator=(const CEntityCutscene& other) {
    if (this == &other) return *this;
    CEntity::operator=(other);
    M_FreeMessages();
    m_nStartKey = other.m_nStartKey;
    m_nEndKey = other.m_nEndKey;
    m_CameraName.Assign(other.m_CameraName.CStr());
    if (other.m_pMessages && M_AllocMessages(other.m_nMessageCount)) {
        for (int32_t i = 0; i < m_nMessageCount; ++i) {
            m_pMessages[i].nFrame = other.m_pMessages[i].nFrame;
            m_pMessages[i].text.Assign(other.m_pMessages[i].text.CStr());
        }
    }
    m_nCameraIndex = other.m_nCameraIndex;
    m_nFrame = other.m_nFrame;
    m_nMessageTicks = other.m_nMessageTicks;
    // Example: a source showing message 2 whose copy failed to allocate leaves a count of 0, so
    // the index becomes -1.
    m_nCurrentMessage = other.m_nCurrentMessage < m_nMessageCount ? other.m_nCurrentMessage : -1;
    m_bPlaying = other.m_bPlaying;
    m_bShowing = other.m_bShowing;
    m_bReady = other.m_bReady;
    m_bStarted = other.m_bStarted;
    return *this;
}

// Positions are kept in 64 bits, so a length near INT32_MAX cannot wrap past a size check.
// Example: a 40-byte block with n = 7 puts the messages at 24, leaving room for at most two.
int CEntityCutscene::M_ReadBlock(const uint8_t* p, uint32_t nSize) {
    const int32_t m = P_ReadI32(p + 8);
    const int32_t n = P_ReadI32(p + 12);
    if (m < 0 || n < 0) return VXC_RESULT_FAILED;
    uint64_t nAt = kHeaderSize;
    if (n > 0) {
        if (nAt + TextBytes(n) > nSize) return VXC_RESULT_FAILED;
        m_CameraName.Assign(reinterpret_cast<const char*>(p + nAt), n);
        nAt += TextBytes(n);
    }
    // Every message takes at least 8 bytes: a count that cannot fit is refused before anything is allocated.
    if (static_cast<uint64_t>(m) * 8u > nSize - nAt) return VXC_RESULT_FAILED;
    if (!M_AllocMessages(m)) return VXC_RESULT_OUT_OF_MEMORY;
    for (int32_t i = 0; i < m; ++i) {
        // Texts use space that the upfront check did not count, so each header is checked again. A
        // failure here leaves a partly filled array, which Create then frees.
        if (nAt + 8u > nSize) return VXC_RESULT_FAILED;
        m_pMessages[i].nFrame = P_ReadI32(p + nAt);
        const int32_t k = P_ReadI32(p + nAt + 4);
        nAt += 8u;
        if (k < 0 || nAt + TextBytes(k) > nSize) return VXC_RESULT_FAILED;
        if (k > 0) m_pMessages[i].text.Assign(reinterpret_cast<const char*>(p + nAt), k);
        nAt += TextBytes(k);
    }
    return VXC_RESULT_OK;
}

// Blocks under 12 bytes leave both keys 0; blocks of 12 to 15 bytes give the keys only; 16 or more
// also read the name and the messages.
int CEntityCutscene::Create(const VMP_ENTITY_TYPE* pRecord) {
    M_FreeMessages();
    const int nResult = CEntity::Create(pRecord);
    if (nResult != VXC_RESULT_OK) return nResult;
    m_nStartKey = 0;
    m_nEndKey = 0;
    m_CameraName.Clear();
    m_nCameraIndex = -1;
    m_nFrame = 0;
    m_nCurrentMessage = -1;
    m_nMessageTicks = 0;
    m_bPlaying = 0;
    m_bShowing = 0;
    m_bReady = 0;
    m_bStarted = 0;
    const uint8_t* p = pRecord->pParams;
    const uint32_t nSize = pRecord->nParamSize;
    if (!p || nSize < 12) return VXC_RESULT_OK;
    m_nStartKey = P_ReadI32(p);
    m_nEndKey = P_ReadI32(p + 4);
    if (nSize < kHeaderSize) return VXC_RESULT_OK;
    const int nRead = M_ReadBlock(p, nSize);
    if (nRead == VXC_RESULT_OK) return VXC_RESULT_OK;
    // Lengths that do not fit the block: the keys stay, nothing else is kept.
    M_FreeMessages();
    m_CameraName.Clear();
    // Only an allocation failure is reported; a block whose lengths do not fit still gives
    // success.
    return nRead == VXC_RESULT_OUT_OF_MEMORY ? VXC_RESULT_OUT_OF_MEMORY : VXC_RESULT_OK;
}

// Sizes are summed in 64 bits before anything is written. Example: camera "cam1" and one message
// "Hi" give 16 + 5 + 8 + 3 = 32 bytes.
int CEntityCutscene::SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) {
    if (!ppParams || !pSize) return VXC_RESULT_BAD_PARAMS;
    *ppParams = nullptr;
    *pSize = 0;
    const int32_t n = m_CameraName.GetLength();
    uint64_t nTotal = kHeaderSize + TextBytes(n);
    const int32_t nMessages = m_pMessages ? m_nMessageCount : 0;
    for (int32_t i = 0; i < nMessages; ++i) nTotal += 8u + TextBytes(m_pMessages[i].text.GetLength());
    // The size is stored in 16 bits: a larger block would come back wrapped.
    if (nTotal > CUTSCENE_MAX_PARAMS_SIZE) return VXC_RESULT_FAILED;
    uint8_t* p = P_EntAllocBlock(static_cast<uint32_t>(nTotal));
    if (!p) return VXC_RESULT_OUT_OF_MEMORY;
    P_WriteI32(p, m_nStartKey);
    P_WriteI32(p + 4, m_nEndKey);
    P_WriteI32(p + 8, nMessages);
    P_WriteI32(p + 12, n);
    uint32_t nAt = kHeaderSize;
    if (n > 0) {
        std::memcpy(p + nAt, m_CameraName.CStr(), static_cast<size_t>(n));
        nAt += TextBytes(n);
    }
    for (int32_t i = 0; i < nMessages; ++i) {
        const int32_t k = m_pMessages[i].text.GetLength();
        P_WriteI32(p + nAt, m_pMessages[i].nFrame);
        P_WriteI32(p + nAt + 4, k);
        nAt += 8u;
        // An empty text writes only its 8-byte header, matching the zero bytes TextBytes gives on
        // reading.
        if (k > 0) {
            std::memcpy(p + nAt, m_pMessages[i].text.CStr(), static_cast<size_t>(k));
            nAt += TextBytes(k);
        }
    }
    *ppParams = p;
    *pSize = static_cast<uint16_t>(nTotal);
    return VXC_RESULT_OK;
}

// Looks the camera up by name in the map loaded now; a result of -1 makes OnTouch refuse. The
// message state is left as it was.
int CEntityCutscene::Reset() {
    m_nCameraIndex = FindMapCamera(m_CameraName.CStr());
    m_nFrame = m_nStartKey;
    m_bPlaying = 0;
    m_bStarted = 0;
    return VXC_RESULT_OK;
}

// Messages are searched in array order. Without a match nothing changes, which is why callers
// clear the current message and the showing flag first.
void CEntityCutscene::M_ShowMessageAtFrame() {
    for (int32_t i = 0; m_pMessages && i < m_nMessageCount; ++i) {
        if (m_pMessages[i].nFrame != m_nFrame) continue;
        m_bShowing = 1;
        m_bReady = 0;
        m_nMessageTicks = 0;
        m_nCurrentMessage = i;
        return;
    }
}

int CEntityCutscene::OnTouch(int) {
    // The started flag is cleared only by Reset and Create.
    if (m_nCameraIndex == -1 || m_bStarted) return VXC_RESULT_FAILED;
    m_bStarted = 1;
    // Equal keys mark the cutscene started but never play it, so IsFinished holds at once while 1
    // is still returned.
    if (m_nStartKey == m_nEndKey) {
        m_bPlaying = 0;
        return VXC_RESULT_OK;
    }
    m_nFrame = m_nStartKey;
    m_bPlaying = 1;
    // Ready is set before the start frame is checked; a message at the start key clears it again
    // and starts its 30-tick wait.
    m_bReady = 1;
    m_nCurrentMessage = -1;
    m_bShowing = 0;
    M_ShowMessageAtFrame();
    return VXC_RESULT_OK;
}

int CEntityCutscene::Update() {
    if (!m_bPlaying || !m_bNearView) return VXC_RESULT_OK;
    // The wait counts only while not ready and runs even while a message shows, so DismissMessage
    // works from the 30th tick on.
    if (!m_bReady && ++m_nMessageTicks >= CUTSCENE_MESSAGE_TICKS) m_bReady = 1;
    if (m_bShowing) return VXC_RESULT_OK;
    // The last key the counter can hold ends the track like any other.
    if (m_nFrame == INT32_MAX) {
        m_bPlaying = 0;
        return VXC_RESULT_OK;
    }
    // Example: keys 10 to 12 with no messages. The touch sets frame 10, two ticks reach 11 and 12,
    // and the third passes 12 and stops play.
    ++m_nFrame;
    if (m_nFrame <= m_nEndKey) {
        // The current message is cleared on every step, so frames without a message have none.
        m_nCurrentMessage = -1;
        m_bShowing = 0;
        M_ShowMessageAtFrame();
    } else {
        m_bPlaying = 0;
    }
    return VXC_RESULT_OK;
}

// Ignoring both frustums keeps Update's near-view test passing wherever the cutscene lies.
int CEntityCutscene::Cull(const CFrustum*, const CFrustum*) {
    m_bNearView = 1;
    m_bVisible = 1;
    m_bShadowVisible = 1;
    return VXC_RESULT_OK;
}

// Depends only on the index, not on the showing flag: after a dismissal the text stays until the
// next frame step clears the index.
const char* CEntityCutscene::GetMessageText() const {
    if (!m_pMessages || m_nCurrentMessage < 0 || m_nCurrentMessage >= m_nMessageCount) return nullptr;
    return m_pMessages[m_nCurrentMessage].text.CStr();
}

// Has no effect until the message wait is over.
void CEntityCutscene::DismissMessage() {
    if (m_bReady) m_bShowing = 0;
}

const CUTSCENE_MESSAGE_TYPE* CEntityCutscene::GetMessage(int32_t i) const {
    if (!m_pMessages || i < 0 || i >= m_nMessageCount) return nullptr;
    return &m_pMessages[i];
}
