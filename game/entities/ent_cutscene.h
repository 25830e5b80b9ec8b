// Cutscene (type 14): an invisible area that, the first time the character touches it after a reset,
// plays one of the map's track cameras from a start key frame to an end key frame, one frame per world
// tick, and holds at chosen frames to show a message until the player continues (after 30 ticks at the
// earliest). The gameplay switches to its cutscene state when OnTouch gives 1, runs Update each tick and
// goes back when IsFinished; the game screen reads the camera, the frame and the message text.
//
// Block (little-endian): start key (i32), end key (i32), message count m (i32), camera name length n (i32,
// no terminator), the name and its NUL when n > 0, then m times: frame (i32), text length k (i32), the text
// and its NUL when k > 0. Every length is checked against the block's size; a block whose lengths do not
// fit, and a block of 12 to 15 bytes, gives the keys that were read, no name and no messages.
#ifndef ENT_CUTSCENE_H
#define ENT_CUTSCENE_H

#include <cstdint>

#include "core/vxc_string.h"
#include "game/entities/ent_base.h"

struct CUTSCENE_MESSAGE_TYPE {
    int32_t nFrame;  // the key frame at which the message shows
    CString text;
};

// Ticks a message shows before the player may continue.
inline constexpr int32_t CUTSCENE_MESSAGE_TICKS = 30;
inline constexpr uint32_t CUTSCENE_MAX_PARAMS_SIZE = 65535;

class CEntityCutscene : public CEntity {
public:
    // Keys 0, no messages, no camera name, camera index -1, frame 0, no message, every flag 0.
    CEntityCutscene();
    ~CEntityCutscene() override;
    // The target's messages are released; keys, name, messages (fresh copies), camera, frame, ticks,
    // current message and the four flags are copied.
    CEntityCutscene& operator=(const CEntityCutscene& other);

    // Base Destroy, then the messages are released.
    void Destroy() override;
    // Base Create and the block: 1; 17 out of memory (no messages then).
    int Create(const VMP_ENTITY_TYPE* pRecord) override;
    // The block: 1; 3 null pointer; 17 out of memory; 0 when it would exceed 65535 bytes (null block, size 0).
    int SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) override;
    // Camera index from the name, frame = start key, not playing, armed. 1.
    int Reset() override;
    // One tick of the track while playing. 1.
    int Update() override;
    // Every flag 1. 1.
    int Cull(const CFrustum* pView, const CFrustum* pNear) override;
    // Starts the cutscene: 1; 0 without a camera or once started since the reset.
    int OnTouch(int nValue) override;
    int EditorCreatePanel(PLAT_HWND hPanel) override;
    int EditorApply(PLAT_HWND hPanel) override;
    void EditorDestroyPanel(PLAT_HWND hPanel) override;
    PLAT_LRESULT EditorProc(PLAT_HWND hDialog, PLAT_HWND hControl, uint32_t nMessage, PLAT_WPARAM wParam,
                            PLAT_LPARAM lParam) override;
    const char* GetTypeName() override { return "Cutscene"; }

    int32_t GetCameraIndex() const { return m_nCameraIndex; }
    int32_t GetFrame() const { return m_nFrame; }
    // The text of the message showing; null when none shows.
    const char* GetMessageText() const;
    bool IsFinished() const { return m_bPlaying == 0; }
    // Once the message has shown long enough, the track moves on at the next tick.
    void DismissMessage();

    int32_t GetStartKey() const { return m_nStartKey; }
    int32_t GetEndKey() const { return m_nEndKey; }
    int32_t GetMessageCount() const { return m_nMessageCount; }
    const CUTSCENE_MESSAGE_TYPE* GetMessage(int32_t i) const;
    const char* GetCameraName() const { return m_CameraName.CStr(); }
    int32_t GetCurrentMessage() const { return m_nCurrentMessage; }
    uint8_t IsShowing() const { return m_bShowing; }
    uint8_t IsReady() const { return m_bReady; }
    uint8_t IsStarted() const { return m_bStarted; }

protected:
    void M_FreeMessages();
    // A fresh array of n messages (frames 0, texts empty); false out of memory.
    bool M_AllocMessages(int32_t n);
    // Reads the name and messages of a block of at least 16 bytes: 1, 0 when its lengths do not fit,
    // 17 out of memory.
    int M_ReadBlock(const uint8_t* p, uint32_t nSize);
    // The first message showing at the current frame becomes the current one.
    void M_ShowMessageAtFrame();

    int32_t m_nStartKey;
    int32_t m_nEndKey;
    int32_t m_nMessageCount;
    CString m_CameraName;
    CUTSCENE_MESSAGE_TYPE* m_pMessages;  // owned; null when there are none
    int32_t m_nCameraIndex;
    int32_t m_nFrame;
    int32_t m_nCurrentMessage;
    int32_t m_nMessageTicks;
    uint8_t m_bPlaying;
    uint8_t m_bShowing;
    uint8_t m_bReady;
    uint8_t m_bStarted;
};

#endif
