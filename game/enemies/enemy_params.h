// Enemy parameter texts: the lines of "key value" that an Enemy Spawn stores for its kind, and the 16
// readers that fill a kind's record from them.
//
// Grammar: the text is split into lines at every carriage return and line feed (empty lines give
// nothing); a line is split at tabs and blanks; a line of fewer than two tokens is ignored; token 0 is the
// key, lower-cased, token 1 the value, further tokens are ignored. Keys match exactly; unknown keys are
// ignored; of two lines with one key the later wins. Values are typed: an integer is an optional '-' and
// digits, a float digits with exactly one '.', a boolean exactly "true" or "false". A key that is absent
// gives one value, a key whose value has the wrong form another (the "fallback"); each reader lists both.
// After the lines a reader applies the level: "level" 1, 2 or 3 selects that level's figures, anything
// else level 1.
//
// Readers: 1; 3 for a null record; 0 when the text cannot be split (the record keeps its initial values).
// A null or empty text leaves the initial values (level 1 and its figures) and gives 1.
#ifndef ENEMY_PARAMS_H
#define ENEMY_PARAMS_H

#include <cstdint>
#include <string>
#include <vector>

#include "game/enemies/enemy_records.h"

// The key and value lines of one text, ready for typed look-ups.
class CEnemyParamText {
public:
    CEnemyParamText() = default;
    // Splits the text. 1; 1 for null or empty (no lines); 0 when the text cannot be tokenised.
    int Parse(const char* szText);

    // The value of the last line with the key: absent when no line has it, the fallback when its value
    // is not of the type.
    int32_t Int(const char* szKey, int32_t nAbsent, int32_t nFallback) const;
    float Float(const char* szKey, float fAbsent, float fFallback) const;
    uint8_t Bool(const char* szKey, bool bAbsent, bool bFallback) const;
    // The level index: "level" 1-3 gives 0-2, anything else (also absent) 0.
    uint8_t LevelIndex() const;

private:
    // The value text of the last line with the key, or null.
    const char* M_Find(const char* szKey) const;

    struct LINE_TYPE {
        std::string sKey;
        std::string sValue;
    };
    std::vector<LINE_TYPE> m_aLines;
};

// The readers (record, text); the record's kind (set by the binding) picks the level figures.
int G_ManeaterReadParams(ENEMY_HEAD_TYPE* pData, const char* szText);
int G_FlyingEyeReadParams(ENEMY_HEAD_TYPE* pData, const char* szText);
int G_BumblebeeReadParams(ENEMY_HEAD_TYPE* pData, const char* szText);
// Mushroom, Snake, Porcupine and Turtle: the level figures of the record's kind.
int G_WalkerReadParams(ENEMY_HEAD_TYPE* pData, const char* szText);
int G_ChestReadParams(ENEMY_HEAD_TYPE* pData, const char* szText);
int G_KnightReadParams(ENEMY_HEAD_TYPE* pData, const char* szText);
int G_VineClimberReadParams(ENEMY_HEAD_TYPE* pData, const char* szText);
int G_HandReadParams(ENEMY_HEAD_TYPE* pData, const char* szText);
int G_CorpseReadParams(ENEMY_HEAD_TYPE* pData, const char* szText);
int G_SwampMonsterReadParams(ENEMY_HEAD_TYPE* pData, const char* szText);
int G_JellyReadParams(ENEMY_HEAD_TYPE* pData, const char* szText);
int G_JokerReadParams(ENEMY_HEAD_TYPE* pData, const char* szText);
int G_LionheadReadParams(ENEMY_HEAD_TYPE* pData, const char* szText);

// Level figures of a kind: hit points, touch damage, shot damage for level index 0-2 (another index gives
// level 1's).
struct ENEMY_LEVEL_FIGURES_TYPE {
    int32_t nHitPoints;
    int32_t nTouchDamage;
    int32_t nShotDamage;
};
ENEMY_LEVEL_FIGURES_TYPE G_GetEnemyLevelFigures(uint8_t nKind, uint8_t nLevel);

#endif
