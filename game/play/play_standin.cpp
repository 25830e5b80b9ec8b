// Stand-ins for the parts of the gameplay that are not built yet: the world step does nothing, the front
// end and the game screen draw nothing.
#include <cstring>
#include <initializer_list>

#include "core/vxc_api.h"
#include "core/vxc_console.h"
#include "core/vxc_log.h"
#include "engine/render/vx_renderer.h"
#include "game/play/play_character.h"
#include "game/play/play_frame.h"
#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/play/play_menu.h"
#include "game/play/play_profiles.h"
#include "game/play/play_screen.h"
#include "game/play/play_sound.h"
#include "game/play/play_screen.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"

// Until the front-end drawing and the game screen are built: nothing drawn.

// World step, contacts and attacks: nothing moves until they are built.
#include "game/play/play_attacks.h"
#include "game/play/play_contacts.h"
#include "game/play/play_touch.h"
#include "game/play/play_world.h"

TRANSITION_TYPE g_Transition = {};
bool g_bTransitionStarted = false;
bool g_bDoorEntered = false;
STATE_SCREEN_TYPE g_LevelIntro = {};
STATE_SCREEN_TYPE g_DeathScreen = {};
int32_t g_nDeathChoice = 0;
GUIDE_TALK_TYPE g_GuideTalk = {};
LEVEL_STATS_TYPE g_LevelStats = {};
bool g_bClimbTouched = false;
bool g_bFloatTouched = false;
float g_fFloatLift = 0.0f;
PROJECTILE_TYPE g_aCannonShots[CANNON_SHOT_COUNT];
uint8_t g_nActiveCannonShots = 0;

void G_ProcessGameWorld() {}
void G_StartTransition(uint8_t, uint16_t, uint16_t, uint16_t) {}
void G_StartGuideTalk() {}
void G_ResetLevelStats() { g_LevelStats = {}; }
void G_GetLevelSummary(bool* pReveal0, bool* pReveal1, uint64_t* pTime, bool* pReveal2, uint32_t* pEnemies,
                       bool* pReveal3, uint32_t* pStars, bool* pReveal4, char* szPassword, bool* pReveal5,
                       bool* pBonus) {
    for (bool* p : {pReveal0, pReveal1, pReveal2, pReveal3, pReveal4, pReveal5, pBonus})
        if (p) *p = false;
    if (pTime) *pTime = 0;
    if (pEnemies) *pEnemies = 0;
    if (pStars) *pStars = 0;
    if (szPassword) szPassword[0] = '\0';
}
uint32_t G_CharacterContact(CEntity*, uint8_t, float*) { return 2; }
void G_ResetCharacterContacts() {}
int32_t G_GetMaceDamage() { return 1; }
int32_t G_GetMagicShotDamage() { return 2; }
void G_DeactivateCannonShots() {}
void G_ProcessCharacterAttack() {}
void G_ProcessTouchPoints() {}
