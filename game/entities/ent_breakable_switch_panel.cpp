// The parameter panels of the Breakable, Switch, Trigger and LockedArea in the entity editor.
#include <cstring>
#include <iterator>

#include "core/vxc_strfunc.h"
#include "game/entities/ent_breakable.h"
#include "game/entities/ent_internal.h"
#include "game/entities/ent_locked_area.h"
#include "game/entities/ent_switch_trigger.h"
#include "game/tools/tool_dialog.h"
#include "game/tools/tool_entity_editor_panel.h"

namespace {

enum : int {
    // Consecutive control IDs from PANEL_ID_BASE shared by all the tables below; each is unique
    // within this file.
    ID_CHUNKS = PANEL_ID_BASE,
    ID_CHUNK_COUNT,
    ID_CHUNK_SCALE_LABEL,
    ID_CHUNK_SCALE,
    ID_SPRITE_LABEL,
    ID_SPRITE,
    ID_DUST_ON,
    ID_DUST,
    ID_DUST_COUNT,
    ID_DUST_SCALE_LABEL,
    ID_DUST_SCALE,
    ID_HIT_POINTS_LABEL,
    ID_HIT_POINTS,
    ID_OFF_LABEL,
    ID_OFF,
    ID_ON_LABEL,
    ID_ON,
    ID_START_ON,
    ID_EVENT_LABEL,
    ID_EVENT,
};

constexpr uint32_t kEditEx = WS_EX_CLIENTEDGE;
constexpr int32_t kCountLimit = 10000;
constexpr float kScaleLimit = 10000.0f;
constexpr size_t kEventLimit = 255;  // one length byte that counts the terminator

const PLAT_CONTROL_TEMPLATE_TYPE kBreakable[] = {
    {PLAT_CLASS_STATIC, "Chunks:   Count:", ID_CHUNKS, SS_LEFT, 0, 2, 4, 124, 24},
    {PLAT_CLASS_EDIT, "", ID_CHUNK_COUNT, PANEL_EDIT_STYLE, kEditEx, 108, 2, 48, 24},
    {PLAT_CLASS_STATIC, "Scale:", ID_CHUNK_SCALE_LABEL, SS_LEFT, 0, 168, 4, 40, 24},
    {PLAT_CLASS_EDIT, "", ID_CHUNK_SCALE, PANEL_EDIT_STYLE, kEditEx, 212, 2, 72, 24},
    {PLAT_CLASS_STATIC, "Chunks Sprite:", ID_SPRITE_LABEL, SS_LEFT, 0, 2, 32, 124, 24},
    {PLAT_CLASS_COMBOBOX, "", ID_SPRITE, PANEL_LIST_STYLE, 0, 108, 30, 128, 96},
    {PLAT_CLASS_BUTTON, "Enable Dust", ID_DUST_ON, PANEL_CHECK_STYLE, 0, 2, 56, 124, 24},
    {PLAT_CLASS_STATIC, "Dust:    Count:", ID_DUST, SS_LEFT, 0, 2, 84, 124, 24},
    {PLAT_CLASS_EDIT, "", ID_DUST_COUNT, PANEL_EDIT_STYLE, kEditEx, 108, 82, 48, 24},
    {PLAT_CLASS_STATIC, "Scale:", ID_DUST_SCALE_LABEL, SS_LEFT, 0, 168, 84, 40, 24},
    {PLAT_CLASS_EDIT, "", ID_DUST_SCALE, PANEL_EDIT_STYLE, kEditEx, 212, 82, 72, 24},
    {PLAT_CLASS_STATIC, "Hit Points:", ID_HIT_POINTS_LABEL, SS_LEFT, 0, 2, 110, 124, 24},
    {PLAT_CLASS_EDIT, "", ID_HIT_POINTS, PANEL_EDIT_STYLE, kEditEx, 108, 108, 48, 24},
};

const PLAT_CONTROL_TEMPLATE_TYPE kSwitch[] = {
    {PLAT_CLASS_STATIC, "Off Event", ID_OFF_LABEL, SS_LEFT, 0, 2, 4, 124, 24},
    {PLAT_CLASS_EDIT, "", ID_OFF, PANEL_EDIT_STYLE, kEditEx, 108, 2, 128, 24},
    {PLAT_CLASS_STATIC, "On Event", ID_ON_LABEL, SS_LEFT, 0, 2, 32, 124, 24},
    {PLAT_CLASS_EDIT, "", ID_ON, PANEL_EDIT_STYLE, kEditEx, 108, 32, 128, 24},
    {PLAT_CLASS_BUTTON, "Start On?", ID_START_ON, PANEL_CHECK_STYLE, 0, 2, 60, 128, 24},
};

const PLAT_CONTROL_TEMPLATE_TYPE kTrigger[] = {
    {PLAT_CLASS_STATIC, "Event:", ID_EVENT_LABEL, SS_LEFT, 0, 2, 4, 64, 24},
    {PLAT_CLASS_EDIT, "", ID_EVENT, WS_TABSTOP, kEditEx, 70, 2, 212, 24},
};

// A count field: a whole number from 0 to 10000.
bool ReadCount(PLAT_HWND hPanel, int nId, const char* szFormatText, const char* szRangeText, uint16_t* pValue) {
    // On either refusal the target is left unchanged; 0 to 10000 fits the uint16_t cast.
    int32_t n = 0;
    if (!G_PanelReadInt(hPanel, nId, &n)) {
        G_PanelRefuse(hPanel, szFormatText);
        return false;
    }
    if (n < 0 || n > kCountLimit) {
        G_PanelRefuse(hPanel, szRangeText);
        return false;
    }
    *pValue = static_cast<uint16_t>(n);
    return true;
}

// A scale field: a decimal number from 0.0 to 10000.0.
bool ReadScale(PLAT_HWND hPanel, int nId, const char* szName, float* pValue) {
    float f = 0.0f;
    std::string s;
    if (!G_PanelReadFloat(hPanel, nId, &f)) {
        s = std::string("\"") + szName + "\" must be a valid floating point value.";
        G_PanelRefuse(hPanel, s.c_str());
        return false;
    }
    // Written as a negated range test so a NaN, which fails every comparison, is refused too.
    if (!(f >= 0.0f && f <= kScaleLimit)) {
        s = std::string("\"") + szName + "\" must range from 0.0-10000.0";
        G_PanelRefuse(hPanel, s.c_str());
        return false;
    }
    *pValue = f;
    return true;
}

}  // namespace

int CEntityBreakable::EditorCreatePanel(PLAT_HWND hPanel) {
    // Nothing is filled in if the controls cannot be created.
    if (!G_CreatePanelControls(hPanel, kBreakable, static_cast<int>(std::size(kBreakable)))) return 0;
    G_PanelSetInt(hPanel, ID_CHUNK_COUNT, m_nChunkCount);
    G_PanelSetFloat(hPanel, ID_CHUNK_SCALE, m_fChunkScale);
    // The sprite list is filled before the current sprite is selected in it.
    G_PanelFillSpriteList(hPanel, ID_SPRITE, nullptr);
    G_ComboSelect(G_PanelItem(hPanel, ID_SPRITE), m_nChunkSprite);
    G_PanelCheck(hPanel, ID_DUST_ON, m_bDustOn != 0);
    G_PanelSetInt(hPanel, ID_DUST_COUNT, m_nDustCount);
    G_PanelSetFloat(hPanel, ID_DUST_SCALE, m_fDustScale);
    G_PanelSetInt(hPanel, ID_HIT_POINTS, m_nHitPoints);
    return 1;
}

int CEntityBreakable::EditorApply(PLAT_HWND hPanel) {
    // Fields are read and stored one at a time, so a refusal returns 0 with the fields before it
    // already applied.
    if (!ReadCount(hPanel, ID_CHUNK_COUNT, "\"Chunks Count\" must be a valid integer.",
                   "\"Chunks Count\" must range from 0-10000", &m_nChunkCount))
        return 0;
    if (!ReadScale(hPanel, ID_CHUNK_SCALE, "Chunks Scale", &m_fChunkScale)) return 0;
    const int nSprite = G_ComboSelection(G_PanelItem(hPanel, ID_SPRITE));
    // A negative selection, meaning nothing is chosen, keeps the current sprite.
    if (nSprite >= 0) m_nChunkSprite = static_cast<uint8_t>(nSprite);
    m_bDustOn = G_PanelChecked(hPanel, ID_DUST_ON) ? 1 : 0;
    if (!ReadCount(hPanel, ID_DUST_COUNT, "\"Dust Count\" must be a valid integer.",
                   "\"Dust Count\" must range from (0-10000).", &m_nDustCount))
        return 0;
    if (!ReadScale(hPanel, ID_DUST_SCALE, "Dust Scale", &m_fDustScale)) return 0;
    int32_t nHitPoints = 0;
    if (!G_PanelReadInt(hPanel, ID_HIT_POINTS, &nHitPoints)) {
        G_PanelRefuse(hPanel, "\"Hit Points\" must be a valid integer.");
        return 0;
    }
    if (nHitPoints <= 0) {
        G_PanelRefuse(hPanel, "\"Hit Points\" must be greater than zero.");
        return 0;
    }
    m_nHitPoints = static_cast<uint16_t>(nHitPoints);
    // Applying restores full hit points and the intact state, so an edited breakable is whole
    // again at once.
    m_nCurrentHitPoints = m_nHitPoints;
    if (m_nCurrentHitPoints > 0) m_nState = BREAKABLE_INTACT;
    // New counts, scales and sprite are pushed into the particle systems before both are
    // restarted.
    M_ApplyCounts();
    m_Chunks.Reset();
    m_Dust.Reset();
    return 1;
}

void CEntityBreakable::EditorDestroyPanel(PLAT_HWND hPanel) {
    G_DestroyPanelControls(hPanel, kBreakable, static_cast<int>(std::size(kBreakable)));
}

int CEntitySwitch::EditorCreatePanel(PLAT_HWND hPanel) {
    if (!G_CreatePanelControls(hPanel, kSwitch, static_cast<int>(std::size(kSwitch)))) return 0;
    G_PanelSetText(hPanel, ID_OFF, m_szOffEvent);
    G_PanelSetText(hPanel, ID_ON, m_szOnEvent);
    G_PanelCheck(hPanel, ID_START_ON, m_bStartOn != 0);
    return 1;
}

int CEntitySwitch::EditorApply(PLAT_HWND hPanel) {
    const std::string sOff = G_PanelText(hPanel, ID_OFF);
    // The limit leaves room for the terminator in the fixed event buffers.
    if (sOff.size() >= static_cast<size_t>(SWITCH_EVENT_SIZE)) {
        G_PanelRefuse(hPanel, "\"Off Event\" must be less than 128 chars");
        return 0;
    }
    // Both texts are checked before either is stored, so a refusal changes nothing.
    const std::string sOn = G_PanelText(hPanel, ID_ON);
    if (sOn.size() >= static_cast<size_t>(SWITCH_EVENT_SIZE)) {
        G_PanelRefuse(hPanel, "\"On Event\" must be less than 128 chars");
        return 0;
    }
    // Zeroing the whole buffer first leaves the copied text terminated and no old characters
    // behind it.
    std::memset(m_szOffEvent, 0, sizeof(m_szOffEvent));
    std::memcpy(m_szOffEvent, sOff.data(), sOff.size());
    std::memset(m_szOnEvent, 0, sizeof(m_szOnEvent));
    std::memcpy(m_szOnEvent, sOn.data(), sOn.size());
    m_bStartOn = G_PanelChecked(hPanel, ID_START_ON) ? 1 : 0;
    return 1;
}

void CEntitySwitch::EditorDestroyPanel(PLAT_HWND hPanel) {
    G_DestroyPanelControls(hPanel, kSwitch, static_cast<int>(std::size(kSwitch)));
}

int CEntityTrigger::EditorCreatePanel(PLAT_HWND hPanel) {
    if (!G_CreatePanelControls(hPanel, kTrigger, static_cast<int>(std::size(kTrigger)))) return 0;
    G_PanelSetText(hPanel, ID_EVENT, m_szEvent);
    return 1;
}

int CEntityTrigger::EditorApply(PLAT_HWND hPanel) {
    const std::string sEvent = G_PanelText(hPanel, ID_EVENT);
    // Text of 255 characters or more is refused, so the length plus terminator fits one byte.
    if (sEvent.size() >= kEventLimit) {
        G_PanelRefuse(hPanel, "\"Event\" must be less than 255 chars");
        return 0;
    }
    // The panel reports success only when the name setter returns 1.
    return P_EntSetName(&m_szEvent, &m_nNameLength, sEvent.c_str()) == 1 ? 1 : 0;
}

void CEntityTrigger::EditorDestroyPanel(PLAT_HWND hPanel) {
    G_DestroyPanelControls(hPanel, kTrigger, static_cast<int>(std::size(kTrigger)));
}

int CEntityLockedArea::EditorCreatePanel(PLAT_HWND hPanel) {
    // The panel has no controls; it only shows this text.
    G_PlatSetWindowText(hPanel, "No parameters for this entity.");
    return 1;
}

// Nothing to read, so applying always succeeds.
int CEntityLockedArea::EditorApply(PLAT_HWND) { return 1; }

// The panel keeps its text; there are no controls to remove.
void CEntityLockedArea::EditorDestroyPanel(PLAT_HWND) {}
