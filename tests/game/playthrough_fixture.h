// The scripted player of the demo: the real start-up on the generated data in a 320 x 240 window (small,
// so that the software renderer keeps a long route quick), the stepped clock at 17 ms a turn and input
// sent to the main window, with steps of "hold these keys until this condition" that each have a turn
// limit. The program links the game's own control tick and world
// step, as the shipped program runs them. A step that times out prints where the game stands with the last
// log lines and saves the back buffer as "playthrough_failure.ppm" beside the test program.
//
// After every turn the ledger (PlayLedger) looks at what the player could have seen happen: which entity
// types the character touched and which it saw do what they exist for (the place a Door or a Teleport put
// it, the height a Bounce or the Boots threw it, the damage a Hurt or a Shooter dealt), which enemy kinds it
// saw move or attack and which it killed, what it picked up, the lives it lost. It reads only the game's
// visible state (the character, the inventory, the level statistics and each entity's own state) and
// never changes it.
#ifndef TESTS_GAME_PLAYTHROUGH_FIXTURE_H
#define TESTS_GAME_PLAYTHROUGH_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "core/vxc_cfunc.h"
#include "core/vxc_random.h"
#include "engine/input/vx_input.h"
#include "engine/render/vx_draw_recorder.h"
#include "engine/render/vx_renderer.h"
#include "engine/render/vx_renderer_diag.h"
#include "game/enemies/enemy_records.h"
#include "game/enemies/enemy_shared.h"
#include "game/enemies/enemy_table.h"
#include "game/entities/ent_breakable.h"
#include "game/entities/ent_checkpoint_door.h"
#include "game/entities/ent_cutscene.h"
#include "game/entities/ent_enemy_spawn.h"
#include "game/entities/ent_emitter_shooter.h"
#include "game/entities/ent_give.h"
#include "game/entities/ent_hurt_float.h"
#include "game/entities/ent_locked_area.h"
#include "game/entities/ent_platform.h"
#include "game/entities/ent_points.h"
#include "game/entities/ent_set.h"
#include "game/entities/ent_switch_trigger.h"
#include "game/play/play_contacts.h"
#include "game/play/play_character.h"
#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/play/play_menu.h"
#include "game/play/play_profiles.h"
#include "game/play/play_sound.h"
#include "game/play/play_touch.h"
#include "game/play/play_world.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "game/world/world_map.h"
#include "platform/plat_message.h"
#include "tests/game/game_fakes.h"
#include "tests/game/game_harness.h"

namespace playtest {

// The window: the game lays out and draws for any size; a small one keeps the software renderer quick.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Buttons on the virtual 1024 x 768 screen of the menus.
constexpr int kPlayX = 266, kPlayY = 548;
constexpr int kQuitX = 806, kQuitY = 548;
constexpr int kNewGameAloneX = 361, kNewGameY = 548;
constexpr int kStoryX = 500, kStoryY = 300;

constexpr int kVkEscape = 27;
constexpr int kVkReturn = 13;
constexpr int kVkRight = 39;
constexpr int kVkRun = 'D';

// What the playthrough saw happen in play, kept turn by turn from the game's visible state.
class PlayLedger {
public:
    // Entity types (ENTITY_TYPE_ENUM) the character's body touched, and those seen doing what they exist
    // for: a Give taken, a Breakable broken, a Checkpoint reached, a Switch turned, a Trigger fired, a Locked
    // Area opened, a Cutscene started, a Guide talking, a moving Platform ridden, a Climb climbed, a Float
    // risen in, a Spawn Point started or restarted at, an Exit Point that ended the level, an Enemy Spawn
    // whose enemy was killed; a Door or a Teleport that put the character at its target Spawn Point; a
    // Bounce that threw it higher than any plain jump rises; a Hurt or a Shooter whose own damage the
    // health lost (credited to it, not to whatever was near); a Particle Emitter whose particles flew
    // beside the character (it is only seen: the hurt of a fire is its Hurt's).
    std::set<int> typesMet, typesUsed;
    // Enemy kinds (0 .. 15) alive within kEnemyNear of the character (kindsNear); those among them seen
    // to move (their place on their track changes: a swaying body that stays put is not a move) or to
    // attack (in a bite, a swing or popped up, a blow that took the enemy's own damage, or its shot flying near the
    // character), or for the Chest to open: kindsMet; those killed.
    std::set<int> kindsNear, kindsMet, kindsKilled;
    std::set<int> kindsTouchedHer;  // kinds whose body's blow (its touch damage) took the health
    std::map<int, int> pickups;  // item id -> Gives taken
    int nKills = 0;              // rises of the level's "enemies defeated"
    int nLivesLost = 0;
    int nHurts = 0;              // turns in which health fell
    std::vector<std::string> hurtsUnexplained;  // health lost where no dealer of that damage was found
    std::map<int, int> hurtsBy;  // entity type -> turns in which one of that type took the health
    // The rise (the top of the flight above the take-off) of every bounce jump a Bounce threw, and of
    // every Boots jump (the second jump from the fall of a jump).
    std::vector<float> bounceRises, bootsRises;

    static constexpr float kEnemyNear = 6.0f;
    static constexpr float kTouch = 0.3f;    // the body box grown by this much touches
    static constexpr float kHazard = 2.0f;   // a Particle Emitter within this reach is seen
    // The highest plain jump: a standing or walking jump rises 2.5, a running jump at the top speed 3.25.
    static constexpr float kRunningJumpTop = 3.25f;

    // Looks at the turn that has just run.
    void Observe() {
        const bool bInPlay = g_ProgramMode == PROGRAM_MODE_GAME && g_pGameMap && g_bMapLoaded;
        if (!bInPlay) {
            m_pMap = nullptr;
            return;
        }
        CEntitySet* pSet = g_pGameMap->GetEntitySet();
        if (!pSet) return;
        const CVector3 vAt = G_GetCharacterMovement()->current.vPosition;
        const bool bNewMap = m_pMap != g_pGameMap || m_sTitle != g_szMapTitle || m_Entities.size() != static_cast<size_t>(pSet->GetCount());
        const bool bJumped = !bNewMap && Distance(vAt, m_vAt) > 3.0f;
        // A life lost puts the health back to full at once: it counts as health taken.
        const bool bDied = !bNewMap && g_Inventory.nLives < m_nLives;
        const bool bHealthFell = !bNewMap && (g_Inventory.nHealth < m_nHealth || bDied);
        if (!bNewMap && g_Inventory.nHealth < m_nHealth) ++nHurts;
        if (bDied) nLivesLost += m_nLives - g_Inventory.nLives;
        // Whether a blow of nDamage is what the health lost in this turn.
        const int32_t nLost = m_nHealth - g_Inventory.nHealth;
        const int32_t nHealthBefore = m_nHealth;
        auto took = [bHealthFell, bDied, nLost, nHealthBefore](int32_t nDamage) {
            return bHealthFell && nDamage > 0 && (bDied ? nDamage >= nHealthBefore : nDamage == nLost);
        };
        bool bCredited = false;
        const uint32_t nDefeated = g_LevelStats.nEnemiesDefeated;
        const int nNewKills = !bNewMap && nDefeated > m_nDefeated ? static_cast<int>(nDefeated - m_nDefeated) : 0;
        nKills += nNewKills;
        if (bNewMap) {
            m_Rise = {};
            m_nCarrier = -1;
        }

        CAABB body = G_GetCharacterBounds()->worldBox;
        body.min -= CVector3(kTouch, kTouch, kTouch);
        body.max += CVector3(kTouch, kTouch, kTouch);
        std::vector<ENTITY_SEEN_TYPE> now(static_cast<size_t>(pSet->GetCount()));
        std::vector<std::pair<float, int>> killedCandidates;
        bool bOnBounce = false;
        for (int32_t i = 0; i < pSet->GetCount(); ++i) {
            CEntity* pEntity = pSet->GetEntity(i);
            if (!pEntity) continue;
            ENTITY_SEEN_TYPE& e = now[static_cast<size_t>(i)];
            e = Look(pEntity, body);
            if (bNewMap) continue;
            const ENTITY_SEEN_TYPE& was = m_Entities[static_cast<size_t>(i)];
            const int nType = pEntity->GetType();
            if (e.bTouched) typesMet.insert(nType);
            if (Used(pEntity, was, e)) typesUsed.insert(nType);
            if (nType == ENTITY_TYPE_BOUNCE && (e.bTouched || was.bTouched)) bOnBounce = true;
            if (nType == ENTITY_TYPE_GIVE && e.nState && !was.nState) ++pickups[static_cast<CEntityGive*>(pEntity)->GetItem()];
            // The hurts of Hurts and Shooters: the one touched (or whose shot is in the body) whose own
            // damage is what the health lost.
            if ((nType == ENTITY_TYPE_HURT || nType == ENTITY_TYPE_SHOOTER) && (was.bHits || e.bHits) && took(e.nDamage)) {
                ++hurtsBy[nType];
                typesUsed.insert(nType);
                bCredited = true;
            }
            if (nType == ENTITY_TYPE_ENEMY_SPAWN) {
                auto* pEnemy = static_cast<CEntityEnemySpawn*>(pEntity);
                const int nKind = pEnemy->GetKind();
                const bool bNear = e.bAlive && e.fDistance <= kEnemyNear;
                if (bNear) kindsNear.insert(nKind);
                // A blow of its body (it could hurt as the turn began or ended: a Knight back from a hurt,
                // a Joker popping up) or of its shot.
                const bool bBodyBlow = (was.bAlive || e.bAlive) && (was.bTouched || e.bTouched) && took(e.nDamage);
                const bool bBlow = bBodyBlow || ((was.bHits || e.bHits) && took(e.nShotDamage));
                if (bBodyBlow) kindsTouchedHer.insert(nKind);
                // The Hand and the Jelly stay where they spawn and only animate: for them alone the body's
                // own motion is what they do.
                const bool bOnlyAnimates = nKind == ENEMY_KIND_HAND || nKind == ENEMY_KIND_JELLY;
                const bool bMoved = was.bAlive && e.bAlive &&
                                    (Distance(was.vPlace, e.vPlace) > kStepped || (bOnlyAnimates && Distance(was.vCentre, e.vCentre) > kMoved));
                const bool bShooting = e.bShot && was.bShot && Distance(was.vShot, e.vShot) > kMoved && Distance(e.vShot, vAt) <= kEnemyNear;
                if (bBlow) {
                    ++hurtsBy[nType];
                    bCredited = true;
                }
                // The Chest neither moves nor attacks: what it does is open (its dying state) when struck.
                const bool bOpened = nKind == ENEMY_SPAWN_CHEST_KIND && was.bAlive && pEnemy->GetState() == ENEMY_SPAWN_DYING_STATE;
                if (bBlow || bShooting || bOpened || (bNear && (bMoved || e.bAttacking))) kindsMet.insert(nKind);
                if ((was.bAlive && !e.bAlive) || (was.nState > 0 && e.nState <= 0)) killedCandidates.push_back({e.fDistance, i});
            }
        }
        if (bHealthFell && !bCredited) {
            std::ostringstream s;
            s << (bDied ? "a life" : std::to_string(nLost).c_str()) << " at (" << vAt.x << ", " << vAt.y << ", " << vAt.z << ")";
            hurtsUnexplained.push_back(s.str());
        }
        // The kills of this turn go to the enemies that stopped being dangerous in it, the nearest first.
        std::sort(killedCandidates.begin(), killedCandidates.end());
        for (int k = 0; k < nNewKills && k < static_cast<int>(killedCandidates.size()); ++k) {
            auto* pEnemy = static_cast<CEntityEnemySpawn*>(pSet->GetEntity(killedCandidates[static_cast<size_t>(k)].second));
            kindsKilled.insert(pEnemy->GetKind());
            typesUsed.insert(ENTITY_TYPE_ENEMY_SPAWN);
        }
        if (!bNewMap) {
            FollowRise(bOnBounce, vAt);
            FollowCarrier(pSet, now, vAt);
        }
        // Started at a spawn point: the level's first turn in play, or a jump of the character onto one.
        if (bNewMap || bJumped) {
            for (int32_t i = 0; i < pSet->GetTypeCount(ENTITY_TYPE_SPAWN_POINT); ++i) {
                CEntity* pSpawn = pSet->GetTypeEntity(ENTITY_TYPE_SPAWN_POINT, i);
                if (!pSpawn) continue;
                const CAABB box = BoxOf(pSpawn);
                const CVector3 c = box.GetCenter();
                if (std::fabs(c.x - vAt.x) < 1.0f && std::fabs(c.z - vAt.z) < 1.0f) {
                    typesMet.insert(ENTITY_TYPE_SPAWN_POINT);
                    typesUsed.insert(ENTITY_TYPE_SPAWN_POINT);
                }
            }
        }
        m_Entities = std::move(now);
        m_pMap = g_pGameMap;
        m_sTitle = g_szMapTitle;
        m_vAt = vAt;
        m_nHealth = g_Inventory.nHealth;
        m_nLives = g_Inventory.nLives;
        m_nDefeated = nDefeated;
        m_nGameState = g_GameState;
        m_nAction = g_Character.nAction;
    }

    // One line per part of the ledger, for the test's output.
    std::string Text() const {
        std::ostringstream s;
        auto types = [&s](const char* szName, const std::set<int>& set) {
            s << szName << " (" << set.size() << "):";
            for (int n : set) s << " " << n;
            s << "\n";
        };
        auto rises = [&s](const char* szName, const std::vector<float>& a) {
            s << szName << ":";
            for (float f : a) s << " " << f;
            s << "\n";
        };
        types("entity types met", typesMet);
        types("entity types used", typesUsed);
        types("enemy kinds near", kindsNear);
        types("enemy kinds seen moving or attacking", kindsMet);
        types("enemy kinds killed", kindsKilled);
        rises("bounce rises", bounceRises);
        rises("boots jump rises", bootsRises);
        s << "hurts by type:";
        for (const auto& [nType, nCount] : hurtsBy) s << " " << nType << " x" << nCount;
        s << "\npick-ups:";
        for (const auto& [nItem, nCount] : pickups) s << " item " << nItem << " x" << nCount;
        s << "\nkills " << nKills << ", hurt " << nHurts << " times, lives lost " << nLivesLost << "\nhealth lost with no dealer found:";
        for (const std::string& sLost : hurtsUnexplained) s << " " << sLost << ";";
        s << "\n";
        return s.str();
    }

private:
    struct ENTITY_SEEN_TYPE {
        bool bTouched = false;
        bool bAlive = false;    // an enemy that can hurt (or a Chest not dying)
        float fDistance = 1e9f;  // from the character's centre to the entity's box, across the ground
        int32_t nState = 0;     // the type's own state that its use changes
        int32_t nFrame = 0;     // a Platform's animation frame
        bool bHits = false;     // a Hurt touched; a Shooter's or an enemy's shot inside the grown body
        int32_t nDamage = 0;    // what a blow of it takes: a Hurt's, a Shooter's, an enemy's body's
        int32_t nShotDamage = 0;  // an enemy's shot's
        CVector3 vCentre;       // the centre of its box
        CVector3 vPlace;        // an enemy's place on its track (raised as it is drawn)
        bool bAttacking = false;  // an enemy in one of its attacks (Attacking)
        bool bShot = false;     // an enemy's shot is out (its touch point is in the world)
        CVector3 vShot;
        int32_t nParticles = 0;  // a Particle Emitter's live particles, and the sum of their places
        CVector3 vParticles;
    };
    // The rise that is being followed: kind 0 none, 1 thrown by a Bounce, 2 a Boots jump, 3 another bounce
    // jump (a stomp).
    struct RISE_TYPE {
        int nKind = 0;
        float fFrom = 0.0f;
        float fTop = 0.0f;
    };
    static constexpr float kMoved = 0.005f;  // a change of place smaller than this is not a move
    static constexpr float kStepped = 0.001f;  // an enemy's place on its track: its slowest walk steps 0.005

    static float Distance(const CVector3& a, const CVector3& b) {
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    // Where the entity is now: its collision map's bounds, or its scene object's box when it has no cells.
    static CAABB BoxOf(CEntity* pEntity) {
        const CAABB* pBounds = pEntity->GetCollisionMap()->GetBounds();
        if (pBounds->min.x <= pBounds->max.x) return *pBounds;
        if (g_pGameMap && g_pGameMap->GetModel() && pEntity->GetObjectIndex() >= 0)
            return g_pGameMap->GetModel()->GetObjectAABB(pEntity->GetObjectIndex(), 0);
        return CAABB(CVector3(1e9f, 1e9f, 1e9f), CVector3(1e9f, 1e9f, 1e9f));
    }
    // The shot of the enemy: where the touch point it registered for it is, when one is in the world.
    static bool ShotOf(CEntity* pEnemy, CVector3* pAt) {
        for (int32_t i = 0; i < TOUCH_POINT_COUNT; ++i) {
            const TOUCH_POINT_TYPE* p = G_GetTouchPoint(i);
            if (!p || p->nId == TOUCH_POINT_FREE || p->nArg1 != reinterpret_cast<uintptr_t>(pEnemy)) continue;
            if (p->vPosition.y < -900.0f) return false;  // parked out of the world between shots
            *pAt = p->vPosition;
            return true;
        }
        return false;
    }
    // The enemy's state is one of its attacks: the Maneater's three bites, the Snake's bite, the Knight's
    // swing, the Joker popped up.
    static bool Attacking(CEntityEnemySpawn* pEnemy) {
        const uint32_t nState = pEnemy->GetState();
        switch (pEnemy->GetKind()) {
        case ENEMY_KIND_MANEATER:
            return nState >= 1 && nState <= 3;
        case ENEMY_KIND_SNAKE:
        case ENEMY_KIND_KNIGHT:
        case ENEMY_KIND_JOKER:
            return nState == 1;
        default:
            return false;
        }
    }
    static ENTITY_SEEN_TYPE Look(CEntity* pEntity, const CAABB& body) {
        ENTITY_SEEN_TYPE e;
        const CAABB box = BoxOf(pEntity);
        e.bTouched = pEntity->IsActive() && box.CollideAABB(body, nullptr);
        e.vCentre = box.GetCenter();
        const CVector3 c = body.GetCenter();
        const float dx = std::max({box.min.x - c.x, 0.0f, c.x - box.max.x});
        const float dz = std::max({box.min.z - c.z, 0.0f, c.z - box.max.z});
        e.fDistance = std::sqrt(dx * dx + dz * dz);
        switch (pEntity->GetType()) {
        case ENTITY_TYPE_GIVE:
            e.nState = static_cast<CEntityGive*>(pEntity)->IsTaken();
            break;
        case ENTITY_TYPE_BREAKABLE:
            e.nState = static_cast<CEntityBreakable*>(pEntity)->IsUnbroken() ? 0 : 1;
            break;
        case ENTITY_TYPE_CHECKPOINT:
            e.nState = static_cast<CEntityCheckpoint*>(pEntity)->IsReached();
            break;
        case ENTITY_TYPE_SWITCH:
            e.nState = static_cast<CEntitySwitch*>(pEntity)->IsOn();
            break;
        case ENTITY_TYPE_TRIGGER:
            e.nState = static_cast<CEntityTrigger*>(pEntity)->IsFired();
            break;
        case ENTITY_TYPE_LOCKED_AREA:
            e.nState = static_cast<CEntityLockedArea*>(pEntity)->IsClosed() ? 0 : 1;
            break;
        case ENTITY_TYPE_CUTSCENE:
            e.nState = static_cast<CEntityCutscene*>(pEntity)->IsStarted();
            break;
        case ENTITY_TYPE_PLATFORM:
            e.nFrame = static_cast<CEntityPlatform*>(pEntity)->GetFrame();
            break;
        case ENTITY_TYPE_HURT: {
            // The damage its touch does by its own numbers: points, a share of the full health, or all.
            auto* pHurt = static_cast<CEntityHurt*>(pEntity);
            const float fValue = pHurt->GetValue();
            e.bHits = e.bTouched;
            if (pHurt->GetHurtType() == HURT_TYPE_POINTS) e.nDamage = static_cast<int32_t>(fValue);
            if (pHurt->GetHurtType() == HURT_TYPE_PERCENTAGE) e.nDamage = static_cast<int32_t>(static_cast<float>(g_Inventory.nMaxHealth) * fValue);
            if (pHurt->GetHurtType() == HURT_TYPE_AUTO_KILL) e.nDamage = g_Inventory.nMaxHealth;
            break;
        }
        case ENTITY_TYPE_SHOOTER: {
            auto* pShooter = static_cast<CEntityShooter*>(pEntity);
            e.bHits = pShooter->HitsBox(body);
            e.nDamage = pShooter->GetDamage();
            break;
        }
        case ENTITY_TYPE_PARTICLE_EMITTER: {
            const CParticleSystem& s = static_cast<CEntityParticleEmitter*>(pEntity)->GetParticles();
            const VX_PARTICLE_TYPE* p = s.GetParticles();
            for (unsigned int i = 0; p && i < s.GetCount(); ++i)
                if (p[i].bAlive) {
                    ++e.nParticles;
                    e.vParticles += p[i].position;
                }
            break;
        }
        case ENTITY_TYPE_ENEMY_SPAWN: {
            auto* pEnemy = static_cast<CEntityEnemySpawn*>(pEntity);
            e.bAlive = pEnemy->IsActive() &&
                       (pEnemy->GetKind() == ENEMY_SPAWN_CHEST_KIND ? pEnemy->GetState() != ENEMY_SPAWN_DYING_STATE
                                                                     : pEnemy->OnHit(ENTITY_MSG_CAN_HURT, 0, nullptr) != 0);
            // Its hit points: an enemy struck again the turn it comes back from a hurt is never seen alive
            // between the two blows, but its hit points run out.
            const ENEMY_HEAD_TYPE* pHead = G_GetEnemyData(pEnemy);
            e.nState = pHead ? pHead->nHitPoints : 0;
            e.nDamage = pEnemy->OnHit(ENTITY_MSG_GET_DAMAGE, 0, nullptr);
            e.nShotDamage = pHead ? pHead->nShotDamage : 0;
            if (pHead) {
                // Its place on its track at the height it stands, flies or climbs to.
                e.vPlace = pHead->position.current.vPosition;
                e.vPlace.y += pHead->fYOffset;
                if (pEnemy->GetKind() == ENEMY_KIND_VINE_CLIMBER) e.vPlace.y += static_cast<const VINE_CLIMBER_DATA_TYPE*>(pHead)->fClimbOffset;
            }
            e.bShot = ShotOf(pEnemy, &e.vShot);
            e.bAttacking = Attacking(pEnemy);
            // Touched by any cell of its collision map, as the game's contact test sees it: the Knight's
            // sword joins the first cell while it swings, beyond the map's bounds.
            const CCollisionMap* pMap = pEnemy->GetCollisionMap();
            for (int32_t k = 0; pEnemy->IsActive() && pMap->HasCells() && k < pMap->GetCellCount(); ++k)
                e.bTouched = e.bTouched || pMap->GetCell(k)->CollideAABB(body, nullptr);
            e.bHits = e.bShot && body.ContainsPoint(e.vShot);
            break;
        }
        default:
            break;
        }
        return e;
    }
    bool Used(CEntity* pEntity, const ENTITY_SEEN_TYPE& was, const ENTITY_SEEN_TYPE& e) const {
        const bool bNear = was.bTouched || e.bTouched;
        const CVector3 vAt = G_GetCharacterMovement()->current.vPosition;
        switch (pEntity->GetType()) {
        case ENTITY_TYPE_GIVE:
        case ENTITY_TYPE_BREAKABLE:
        case ENTITY_TYPE_CHECKPOINT:
        case ENTITY_TYPE_TRIGGER:
        case ENTITY_TYPE_LOCKED_AREA:
        case ENTITY_TYPE_CUTSCENE:
            return e.nState && !was.nState;
        case ENTITY_TYPE_SWITCH:
            return e.nState != was.nState;
        case ENTITY_TYPE_PLATFORM:
            // Moving under the character's feet.
            return bNear && e.nFrame != was.nFrame && BoxOf(pEntity).max.y <= vAt.y + 0.5f;
        case ENTITY_TYPE_CLIMB:
            return bNear && g_Character.nAction == CHARACTER_CLIMB;
        case ENTITY_TYPE_FLOAT:
            return bNear && g_bFloatTouched;
        case ENTITY_TYPE_GUIDE:
            return bNear && g_GameState == GAME_STATE_GUIDE_TALK;
        case ENTITY_TYPE_EXIT_POINT:
            return bNear && g_GameState == GAME_STATE_LEVEL_COMPLETE && m_nGameState != GAME_STATE_LEVEL_COMPLETE;
        case ENTITY_TYPE_PARTICLE_EMITTER:
            // Running (its particles alive and flying) beside the character.
            return e.nParticles > 0 && was.nParticles > 0 && Distance(e.vParticles, was.vParticles) > kMoved &&
                   std::min(was.fDistance, e.fDistance) <= kHazard;
        default:
            // Doors, Teleports and Bounces are followed over several turns (below); Hurts and Shooters by
            // the damage credited to them.
            return false;
        }
    }
    // A bounce jump from its start to the top of its flight. Thrown by a Bounce: the Bounce counts as used
    // when the rise goes beyond the highest plain jump.
    void FollowRise(bool bOnBounce, const CVector3& vAt) {
        const uint8_t nAction = g_Character.nAction;
        if (m_Rise.nKind) {
            m_Rise.fTop = std::max(m_Rise.fTop, vAt.y);
            if (nAction != CHARACTER_BOUNCE_JUMP) {
                const float fRise = m_Rise.fTop - m_Rise.fFrom;
                if (m_Rise.nKind == 1) bounceRises.push_back(fRise);
                if (m_Rise.nKind == 1 && fRise > kRunningJumpTop) typesUsed.insert(ENTITY_TYPE_BOUNCE);
                if (m_Rise.nKind == 2) bootsRises.push_back(fRise);
                m_Rise = {};
            }
        }
        if (nAction == CHARACTER_BOUNCE_JUMP && m_nAction != CHARACTER_BOUNCE_JUMP) {
            // A Bounce and a stomp lock the rise; the Boots jump is the one that does not.
            m_Rise.nKind = g_Character.bRiseLocked ? (bOnBounce ? 1 : 3) : (m_nAction == CHARACTER_FALL ? 2 : 3);
            m_Rise.fFrom = m_vAt.y;
            m_Rise.fTop = vAt.y;
        }
    }
    // A Door or a Teleport touched as a transition starts: used when, during the transition, the character
    // is moved at once from elsewhere to the Spawn Point it names.
    void FollowCarrier(CEntitySet* pSet, const std::vector<ENTITY_SEEN_TYPE>& now, const CVector3& vAt) {
        if (g_GameState == GAME_STATE_TRANSITION && m_nGameState != GAME_STATE_TRANSITION) {
            m_nCarrier = -1;
            for (int32_t i = 0; i < pSet->GetCount(); ++i) {
                CEntity* p = pSet->GetEntity(i);
                const int nType = p ? p->GetType() : 0;
                if ((nType == ENTITY_TYPE_DOOR || nType == ENTITY_TYPE_TELEPORT) &&
                    (now[static_cast<size_t>(i)].bTouched || m_Entities[static_cast<size_t>(i)].bTouched)) {
                    m_nCarrier = i;
                    m_nCarrierTarget = nType == ENTITY_TYPE_DOOR ? static_cast<CEntityDoor*>(p)->GetSpawnIndex()
                                                                 : static_cast<CEntityTeleport*>(p)->GetSpawnIndex();
                }
            }
        }
        if (m_nCarrier < 0) return;
        CEntity* pTarget = m_nCarrierTarget >= 0 ? pSet->GetTypeEntity(ENTITY_TYPE_SPAWN_POINT, m_nCarrierTarget) : nullptr;
        if (pTarget) {
            const CVector3 c = BoxOf(pTarget).GetCenter();
            const bool bThere = std::fabs(c.x - vAt.x) <= 0.5f && std::fabs(c.z - vAt.z) <= 0.5f;
            if (bThere && Distance(vAt, m_vAt) > 0.5f) {
                typesUsed.insert(pSet->GetEntity(m_nCarrier)->GetType());
                m_nCarrier = -1;
            }
        }
        if (g_GameState != GAME_STATE_TRANSITION) m_nCarrier = -1;
    }

    const CGameMap* m_pMap = nullptr;
    std::string m_sTitle;
    std::vector<ENTITY_SEEN_TYPE> m_Entities;
    CVector3 m_vAt;
    int32_t m_nHealth = 0;
    uint8_t m_nLives = 0;
    uint32_t m_nDefeated = 0;
    uint32_t m_nGameState = 0;
    uint8_t m_nAction = 0;
    RISE_TYPE m_Rise;
    int32_t m_nCarrier = -1;        // the Door or Teleport being followed (its index in the set); -1 none
    int32_t m_nCarrierTarget = -1;  // its target Spawn Point's index among the map's spawn points
};

class Playthrough : public gametest::GameHarness {
protected:
    static inline CRandom s_DropRandom;
    // The other default keys a first-time player has (members, so that a test's own names of them do not
    // clash).
    static constexpr int kVkLeft = 37;
    static constexpr int kVkUp = 38;
    static constexpr int kVkDown = 40;  // duck, climb down
    static constexpr int kVkJump = 'F';
    static constexpr int kVkAttack = 'A';
    static constexpr int kVkFly = 'G';

    void SetUp() override {
        GameHarness::SetUp();
        // The game draws an enemy's drop from the calendar clock; here the draws repeat from run to run, so a
        // potion or a life picked up on the way never differs between two runs of the route.
        s_DropRandom.SetRandomSeed(20261215);
        G_SetEnemyDropDraw([] { return s_DropRandom.Random(ENEMY_DROP_DRAW_MAX); });
        g_nVideoWidth = kWidth;
        g_nVideoHeight = kHeight;
        BeforePresent = [this] { CaptureIfAsked(); };
        G_ResetUserData();  // the default key bindings, as a first run has them
        ASSERT_EQ(1, StartLogic()) << LogText();
        ClearLog();
    }

    void TearDown() override {
        G_SetEnemyDropDraw(nullptr);
        GameHarness::TearDown();
    }

    // One turn of the main loop, then the ledger looks at it.
    void Step() {
        Turn();
        m_Ledger.Observe();
    }
    void Turns(int nCount) {
        for (int i = 0; i < nCount && !QuitSeen(); ++i) Step();
    }

    // Turns until the condition holds; false (with a report of where the game stands) after nLimit turns.
    bool Until(const char* szStep, const std::function<bool()>& condition, int nLimit) {
        for (int i = 0; i < nLimit; ++i) {
            if (condition()) return true;
            Step();
            if (QuitSeen()) return condition();
        }
        if (condition()) return true;
        Report(szStep);
        return false;
    }
    // Turns while the keys are held, until the condition holds; the keys are let go after it.
    bool HoldUntil(const char* szStep, std::initializer_list<int> keys, const std::function<bool()>& condition,
                   int nLimit) {
        for (int nVk : keys) KeyDown(nVk);
        const bool bDone = Until(szStep, condition, nLimit);
        for (int nVk : keys) KeyUp(nVk);
        Step();
        return bDone;
    }
    // The keys held for nTurns turns, then let go.
    void HoldFor(std::initializer_list<int> keys, int nTurns) {
        for (int nVk : keys) KeyDown(nVk);
        Turns(nTurns);
        for (int nVk : keys) KeyUp(nVk);
        Step();
    }

    // ----- Route steps: each names what the player does and ends on what the player sees -----

    // The map started afresh with "mapplay" and the character put at its named Spawn Point as a Door or a
    // Teleport puts her there; *pIndex gets the Spawn Point's index.
    void PlayMapAtSpawn(const char* szMap, const char* szSpawn, int32_t* pIndex) {
        ASSERT_EQ(1, g_pFuncManager->Execute("mapplay", szMap));
        ASSERT_TRUE(Until(szMap, [this, szMap] { return InPlayOn(szMap); }, 600));
        CEntitySet* pSet = g_pGameMap->GetEntitySet();
        *pIndex = -1;
        for (int32_t i = 0; i < pSet->GetTypeCount(ENTITY_TYPE_SPAWN_POINT); ++i) {
            const char* sz = g_pGameMap->GetModel()->GetObjectName(pSet->GetTypeEntity(ENTITY_TYPE_SPAWN_POINT, i)->GetObjectIndex());
            if (sz && std::string(sz) == szSpawn) *pIndex = i;
        }
        ASSERT_GE(*pIndex, 0) << szSpawn;
        ASSERT_EQ(1, G_MoveCharacterToSpawn(*pIndex));
    }

    // Stands her at (x, y, z) on the track of the sector there, facing right, with full health.
    void PutAt(float x, float y, float z) {
        const CVector3 v(x, y, z);
        const int32_t nSector = g_pGameMap->FindSector(v);
        TRACK_POSITION_TYPE* pPos = G_GetCharacterMovement();
        TRACK_POSITION_TYPE placed = *pPos;
        ASSERT_EQ(1, g_pGameMap->PlaceOnTrack(v, 3.0f, &placed, nSector));
        placed.current.vPosition.y = y;
        placed.ahead.vPosition.y = y;
        *pPos = placed;
        g_Character.nSector = nSector;
        g_Character.bFacingRight = true;
        G_SetCharacterAction(CHARACTER_STAND, 0.0f, 0.0f);
        G_SetCharacterAnimation(CHAR_ANIM_STAND);
        g_Inventory.nHealth = g_Inventory.nMaxHealth;
        Turns(3);
    }

    // The character's place on the ground and its height.
    static CVector3 At() { return G_GetCharacterMovement()->current.vPosition; }
    static bool OnGround() {
        const uint8_t n = g_Character.nAction;
        return n == CHARACTER_STAND || n == CHARACTER_WALK || n == CHARACTER_RUN || n == CHARACTER_DUCK;
    }
    // Walks (or runs, with bRun) right or left until the character's x passes x.
    bool MoveTo(const char* szStep, float x, bool bRun, int nLimit) {
        const bool bRight = x >= At().x;
        if (bRun) return HoldUntil(szStep, {kVkRun, bRight ? kVkRight : kVkLeft}, [x, bRight] { return bRight ? At().x >= x : At().x <= x; }, nLimit);
        return HoldUntil(szStep, {bRight ? kVkRight : kVkLeft}, [x, bRight] { return bRight ? At().x >= x : At().x <= x; }, nLimit);
    }
    // A jump (Jump held for nHold turns while the direction keys are held), then the keys held until the
    // character is back on the ground.
    bool JumpWith(const char* szStep, std::initializer_list<int> keys, int nHold, int nLimit) {
        for (int nVk : keys) KeyDown(nVk);
        KeyDown(kVkJump);
        const bool bUp = Until(szStep, [] { return !OnGround(); }, 20);
        Turns(nHold);
        KeyUp(kVkJump);
        const bool bDown = bUp && Until(szStep, [] { return OnGround() || g_GameState != GAME_STATE_PLAYING; }, nLimit);
        for (int nVk : keys) KeyUp(nVk);
        Step();
        return bDown;
    }
    // A running jump: Run and the direction held until the character's x passes the take-off point, then
    // Jump held for nHold turns as well, then Run and the direction until the character is on the ground.
    bool RunJump(const char* szStep, float xTakeOff, int nHold, int nLimit) {
        const bool bRight = xTakeOff >= At().x;
        const int nVk = bRight ? kVkRight : kVkLeft;
        KeyDown(kVkRun);
        KeyDown(nVk);
        bool bDone = Until(szStep, [xTakeOff, bRight] { return bRight ? At().x >= xTakeOff : At().x <= xTakeOff; }, nLimit);
        if (bDone) {
            KeyDown(kVkJump);
            bDone = Until(szStep, [] { return !OnGround(); }, 20);
            Turns(nHold);
            KeyUp(kVkJump);
            bDone = bDone && Until(szStep, [] { return OnGround() || g_GameState != GAME_STATE_PLAYING; }, nLimit);
        }
        KeyUp(nVk);
        KeyUp(kVkRun);
        Step();
        return bDone;
    }
    // One swing of the weapon (Attack pressed and let go), then turns until the swing is over.
    bool Attack(const char* szStep, int nLimit = 120) {
        KeyDown(kVkAttack);
        Turns(2);
        KeyUp(kVkAttack);
        return Until(szStep, [] { return g_Character.bAttackReady; }, nLimit);
    }
    // Ducks (Down held, no direction: a ducking character stays where it is) until the condition holds.
    bool DuckUntil(const char* szStep, const std::function<bool()>& condition, int nLimit) {
        return HoldUntil(szStep, {kVkDown}, condition, nLimit);
    }

    // The entity whose scene object has the name; null when the map has none.
    static CEntity* Named(const char* szName) {
        if (!g_pGameMap || !g_pGameMap->GetEntitySet() || !g_pGameMap->GetModel()) return nullptr;
        CEntitySet* pSet = g_pGameMap->GetEntitySet();
        for (int32_t i = 0; i < pSet->GetCount(); ++i) {
            CEntity* p = pSet->GetEntity(i);
            const char* sz = p ? g_pGameMap->GetModel()->GetObjectName(p->GetObjectIndex()) : nullptr;
            if (sz && std::string(sz) == szName) return p;
        }
        return nullptr;
    }
    // The centre of the entity's current collision box.
    static CVector3 CentreOf(CEntity* pEntity) { return pEntity->GetCollisionMap()->GetBounds()->GetCenter(); }
    // An enemy that can still hurt (a dying or hurt one cannot).
    static bool Dangerous(CEntity* pEnemy) { return pEnemy->IsActive() && pEnemy->OnHit(ENTITY_MSG_CAN_HURT, 0, nullptr) != 0; }

    // The Guide's talk, read page by page: a key let go turns the page once it can be read.
    bool ReadGuide(const char* szStep, int nLimit = 3000) {
        return Until(szStep, [this] {
            if (g_GameState != GAME_STATE_GUIDE_TALK) return true;
            if (g_GuideTalk.nPhase == GUIDE_TALK_READING && g_GuideTalk.nPage >= 0) {
                Turns(30);  // reading
                Press(kVkAttack);
            }
            return g_GameState != GAME_STATE_GUIDE_TALK;
        }, nLimit);
    }
    // A Cutscene watched to its end; each message is read, then dismissed with Attack.
    bool WatchCutscene(const char* szStep, int nLimit = 3000) {
        int nTurn = 0;
        return Until(szStep, [this, &nTurn] {
            if (g_GameState != GAME_STATE_CUTSCENE) return true;
            if (++nTurn % 45 == 0) HoldFor({kVkAttack}, 2);
            return g_GameState != GAME_STATE_CUTSCENE;
        }, nLimit);
    }

    // Back on the ground and in control after a jump, a hurt or a fall.
    bool Settle(const char* szStep, int nLimit = 400) {
        return Until(szStep, [] { return g_GameState != GAME_STATE_PLAYING || (OnGround() && g_Character.nAction != CHARACTER_HURT); }, nLimit);
    }
    // Walks at the enemy and jumps onto it when it is near, again after a miss, until it is killed.
    bool Stomp(const char* szStep, const char* szEnemy, int nTries = 8) {
        CEntity* pEnemy = Named(szEnemy);
        if (!pEnemy) {
            ADD_FAILURE() << szStep << ": no " << szEnemy;
            return false;
        }
        const uint32_t nBefore = g_LevelStats.nEnemiesDefeated;
        auto dx = [pEnemy] { return std::fabs(CentreOf(pEnemy).x - At().x); };
        for (int i = 0; i < nTries && g_LevelStats.nEnemiesDefeated == nBefore; ++i) {
            // Too close for a jump onto it (after a hit that did not kill): a few steps back, and a wait
            // until it moves again.
            if (dx() < 1.6f) {
                const int nAway = CentreOf(pEnemy).x > At().x ? kVkLeft : kVkRight;
                if (!HoldUntil(szStep, {nAway}, [&dx] { return dx() >= 2.6f; }, 300)) return false;
            }
            if (!Until(szStep, [pEnemy] { return Dangerous(pEnemy); }, 600)) return false;
            const int nVk = CentreOf(pEnemy).x > At().x ? kVkRight : kVkLeft;
            if (!HoldUntil(szStep, {nVk}, [&dx] { return dx() < 2.4f; }, 900)) return false;
            // The direction is let go once the enemy is under the character, so the stomp's bounce goes up.
            KeyDown(nVk);
            KeyDown(kVkJump);
            const bool bDone = Until(szStep, [&dx, nBefore] {
                return g_LevelStats.nEnemiesDefeated > nBefore || (!OnGround() && dx() < 0.3f) ||
                       (OnGround() && g_Character.nActionTicks > 5);
            }, 300);
            KeyUp(kVkJump);
            KeyUp(nVk);
            if (!bDone || !Settle(szStep)) return false;
        }
        return g_LevelStats.nEnemiesDefeated > nBefore;
    }
    // Walks at the enemy and swings the Mace when it is in reach, again after a miss, until it is killed.
    bool MaceKill(const char* szStep, const char* szEnemy, int nTries = 8) {
        CEntity* pEnemy = Named(szEnemy);
        if (!pEnemy) {
            ADD_FAILURE() << szStep << ": no " << szEnemy;
            return false;
        }
        const uint32_t nBefore = g_LevelStats.nEnemiesDefeated;
        for (int i = 0; i < nTries && g_LevelStats.nEnemiesDefeated == nBefore; ++i) {
            const int nVk = CentreOf(pEnemy).x > At().x ? kVkRight : kVkLeft;
            if (!HoldUntil(szStep, {nVk}, [pEnemy] { return std::fabs(CentreOf(pEnemy).x - At().x) < 1.7f; }, 900)) return false;
            Attack(szStep);
            if (!Settle(szStep)) return false;
        }
        return g_LevelStats.nEnemiesDefeated > nBefore;
    }

    // Turns of play until the game is back in play after a death, a transition or a talk.
    bool UntilPlaying(const char* szStep, int nLimit = 800) {
        return Until(szStep, [] { return g_ProgramMode == PROGRAM_MODE_GAME && g_GameState == GAME_STATE_PLAYING; }, nLimit);
    }

    // A click on the virtual screen's point, at the window's scale.
    void VClick(int x, int y) {
        const int cx = x * kWidth / 1024;
        const int cy = y * kHeight / 768;
        MoveMouse(cx, cy);
        Step();
        Click(cx, cy);
    }
    void Press(int nVk) {
        KeyDown(nVk);
        Step();
        KeyUp(nVk);
    }

    bool MenuSettled() const { return !G_IsMenuFading() && G_GetMenuOpacity() >= 1.0f; }
    bool OnPage(uint32_t nPage) const {
        return g_ProgramMode == PROGRAM_MODE_FRONTEND && g_GameState == nPage && MenuSettled();
    }
    bool InPlayOn(const char* szMap) const {
        return g_ProgramMode == PROGRAM_MODE_GAME && g_GameState == GAME_STATE_PLAYING && MapIs(szMap);
    }
    static bool MapIs(const char* szMap) {
        return g_pGameMap && g_bMapLoaded && std::string(g_szMapTitle) == szMap;
    }
    // The character stands at the map's start Spawn Point.
    static void ExpectAtTheSpawn() {
        CEntity* pSpawn = g_pGameMap->GetEntitySet()->GetTypeEntity(ENTITY_TYPE_SPAWN_POINT,
                                                                     g_pGameMap->GetProperties()->nSpawnIndex);
        ASSERT_NE(nullptr, pSpawn) << g_szMapTitle;
        const CVector3 vSpawn = g_pGameMap->GetModel()->GetObjectAABB(pSpawn->GetObjectIndex(), 0).GetCenter();
        const CVector3 vAt = G_GetCharacterMovement()->current.vPosition;
        EXPECT_NEAR(vSpawn.x, vAt.x, 0.5f) << g_szMapTitle;
        EXPECT_NEAR(vSpawn.z, vAt.z, 0.5f) << g_szMapTitle;
    }

    // Where the game stands, the last 20 log lines, and the back buffer of the next frame saved.
    void Report(const char* szStep) {
        std::ostringstream s;
        s << "step \"" << szStep << "\" timed out: mode " << int(g_ProgramMode) << ", state " << int(g_GameState)
          << ", menu fading " << G_IsMenuFading() << ", map " << (g_bMapLoaded ? g_szMapTitle : "-")
          << ", action " << int(g_Character.nAction) << ", position (" << G_GetCharacterMovement()->current.vPosition.x << ", "
          << G_GetCharacterMovement()->current.vPosition.y << ", " << G_GetCharacterMovement()->current.vPosition.z
          << "), health " << g_Inventory.nHealth << ", lives " << int(g_Inventory.nLives) << ", stars "
          << g_Inventory.nTotalStars << "\nlast log lines:\n";
        std::vector<std::string> lines;
        std::istringstream log(LogText());
        for (std::string line; std::getline(log, line);) lines.push_back(line);
        for (size_t i = lines.size() > 20 ? lines.size() - 20 : 0; i < lines.size(); ++i) s << "  " << lines[i] << "\n";
        s << m_Ledger.Text();
        ADD_FAILURE() << s.str();
        SaveFrame("failure");
    }
    // The next frame's back buffer saved as "playthrough_<name>.ppm" beside the test program (a view of
    // the level as the player sees it at this step).
    void SaveFrame(const char* szName) {
        m_sCapture = szName;
        Step();
    }
    // How the next frame lights the models it draws, read through the engine's draw recorder on the real
    // frame (the recorder takes the place of that one frame's drawing): a model drawn with no light on is
    // in the dark.
    struct FRAME_LIGHTING_TYPE {
        int nSceneLit = 0, nSceneDark = 0;          // the level's models
        int nCharacterLit = 0, nCharacterDark = 0;  // the character's
    };
    FRAME_LIGHTING_TYPE DrawnLighting() {
        FRAME_LIGHTING_TYPE lighting;
        G_SetDrawRecorder(CountLighting, &lighting);
        Step();
        G_SetDrawRecorder(nullptr, nullptr);
        return lighting;
    }
    static void CountLighting(const VX_DRAW_RECORD_TYPE* pRecord, void* pUser) {
        if (pRecord->nKind != VX_DRAW_RECORD_OBJECT) return;
        bool bLit = false;
        for (uint32_t i = 0; i < 8; ++i) bLit = bLit || P_GLIsEnabled(VX_LIGHT_0 + i);
        auto* p = static_cast<FRAME_LIGHTING_TYPE*>(pUser);
        if (pRecord->pModel == g_CharacterProfile.pModel) ++(bLit ? p->nCharacterLit : p->nCharacterDark);
        else ++(bLit ? p->nSceneLit : p->nSceneDark);
    }
    // The next frame draws the level around the character in the dark (bDark) or lit; the character is
    // lit either way.
    void ExpectDrawn(bool bDark, const char* szWhere) {
        const FRAME_LIGHTING_TYPE d = DrawnLighting();
        EXPECT_GT(bDark ? d.nSceneDark : d.nSceneLit, 0) << szWhere;
        EXPECT_EQ(0, bDark ? d.nSceneLit : d.nSceneDark) << szWhere;
        EXPECT_GT(d.nCharacterLit, 0) << szWhere;
        EXPECT_EQ(0, d.nCharacterDark) << szWhere;
    }
    // The mean brightness (0 .. 255) of what the next frame draws over the level's background, read back.
    double FrameBrightness() {
        m_bMeasure = true;
        Step();
        m_bMeasure = false;
        return m_fBrightness;
    }

    void CaptureIfAsked() {
        if (m_bMeasure && g_pRenderer) {
            std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
            g_pRenderer->ScreenRead(0, 0, kWidth, kHeight, VX_RASTER_FORMAT_RGBA, VX_RASTER_PIXEL_UNSIGNED_BYTE, rgba.data());
            // Only what was drawn: pixels of the clear colour (the level's background) are left out.
            const float* pClear = g_pGameMap ? g_pGameMap->GetBackgroundColor() : nullptr;
            auto clear = [pClear](size_t i) { return pClear ? static_cast<int>(std::lround(pClear[i] * 255.0f)) : -99; };
            double fSum = 0.0;
            size_t nDrawn = 0;
            for (size_t i = 0; i < rgba.size(); i += 4) {
                if (std::abs(rgba[i] - clear(0)) <= 2 && std::abs(rgba[i + 1] - clear(1)) <= 2 && std::abs(rgba[i + 2] - clear(2)) <= 2) continue;
                fSum += (rgba[i] + rgba[i + 1] + rgba[i + 2]) / 3.0;
                ++nDrawn;
            }
            m_fBrightness = nDrawn ? fSum / static_cast<double>(nDrawn) : 0.0;
        }
        if (m_sCapture.empty() || !g_pRenderer) return;
        const std::string sName = m_sCapture;
        m_sCapture.clear();
        std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
        g_pRenderer->ScreenRead(0, 0, kWidth, kHeight, VX_RASTER_FORMAT_RGBA, VX_RASTER_PIXEL_UNSIGNED_BYTE, rgba.data());
        const std::string sPath = InstallDir() + "/playthrough_" + sName + ".ppm";
        FILE* f = std::fopen(sPath.c_str(), "wb");
        if (!f) return;
        std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
        for (int y = kHeight - 1; y >= 0; --y)
            for (int x = 0; x < kWidth; ++x) std::fwrite(&rgba[(static_cast<size_t>(y) * kWidth + x) * 4], 1, 3, f);
        std::fclose(f);
        if (sName == "failure") std::fprintf(stderr, "back buffer saved to %s\n", sPath.c_str());
    }

    // bonus_01 from its spawn to its exit, as the bonus entry starts it: the stars on the ground, one jump
    // for each star in the air, up the ledge for its two, and a run to the gateway. Ends on the level's
    // summary.
    void PlayBonus01() {
        ASSERT_TRUE(Until("bonus_01 play", [this] { return InPlayOn("bonus_01"); }, 800));
        const uint32_t nStars = g_Inventory.nTotalStars;
        ASSERT_TRUE(MoveTo("bonus_01: the stars on the ground", 13.0f, false, 900));
        for (float x : {16.0f, 19.0f, 22.0f}) {
            ASSERT_TRUE(MoveTo("bonus_01: under a star", x - 0.9f, false, 300));
            ASSERT_TRUE(JumpWith("bonus_01: a star in the air", {kVkRight}, 25, 300));
        }
        ASSERT_TRUE(MoveTo("bonus_01: before the ledge", 24.6f, false, 300));
        ASSERT_TRUE(JumpWith("bonus_01: up the ledge", {kVkRight}, 25, 300));
        EXPECT_GT(At().y, 1.4f);
        ASSERT_TRUE(HoldUntil("bonus_01: to the exit", {kVkRun, kVkRight}, [] { return g_GameState == GAME_STATE_LEVEL_COMPLETE; }, 1500));
        EXPECT_EQ(nStars + 12, g_Inventory.nTotalStars);
    }

    // From the splash through the main page to the play page.
    void ToPlayPage() {
        ASSERT_TRUE(Until("splash", [] { return g_ProgramMode == PROGRAM_MODE_FRONTEND && g_GameState == MENU_PAGE_SPLASH; }, 100));
        Turns(5);
        VClick(500, 400);
        ASSERT_TRUE(Until("main page", [this] { return OnPage(MENU_PAGE_MAIN); }, 300));
        VClick(kPlayX, kPlayY);
        ASSERT_TRUE(Until("play page", [this] { return OnPage(MENU_PAGE_PLAY); }, 300));
    }
    // From the splash to play on the first level.
    void StartNewGame() {
        ToPlayPage();
        if (HasFatalFailure()) return;
        VClick(kNewGameAloneX, kNewGameY);
        ASSERT_TRUE(Until("story", [this] { return OnPage(MENU_PAGE_STORY); }, 300));
        for (uint32_t i = 1; i <= 4; ++i) {
            VClick(kStoryX, kStoryY);
            ASSERT_TRUE(Until("story page", [i] { return G_GetStoryClickCount() >= i || g_ProgramMode == PROGRAM_MODE_GAME; }, 300));
        }
        ASSERT_TRUE(Until("first level intro", [this] { return g_ProgramMode == PROGRAM_MODE_GAME && MapIs("gardens_01"); }, 300));
        ASSERT_TRUE(Until("first level play", [this] { return InPlayOn("gardens_01"); }, 600));
    }

    PlayLedger m_Ledger;
    std::string m_sCapture;  // the name of the frame to save; empty: none
    bool m_bMeasure = false;  // the next frame's brightness is measured into m_fBrightness
    double m_fBrightness = 0.0;
};

}  // namespace playtest

#endif
