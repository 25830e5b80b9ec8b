// The parameter panels of the Particle Emitter and the Shooter in the entity editor.
#include <cstdlib>
#include <iterator>

#include "engine/render/vx_particles.h"
#include "game/entities/ent_emitter_shooter.h"
#include "game/tools/tool_dialog.h"
#include "game/tools/tool_entity_editor.h"
#include "game/tools/tool_entity_editor_panel.h"

namespace {

// Control ids shared by both panel tables, counted up from PANEL_ID_BASE. The Emitter table has no
// ID_DAMAGE or ID_DAMAGE_LABEL control, so those two ids go unused on its panel.
enum : int {
    ID_COUNT_LABEL = PANEL_ID_BASE,
    ID_COUNT,
    ID_SPRITE_LABEL,
    ID_SPRITE,
    ID_SIZE_LABEL,
    ID_SIZE,
    ID_DAMAGE_LABEL,
    ID_DAMAGE,
    ID_BLEND_LABEL,
    ID_BLEND,
    ID_SCRIPT,
};

constexpr uint32_t kEditEx = WS_EX_CLIENTEDGE;
constexpr uint32_t kScriptStyle = ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN | WS_VSCROLL |
                                  WS_HSCROLL | WS_TABSTOP;
// Apply keeps at most this many characters of the script text and drops the rest without a
// refusal.
constexpr size_t kScriptChars = 510;
// Size of the zero-filled buffer that the default-script generator writes into.
constexpr int kDefaultScriptSize = 512;
// Inclusive upper bound of an accepted size. The lower bound is 0.
constexpr float kMaxSize = 1000.0f;
// Stored blend value for each combo index: index 0 stores 1, index 1 stores 2 and index 2 stores
// 4. ShowCommon and ApplyHost both map through this table, so its order must match the order in
// which the combo entries are added.
constexpr uint8_t kBlends[] = {1, 2, 4};  // "None", "Alpha", "Screen"
// Wide enough for the longest sprite's name in the 8-point dialog font.
constexpr int kSpriteListWidth = 116;

// The count and sprite sit on the first row and the size and blending on the second. The script
// box runs under them from y 56 to 144.
const PLAT_CONTROL_TEMPLATE_TYPE kEmitter[] = {
    {PLAT_CLASS_STATIC, "Particles: ", ID_COUNT_LABEL, SS_LEFT, 0, 2, 4, 72, 24},
    {PLAT_CLASS_EDIT, "", ID_COUNT, PANEL_EDIT_STYLE, kEditEx, 76, 2, 48, 24},
    {PLAT_CLASS_STATIC, "Sprite:", ID_SPRITE_LABEL, SS_LEFT, 0, 148, 4, 44, 24},
    {PLAT_CLASS_COMBOBOX, "", ID_SPRITE, PANEL_LIST_STYLE, 0, 194, 2, kSpriteListWidth, 96},
    {PLAT_CLASS_STATIC, "Size: ", ID_SIZE_LABEL, SS_LEFT, 0, 2, 30, 72, 24},
    {PLAT_CLASS_EDIT, "", ID_SIZE, PANEL_EDIT_STYLE, kEditEx, 76, 28, 48, 24},
    {PLAT_CLASS_STATIC, "Blending:", ID_BLEND_LABEL, SS_LEFT, 0, 126, 30, 70, 24},
    {PLAT_CLASS_COMBOBOX, "", ID_BLEND, PANEL_LIST_STYLE, 0, 194, 28, 96, 96},
    {PLAT_CLASS_EDIT, "", ID_SCRIPT, kScriptStyle, kEditEx, 2, 56, 297, 88},
};

// Same layout as the Emitter's, plus a Damage row at y 54. The script box therefore starts at 80
// and is only 62 high, so it ends at about the same height.
const PLAT_CONTROL_TEMPLATE_TYPE kShooter[] = {
    {PLAT_CLASS_STATIC, "Shooters: ", ID_COUNT_LABEL, SS_LEFT, 0, 2, 4, 72, 24},
    {PLAT_CLASS_EDIT, "", ID_COUNT, PANEL_EDIT_STYLE, kEditEx, 76, 2, 48, 24},
    {PLAT_CLASS_STATIC, "Sprite:", ID_SPRITE_LABEL, SS_LEFT, 0, 148, 4, 44, 24},
    {PLAT_CLASS_COMBOBOX, "", ID_SPRITE, PANEL_LIST_STYLE, 0, 194, 2, kSpriteListWidth, 96},
    {PLAT_CLASS_STATIC, "Size: ", ID_SIZE_LABEL, SS_LEFT, 0, 2, 30, 72, 24},
    {PLAT_CLASS_EDIT, "", ID_SIZE, PANEL_EDIT_STYLE, kEditEx, 76, 28, 48, 24},
    {PLAT_CLASS_STATIC, "Damage: ", ID_DAMAGE_LABEL, SS_LEFT, 0, 2, 56, 72, 24},
    {PLAT_CLASS_EDIT, "", ID_DAMAGE, PANEL_EDIT_STYLE, kEditEx, 76, 54, 48, 24},
    {PLAT_CLASS_STATIC, "Blending:", ID_BLEND_LABEL, SS_LEFT, 0, 126, 30, 70, 24},
    {PLAT_CLASS_COMBOBOX, "", ID_BLEND, PANEL_LIST_STYLE, 0, 194, 28, 96, 96},
    {PLAT_CLASS_EDIT, "", ID_SCRIPT, kScriptStyle, kEditEx, 2, 80, 297, 62},
};

// The text's leading decimal number (0 when there is none), held within 64 bits.
int64_t LeadingInt(const std::string& s) {
    // Worked case: "  -12x" skips the two spaces, takes the '-', reads 1 and 2 into 12, stops at
    // 'x' and returns -12.
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool bNegative = false;
    // Only one sign is taken, and '+' leaves the value positive. Text with no digits, such as
    // "abc" or "-", gives 0.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) bNegative = s[i++] == '-';
    int64_t n = 0;
    // Once n reaches 2^40, further digits are skipped instead of multiplied in. This keeps n below
    // about 11·2^40 so it cannot overflow, and a very long digit string still yields a value that
    // fails the count's range check.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        if (n < (int64_t{1} << 40)) n = n * 10 + (s[i] - '0');
    return bNegative ? -n : n;
}

// strtof skips leading space and reads as much of a number as it can. Text with no number gives
// 0.0, and an out-of-range value gives infinity, which ApplyHost's range check then refuses.
float LeadingFloat(const std::string& s) { return std::strtof(s.c_str(), nullptr); }

void ShowCommon(PLAT_HWND hPanel, const CEntityParticleHost& host) {
    G_PanelSetInt(hPanel, ID_COUNT, host.GetCount());
    G_PanelSetFloat(hPanel, ID_SIZE, host.GetSize());
    // Index 0 of the sprite list is the extra "Points" entry, so a stored sprite k is shown at
    // index k + 1.
    G_PanelFillSpriteList(hPanel, ID_SPRITE, "Points");
    const uint8_t nSprite = host.GetSprite();
    G_ComboSelect(G_PanelItem(hPanel, ID_SPRITE), nSprite == PARTICLE_SPRITE_POINTS ? 0 : nSprite + 1);
    PLAT_HWND hBlend = G_PanelItem(hPanel, ID_BLEND);
    // The list is emptied first so that it holds exactly the three entries, in the order of
    // kBlends.
    G_ComboReset(hBlend);
    for (const char* sz : {"None", "Alpha", "Screen"}) G_ComboAdd(hBlend, sz);
    // A stored blend value that is not in kBlends leaves index 0 selected, which shows "None".
    int nBlend = 0;
    for (int i = 0; i < 3; ++i)
        if (kBlends[i] == host.GetBlend()) nBlend = i;
    G_ComboSelect(hBlend, nBlend);
    G_PanelSetText(hPanel, ID_SCRIPT, host.GetScript());
}

// Messages and count limit that differ between the Emitter and the Shooter. ApplyHost takes one of
// the two constants below.
struct HOST_TEXTS {
    const char* szCountEmpty;
    const char* szCountRange;
    int64_t nCountMax;
    const char* szSizeEmpty;
    const char* szSizeRange;
};

constexpr HOST_TEXTS kEmitterTexts = {"Please enter a value for \"Particle Count\"",
                                      "\"Particle Count\" requires a value from 0 to 10000", 10000,
                                      "Please enter a value for \"Particle Size\"",
                                      "\"Particle Size\" requires a value from 0.0 to 1000.0"};
constexpr HOST_TEXTS kShooterTexts = {"Please enter a value for \"Shooter Count\"",
                                      "\"Shooter Count\" requires a value from 0 to 16", 16,
                                      "Please enter a value for \"Shooter Size\"",
                                      "\"Shooter Size\" requires a value from 0.0 to 1000.0"};

}  // namespace

// The fields in their order, each stored once accepted; pDamage (the Shooter's) is read between the count
// and the size. False after a refusal.
static bool ApplyHost(PLAT_HWND hPanel, CEntityParticleHost* pHost, const HOST_TEXTS& texts, int32_t* pDamage) {
    // An empty field is refused with its own message. Any other text is parsed for its leading
    // number, so "12abc" counts as 12 and "abc" as 0.
    const std::string sCount = G_PanelText(hPanel, ID_COUNT);
    if (sCount.empty()) {
        G_PanelRefuse(hPanel, texts.szCountEmpty);
        return false;
    }
    const int64_t nCount = LeadingInt(sCount);
    // The range is inclusive, 0 to nCountMax: 10000 passes for the Emitter, while 17 fails for the
    // Shooter. Both maxima fit 16 bits, so the cast below cannot truncate.
    if (nCount < 0 || nCount > texts.nCountMax) {
        G_PanelRefuse(hPanel, texts.szCountRange);
        return false;
    }
    // The count is stored before the later fields are checked, so refusing the damage or the size
    // still leaves the new count on the entity.
    pHost->SetCount(static_cast<uint16_t>(nCount));
    // Only the Shooter passes a damage pointer. The Emitter passes null, and its panel has no
    // damage field.
    if (pDamage) {
        const std::string sDamage = G_PanelText(hPanel, ID_DAMAGE);
        // The damage has no range check; only the low 16 bits of its leading number are kept. So
        // "70000" stores 4464 and "-1" stores 65535.
        if (sDamage.empty()) {
            G_PanelRefuse(hPanel, "Please enter a value for \"Shooter Damage\"");
            return false;
        }
        *pDamage = static_cast<int32_t>(static_cast<uint64_t>(LeadingInt(sDamage)) & 0xFFFFu);
    }
    const std::string sSize = G_PanelText(hPanel, ID_SIZE);
    if (sSize.empty()) {
        G_PanelRefuse(hPanel, texts.szSizeEmpty);
        return false;
    }
    const float fSize = LeadingFloat(sSize);
    // The test is written as a negation so that NaN, which fails both comparisons, is refused too.
    // Text such as "abc" parses as 0.0 and passes.
    if (!(fSize >= 0.0f && fSize <= kMaxSize)) {
        G_PanelRefuse(hPanel, texts.szSizeRange);
        return false;
    }
    pHost->SetSize(fSize);
    const int nSprite = G_ComboSelection(G_PanelItem(hPanel, ID_SPRITE));
    // Combo index 0 ("Points") and -1 (no selection) both store PARTICLE_SPRITE_POINTS. Index k ≥
    // 1 stores sprite k - 1, the inverse of ShowCommon's mapping.
    pHost->SetSprite(nSprite >= 1 ? static_cast<uint8_t>(nSprite - 1) : PARTICLE_SPRITE_POINTS);
    const int nBlend = G_ComboSelection(G_PanelItem(hPanel, ID_BLEND));
    // With no blend selected (-1), the stored blend is left as it was.
    if (nBlend >= 0 && nBlend < 3) pHost->SetBlend(kBlends[nBlend]);
    const std::string sScript = G_PanelText(hPanel, ID_SCRIPT).substr(0, kScriptChars);
    pHost->SetScript(sScript.c_str());
    return true;
}

int CEntityParticleEmitter::EditorCreatePanel(PLAT_HWND hPanel) {
    // Returning 0 tells the editor the controls could not be made. The fields are filled only once
    // the table's controls exist.
    if (!G_CreatePanelControls(hPanel, kEmitter, static_cast<int>(std::size(kEmitter)))) return 0;
    ShowCommon(hPanel, *this);
    return 1;
}

int CEntityParticleEmitter::EditorApply(PLAT_HWND hPanel) {
    // M_Setup runs only when ApplyHost accepted every field. After a refusal, fields already
    // stored stay set but M_Setup is not called.
    if (!ApplyHost(hPanel, this, kEmitterTexts, nullptr)) return 0;
    M_Setup();
    return 1;
}

void CEntityParticleEmitter::EditorDestroyPanel(PLAT_HWND hPanel) {
    // Must be given the same table as EditorCreatePanel so that the same controls are removed.
    G_DestroyPanelControls(hPanel, kEmitter, static_cast<int>(std::size(kEmitter)));
}

void CEntityParticleEmitter::EditorGenerateDefaults(PLAT_HWND hDialog, int nSubType) {
    // Declining the question leaves the script box unchanged.
    if (!G_PanelAsk(hDialog, "Generate default entity script for this type?", "Entity Editor")) return;
    char szScript[kDefaultScriptSize] = {};
    // A sub-type outside 0 .. 255, or a generator result other than 1, leaves the box unchanged.
    // Otherwise the text goes only into the panel's script box and reaches the entity when the
    // panel is applied.
    if (nSubType < 0 || nSubType > 255 ||
        G_ParticleGenerateDefScript(static_cast<uint8_t>(nSubType), szScript, sizeof(szScript)) != 1)
        return;
    G_PanelSetText(G_PlatGetDlgItem(hDialog, IDC_ENTEDIT_PANEL), ID_SCRIPT, szScript);
}

int CEntityShooter::EditorCreatePanel(PLAT_HWND hPanel) {
    if (!G_CreatePanelControls(hPanel, kShooter, static_cast<int>(std::size(kShooter)))) return 0;
    ShowCommon(hPanel, *this);
    // m_nDamage is filled here because ShowCommon only knows the fields of CEntityParticleHost.
    G_PanelSetInt(hPanel, ID_DAMAGE, m_nDamage);
    return 1;
}

int CEntityShooter::EditorApply(PLAT_HWND hPanel) {
    // ApplyHost writes m_nDamage directly as soon as the damage text is non-empty, before the size
    // is checked.
    if (!ApplyHost(hPanel, this, kShooterTexts, &m_nDamage)) return 0;
    M_Setup();
    return 1;
}

void CEntityShooter::EditorDestroyPanel(PLAT_HWND hPanel) {
    G_DestroyPanelControls(hPanel, kShooter, static_cast<int>(std::size(kShooter)));
}
