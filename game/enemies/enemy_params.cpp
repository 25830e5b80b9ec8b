// Enemy parameter texts: the line grammar, the level figures and the 16 readers.
#include "game/enemies/enemy_params.h"

#include <cstring>

#include "core/vxc_api.h"
#include "engine/render/vx_params.h"
#include "game/entities/ent_services.h"

namespace {

// Only carriage return and line feed end a line, so a CRLF pair, a lone CR and a lone LF each
// split lines the same way.
bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }
// Only blank and tab separate tokens; any other character, such as '=' or ',', stays inside a
// token.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Hit points, touch damage and shot damage by kind and level index.
constexpr ENEMY_LEVEL_FIGURES_TYPE s_aLevelFigures[ENEMY_KINDS][3] = {
    {{2, 1, 0}, {4, 2, 0}, {6, 3, 0}},       // Maneater
    {{2, 2, 0}, {4, 3, 0}, {5, 4, 0}},       // Flying Eye
    {{1, 1, 0}, {3, 2, 0}, {5, 3, 0}},       // Mushroom
    {{3, 0, 0}, {3, 0, 0}, {3, 0, 0}},       // Chest (its "hp" decides)
    {{2, 4, 0}, {5, 6, 0}, {8, 8, 0}},       // Knight
    {{2, 2, 0}, {3, 2, 0}, {5, 3, 0}},       // Snake
    {{2, 2, 0}, {3, 5, 0}, {5, 7, 0}},       // Porcupine
    {{2, 2, 0}, {5, 2, 0}, {7, 3, 0}},       // Turtle
    {{1, 1, 0}, {3, 2, 0}, {5, 3, 0}},       // Vine Climber
    {{2, 2, 0}, {4, 3, 0}, {5, 4, 0}},       // Bumble Bee
    {{2, 2, 0}, {5, 2, 0}, {7, 3, 0}},       // Hand
    {{2, 2, 0}, {2, 5, 0}, {5, 7, 0}},       // Corpse
    {{10, 7, 4}, {15, 10, 7}, {20, 12, 10}}, // Swamp Monster
    {{2, 2, 0}, {5, 2, 0}, {7, 3, 0}},       // Jelly
    {{2, 4, 0}, {5, 6, 0}, {8, 8, 0}},       // Joker
    {{10, 7, 4}, {15, 10, 7}, {20, 12, 10}}, // Lionhead
};

// Level index from the text, then that level's figures; the hit points start full.
void ApplyLevel(ENEMY_HEAD_TYPE* p, const CEnemyParamText& text) {
    // The level must be read before the figures are fetched: for example "level 2" on a Knight
    // gives index 1 and the figures {5, 6, 0}. Hit points start full because both current and
    // maximum get the same figure.
    p->nLevel = text.LevelIndex();
    const ENEMY_LEVEL_FIGURES_TYPE f = G_GetEnemyLevelFigures(p->nKind, p->nLevel);
    p->nMaxHitPoints = f.nHitPoints;
    p->nHitPoints = f.nHitPoints;
    p->nTouchDamage = f.nTouchDamage;
    p->nShotDamage = f.nShotDamage;
}

// Each patrol key uses the same value whether it is absent or malformed, so a bad value reads as
// if the line were missing; "move_forward" defaults to true and "move_wrap" to false.
void ReadPatrol(ENEMY_PATROL_TYPE* p, const CEnemyParamText& text) {
    p->fLeft = text.Float("move_left_max", 0.0f, 0.0f);
    p->fRight = text.Float("move_right_max", 0.0f, 0.0f);
    p->fVelocity = text.Float("move_velocity", 0.0f, 0.0f);
    p->bForward = text.Bool("move_forward", true, true);
    p->bWrap = text.Bool("move_wrap", false, false);
}

// The shot of a shooter: one particle of the Shooter effect, drawn with sprite 1 ("gradient.tga"). The
// settings record lives in the same record as the system, so the system never outlives it.
void PrepareShot(SHOOTER_DATA_TYPE* p) {
    p->shot.SetCount(1);
    p->shot.SetBlendMode(2);
    p->shot.SetSize(50.0f);
    p->shot.SetSpriteList(G_GetEntityServices()->pfnGetParticleSprites());
    p->shot.SetSpriteIndex(1);
    p->shot.SetSpriteMode(true);
    // The particle function is bound first, and the settings pointer is attached after it; the
    // pointer targets shotSettings in this same record.
    G_ParticleBindToSystem(VX_PARTICLE_FUNC_SHOOTER, &p->shot);
    p->shot.SetFuncSettings(&p->shotSettings);
    // The touch id starts free, so a record that never fires holds no touch point for the
    // destructor to release.
    p->touch.nId = TOUCH_POINT_FREE;
}

// Runs the text through the kind's key reader: 3 null record, 0 unsplittable, else 1.
template <typename T, typename F>
int ReadWith(ENEMY_HEAD_TYPE* pData, const char* szText, F readKeys) {
    // A null record returns before the text is parsed, so no key reader or level step ever runs on
    // null.
    if (!pData) return VXC_RESULT_BAD_PARAMS;
    CEnemyParamText text;
    const int nResult = text.Parse(szText);
    // The kind's keys are read before the level is applied. The level step then overwrites the
    // level, hit points and damage fields whatever the keys left there.
    readKeys(static_cast<T*>(pData), text);
    ApplyLevel(pData, text);
    return nResult;
}

}  // namespace

int CEnemyParamText::Parse(const char* szText) {
    // Clearing first means a second Parse on the same object replaces the lines instead of adding
    // to them.
    m_aLines.clear();
    // A null text leaves no lines, so every look-up afterwards returns its absent value.
    if (!szText) return VXC_RESULT_OK;
    const char* p = szText;
    while (*p) {
        while (*p && IsLineBreak(*p)) ++p;
        const char* pLineEnd = p;
        while (*pLineEnd && !IsLineBreak(*pLineEnd)) ++pLineEnd;
        // Tokens of the line: the first two count.
        std::string asTokens[2];
        int nTokens = 0;
        const char* q = p;
        // At most two tokens are collected: "move_velocity 0.5 fast" stores key "move_velocity"
        // and value "0.5", and "fast" is never looked at.
        while (q < pLineEnd && nTokens < 2) {
            while (q < pLineEnd && IsBlank(*q)) ++q;
            const char* pTokenEnd = q;
            while (pTokenEnd < pLineEnd && !IsBlank(*pTokenEnd)) ++pTokenEnd;
            // Only a token of at least one character is stored, so blanks at the end of a line do
            // not create an empty second token.
            if (pTokenEnd > q) asTokens[nTokens++].assign(q, pTokenEnd);
            q = pTokenEnd;
        }
        // A line with one token, such as a bare "level", is dropped completely.
        if (nTokens == 2) {
            // Only the key is lower-cased, and only ASCII A to Z; the value keeps its case.
            // Look-ups compare exactly, so the keys passed by the readers must already be lower
            // case.
            for (char& c : asTokens[0]) {
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            }
            m_aLines.push_back({asTokens[0], asTokens[1]});
        }
        // The next pass of the outer loop starts at the line break, which the inner skip then
        // steps over.
        p = pLineEnd;
    }
    return VXC_RESULT_OK;
}

const char* CEnemyParamText::M_Find(const char* szKey) const {
    // The search runs from the last line backwards, so with "level 1" followed by "level 3" the
    // look-up finds "3".
    for (auto it = m_aLines.rbegin(); it != m_aLines.rend(); ++it) {
        if (it->sKey == szKey) return it->sValue.c_str();
    }
    return nullptr;
}

int32_t CEnemyParamText::Int(const char* szKey, int32_t nAbsent, int32_t nFallback) const {
    const char* szValue = M_Find(szKey);
    // The fallback only reaches G_ExtractInt, so it applies when a line exists but its value is
    // malformed; a missing line returns nAbsent directly.
    return szValue ? G_ExtractInt(szValue, nFallback) : nAbsent;
}

float CEnemyParamText::Float(const char* szKey, float fAbsent, float fFallback) const {
    const char* szValue = M_Find(szKey);
    return szValue ? G_ExtractFloat(szValue, fFallback) : fAbsent;
}

uint8_t CEnemyParamText::Bool(const char* szKey, bool bAbsent, bool bFallback) const {
    const char* szValue = M_Find(szKey);
    // Whichever source gives the boolean, the result is narrowed to exactly 0 or 1.
    return (szValue ? G_ExtractBool(szValue, bFallback) : bAbsent) ? 1 : 0;
}

uint8_t CEnemyParamText::LevelIndex() const {
    // An absent key and a malformed value both read as 1, and so as index 0. An out-of-range value
    // such as 0 or 5 also falls back to index 0 instead of being clamped to the nearest level.
    const int32_t nLevel = Int("level", 1, 1);
    return (nLevel >= 1 && nLevel <= 3) ? static_cast<uint8_t>(nLevel - 1) : 0;
}

ENEMY_LEVEL_FIGURES_TYPE G_GetEnemyLevelFigures(uint8_t nKind, uint8_t nLevel) {
    // An unknown kind gets all-zero figures, so its enemy would start with no hit points and deal
    // no damage.
    if (nKind >= ENEMY_KINDS) return {0, 0, 0};
    // A level index of 3 or above uses the first level's row instead of reading past the table.
    return s_aLevelFigures[nKind][nLevel < 3 ? nLevel : 0];
}

int G_ManeaterReadParams(ENEMY_HEAD_TYPE* pData, const char* szText) {
    // The Maneater reads no keys of its own; only the level is applied.
    return ReadWith<MANEATER_DATA_TYPE>(pData, szText, [](MANEATER_DATA_TYPE*, const CEnemyParamText&) {});
}

static void ReadFlyerKeys(FLYER_DATA_TYPE* p, const CEnemyParamText& text) {
    ReadPatrol(&p->patrol, text);
    p->bArc = text.Bool("move_arc", false, false);
    p->fArcTop = text.Float("move_arc_top", 0.0f, 0.0f);
    p->fArcBottom = text.Float("move_arc_bottom", 0.0f, 0.0f);
    // The arc velocity is 0.1 when the key is missing but 0 when its value is malformed, so a
    // malformed value leaves the arc with no speed.
    p->fArcVelocity = text.Float("move_arc_velocity", 0.1f, 0.0f);
}

int G_FlyingEyeReadParams(ENEMY_HEAD_TYPE* pData, const char* szText) {
    // The Flying Eye and the Bumble Bee share the flyer record and key reader; only the kind
    // stored in the head tells their level figures apart.
    return ReadWith<FLYER_DATA_TYPE>(pData, szText, ReadFlyerKeys);
}

int G_BumblebeeReadParams(ENEMY_HEAD_TYPE* pData, const char* szText) {
    return ReadWith<FLYER_DATA_TYPE>(pData, szText, ReadFlyerKeys);
}

static void ReadWalkerKeys(WALKER_DATA_TYPE* p, const CEnemyParamText& text) {
    p->fYOffset = text.Float("y_offset", 0.0f, 0.0f);
    ReadPatrol(&p->patrol, text);
}

int G_WalkerReadParams(ENEMY_HEAD_TYPE* pData, const char* szText) {
    return ReadWith<WALKER_DATA_TYPE>(pData, szText, ReadWalkerKeys);
}

int G_CorpseReadParams(ENEMY_HEAD_TYPE* pData, const char* szText) {
    return ReadWith<WALKER_DATA_TYPE>(pData, szText, ReadWalkerKeys);
}

// A Knight record derives from the walker record, so the walker key reader takes it through the
// implicit base conversion; nSwordPart is not read from the text.
int G_KnightReadParams(ENEMY_HEAD_TYPE* pData, const char* szText) {
    return ReadWith<KNIGHT_DATA_TYPE>(pData, szText, ReadWalkerKeys);
}

int G_JokerReadParams(ENEMY_HEAD_TYPE* pData, const char* szText) {
    return ReadWith<JOKER_DATA_TYPE>(pData, szText, [](JOKER_DATA_TYPE* p, const CEnemyParamText& text) {
        // The Joker reads every walker key and then its two extra offsets.
        ReadWalkerKeys(p, text);
        p->fXOffset = text.Float("x_offset", 0.0f, 0.0f);
        p->fZOffset = text.Float("z_offset", 0.0f, 0.0f);
    });
}

int G_HandReadParams(ENEMY_HEAD_TYPE* pData, const char* szText) {
    return ReadWith<STANDING_DATA_TYPE>(pData, szText, [](STANDING_DATA_TYPE* p, const CEnemyParamText& text) {
        p->fYOffset = text.Float("y_offset", 0.0f, 0.0f);
    });
}

int G_JellyReadParams(ENEMY_HEAD_TYPE* pData, const char* szText) {
    return ReadWith<STANDING_DATA_TYPE>(pData, szText, [](STANDING_DATA_TYPE* p, const CEnemyParamText& text) {
        p->fYOffset = text.Float("y_offset", 0.0f, 0.0f);
        p->nStartFrameOffset = text.Int("start_frame_offset", 0, 0);
    });
}

int G_ChestReadParams(ENEMY_HEAD_TYPE* pData, const char* szText) {
    // The Chest skips ReadWith, so the level step never runs and its figures come only from this
    // function.
    if (!pData) return VXC_RESULT_BAD_PARAMS;
    CHEST_DATA_TYPE* p = static_cast<CHEST_DATA_TYPE*>(pData);
    CEnemyParamText text;
    const int nResult = text.Parse(szText);
    p->fYOffset = text.Float("y_offset", 0.0f, 0.0f);
    p->fDropYOffset = text.Float("drop_y_offset", 0.0f, 0.0f);
    // The chest has no level; its hit points are the low byte of "hp".
    p->nLevel = 0;
    // Only the low byte of "hp" survives the cast: "300" gives 44 and "-1" gives 255. A missing or
    // malformed value gives 3.
    p->nMaxHitPoints = static_cast<uint8_t>(text.Int("hp", 3, 3));
    p->nHitPoints = p->nMaxHitPoints;
    // Touch and shot damage are forced to 0, so a Chest never hurts on contact.
    p->nTouchDamage = 0;
    p->nShotDamage = 0;
    return nResult;
}

int G_VineClimberReadParams(ENEMY_HEAD_TYPE* pData, const char* szText) {
    return ReadWith<VINE_CLIMBER_DATA_TYPE>(pData, szText,
                                            [](VINE_CLIMBER_DATA_TYPE* p, const CEnemyParamText& text) {
                                                p->fYOffset = text.Float("y_offset", 0.0f, 0.0f);
                                                p->fTop = text.Float("move_top_max", 0.0f, 0.0f);
                                                p->fBottom = text.Float("move_bottom_max", 0.0f, 0.0f);
                                                p->fVelocity = text.Float("move_velocity", 0.0f, 0.0f);
                                                // "move_downward" defaults to true and "move_wrap"
                                                // to false, the same for a missing key and a
                                                // malformed value.
                                                p->bDownward = text.Bool("move_downward", true, true);
                                                p->bWrap = text.Bool("move_wrap", false, false);
                                            });
}

int G_SwampMonsterReadParams(ENEMY_HEAD_TYPE* pData, const char* szText) {
    // The shot is prepared before the keys are read, and only for a real record; a null record
    // still reaches ReadWith, which returns the bad-parameters result.
    if (pData) PrepareShot(static_cast<SHOOTER_DATA_TYPE*>(pData));
    return ReadWith<SWAMP_MONSTER_DATA_TYPE>(pData, szText,
                                             [](SWAMP_MONSTER_DATA_TYPE* p, const CEnemyParamText& text) {
                                                 p->fYOffset = text.Float("y_offset", 0.0f, 0.0f);
                                                 p->bFacingLeft = text.Bool("facing_left", true, true);
                                             });
}

int G_LionheadReadParams(ENEMY_HEAD_TYPE* pData, const char* szText) {
    if (pData) PrepareShot(static_cast<SHOOTER_DATA_TYPE*>(pData));
    return ReadWith<LIONHEAD_DATA_TYPE>(pData, szText, [](LIONHEAD_DATA_TYPE* p, const CEnemyParamText& text) {
        p->fYOffset = text.Float("y_offset", 0.0f, 0.0f);
        ReadPatrol(&p->patrol, text);
        // The three bob keys each have two defaults: 0 when missing, but 90 frames, 1.0 and 0.01
        // when malformed.
        p->nHighLowFrames = text.Int("y_highlow_frames", 0, 90);
        p->fHighLowVal = text.Float("y_highlow_val", 0.0f, 1.0f);
        p->fHighLowValInc = text.Float("y_highlow_val_inc", 0.0f, 0.01f);
        // The shoot distance is 8 both when the key is missing and when its value is malformed.
        p->fShootDistance = text.Float("shoot_distance", 8.0f, 8.0f);
    });
}
