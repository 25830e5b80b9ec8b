// Guide (type 17): the winged guide who talks to the character.
//
// Its scene object only marks the place: the Guide draws the guide profile's model there (the services
// table's guide entries), animated in a loop at 30 steps a second whether near the view or not, and keeps
// its text split into pages at "|" (the core parser's rule: consecutive "|" give no empty page). The contact
// code starts a talk when a guide with pages is touched while its talk is pending and clears the flag; Reset
// does not set it again, so a guide talks once per build of the entity set.
//
// Parameter block: text length n (u32, terminator counted), the n text bytes with the terminator, a zero
// byte; n + 5 bytes. A text is read only when 1 <= n <= size - 4; it is always terminated. A text whose
// block would exceed 65000 bytes is not saved (result 0), so the map's save fails rather than storing a
// size a reload cannot read.
#ifndef ENT_GUIDE_H
#define ENT_GUIDE_H

#include <cstdint>

#include "core/vxc_timer.h"
#include "game/entities/ent_base.h"

inline constexpr uint32_t GUIDE_MAX_BLOCK = 65000;
inline constexpr uint32_t GUIDE_MIN_BLOCK = 5;

// The guide model's parts, in drawing order.
enum GUIDE_PART_ENUM : int32_t {
    GUIDE_PART_WING_TOPLEFT = 0,
    GUIDE_PART_WING_TOPRIGHT = 1,
    GUIDE_PART_WING_BOTTOMLEFT = 2,
    GUIDE_PART_WING_BOTTOMRIGHT = 3,
    GUIDE_PART_GLOW = 4,
    GUIDE_PART_BODY = 5,
    GUIDE_PART_COUNT = 6,
};

class CEntityGuide : public CEntity {
public:
    // No text, no pages, talk pending 1, parts -1, frame 0.
    CEntityGuide();
    ~CEntityGuide() override;
    // Copies the base part, the text (into a buffer of its own), the talk flag, the parts and the frame; the
    // target's pages are rebuilt from its copy of the text.
    CEntityGuide& operator=(const CEntityGuide& other);

    // Base Destroy, then the text and the pages are freed.
    void Destroy() override;
    // Loads the guide profile when it is not loaded (its failing result returned), base Create, the text
    // and its pages, the model's parts; talk pending 1. 1; 17 out of memory.
    int Create(const VMP_ENTITY_TYPE* pRecord) override;
    // The n + 5 byte block, or null and size 0 without a text: 1; 0 when the block would exceed 65000
    // bytes; 3 null pointer; 17 out of memory.
    int SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) override;
    // Frame = the profile's first frame, timer restarted. 1.
    int Reset() override;
    // One frame per 1/30 s, wrapping past the profile's last frame. 1.
    int Update() override;
    // Visible and shadow-visible from the object's boxes at the map's frame; near-view 1. 0 without a
    // drawable.
    int Cull(const CFrustum* pView, const CFrustum* pNear) override;
    // The guide model's six parts at the centre of the placeholder's box at frame 0, at the guide's frame:
    // 0 without a drawable or the guide model; 1.
    int Draw() override;
    int EditorCreatePanel(PLAT_HWND hPanel) override;
    int EditorApply(PLAT_HWND hPanel) override;
    void EditorDestroyPanel(PLAT_HWND hPanel) override;
    const char* GetTypeName() override { return "Guide"; }

    int32_t GetPageCount() const { return m_nPageCount; }
    // Page i, or null for an index outside 0 .. count - 1.
    const char* GetPage(int32_t nIndex) const;
    uint8_t IsTalkPending() const { return m_bTalkPending; }
    void SetTalkPending(uint8_t bOn) { m_bTalkPending = bOn; }
    // The text (null when none) and its length counting the terminator (0 when none).
    const char* GetText() const { return m_szText; }
    int32_t GetTextLength() const { return m_nTextLength; }
    // Replaces the text (null or empty: none) and rebuilds the pages. 1; 17 out of memory (no text).
    int SetText(const char* szText);
    int32_t GetFrame() const { return m_nFrame; }
    // Object index of a part in the guide model (-1 missing or out of range).
    int32_t GetPart(int32_t nPart) const;

    // Rebuilds the pages from the text (none without a text or when memory runs out).
    void M_SplitPages();
    void M_FreePages();

protected:
    void M_FreeText();

    int32_t m_nTextLength;
    char* m_szText;  // owned, m_nTextLength bytes
    uint8_t m_bTalkPending;
    char** m_ppPages;  // owned, and each page
    int32_t m_nPageCount;
    int32_t m_anParts[GUIDE_PART_COUNT];
    int32_t m_nFrame;
    CTimer m_FrameTimer;
};

#endif
