// The character's drawing and weapon pose: wings and flight bob, the draw matrix, the body parts by
// track, the shield and the current weapon with its hit boxes or muzzle, and the cannon shots.
#include <cmath>

#include "core/vxc_timer.h"
#include "engine/render/vx_drawhelp.h"
#include "engine/render/vx_model.h"
#include "game/play/play_attacks.h"
#include "game/play/play_char_internal.h"
#include "game/play/play_character.h"
#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/play/play_profiles.h"
#include "game/play/play_world.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_settings.h"
#include "game/world/world_map.h"

namespace {

CHARACTER_DRAW_STATE_TYPE StartDraw() {
    CHARACTER_DRAW_STATE_TYPE d = {};
    d.drawMatrix.Identity();
    return d;
}

// Both hit boxes meet nothing until a weapon is drawn or posed.
CHARACTER_WEAPON_POSE_TYPE StartPose() {
    CHARACTER_WEAPON_POSE_TYPE p = {};
    p.maceBox.Infinity();
    p.magicShotBox.Infinity();
    return p;
}

}  // namespace

CHARACTER_DRAW_STATE_TYPE g_CharacterDraw = StartDraw();
CHARACTER_WEAPON_POSE_TYPE g_WeaponPose = StartPose();

namespace {

// A quarter turn added to the draw matrix while climbing and again after entering a door, so both
// together give a half turn.
constexpr float CHARACTER_TURN = 1.57077f;
constexpr uint32_t FLAGS_NORMAL = 0xC08;
// These bits are set in, or cleared from, the normal record on each frame depending on whether the
// map has lights.
constexpr uint32_t FLAGS_LIT = 0x18200;
constexpr uint32_t FLAGS_TINTED = 0xD08;
constexpr uint32_t FLAGS2 = 3;
constexpr float WING_STEP = 0.025f;
// With 0.0025 per step, the bob takes 60 steps from the centre to a limit and 120 steps from one
// limit to the other.
constexpr float BOB_LIMIT = 0.15f;
constexpr float BOB_STEP = 0.0025f;
// Both the blink toggle and the glow step wait for more than 75 ms.
constexpr uint64_t BLINK_MS = 75;
constexpr int32_t GLOW_STEPS = 32;
constexpr float SHOT_QUAD = 1.0f;  // the engine's quad measures half of it: 0.5 x 0.5 world units

// One record per CHARACTER_DRAW_* index. G_InitCharacterDrawOptions fills them, and ChooseRecord
// picks the record for the body.
VX_DRAW_OPTIONS_TYPE s_aOptions[CHARACTER_DRAW_RECORD_COUNT];
// The number of shots drawn by the last G_DrawCannonShots call.
int32_t s_nShotsDrawn = 0;

bool Owns(uint8_t nItem) { return g_Inventory.aOwned[nItem] != 0; }

int32_t Frame(int32_t nTrack) { return g_CharacterAnimation.aTracks[nTrack].nFrame; }

CVector3 Position() { return G_GetCharacterMovement()->current.vPosition; }

// The horizontal track direction turned to the facing: (s dx, s dz).
void FacingDirection(float* pDx, float* pDz) {
    const float s = g_Character.bFacingRight ? 1.0f : -1.0f;
    const CVector3& d = G_GetCharacterMovement()->current.vDirection;
    *pDx = s * d.x;
    *pDz = s * d.z;
}

// The mace object's box at the arm frame is turned by the draw matrix and moved to the character.
// HitWithBox then tests it.
void UpdateMacePose(CModel* pModel, const CMatrix& matrix) {
    const int32_t nMace = g_aCharacterParts[CHAR_PART_MACE];
    CAABB box = pModel->GetObjectAABB(nMace, Frame(CHARACTER_TRACK_ARM));
    box.Transform(matrix);
    box += Position();
    g_WeaponPose.maceBox = box;
}

// Each link moves one link size in the facing direction, with half the height on diagonals. For a
// link of size (0.2,0.4,0.2) facing along +x, a diagonal up gives a step of (0.2,0.2,0). Five
// links put the spike box at the start plus (1,1,0).
void UpdateMagicShotPose(CModel* pModel, const CMatrix& matrix) {
    const int32_t nArmFrame = Frame(CHARACTER_TRACK_ARM);
    const CVector3 size = pModel->GetObjectAABB(g_aCharacterParts[CHAR_PART_LINK], nArmFrame).GetSize();
    float dx, dz;
    FacingDirection(&dx, &dz);
    CVector3 step;
    switch (g_Character.nAttackDirection) {
        case ATTACK_DIR_DIAGONAL_UP: step = CVector3(size.x * dx, size.y * 0.5f, size.z * dz); break;
        case ATTACK_DIR_UP: step = CVector3(0.0f, size.y, 0.0f); break;
        case ATTACK_DIR_DIAGONAL_DOWN: step = CVector3(size.x * dx, -size.y * 0.5f, size.z * dz); break;
        case ATTACK_DIR_DOWN: step = CVector3(size.x * dx, -size.y, size.z * dz); break;
        default: step = CVector3(size.x * dx, 0.0f, size.z * dz); break;
    }
    g_WeaponPose.vChainStart = Position();
    g_WeaponPose.vChainStep = step;
    // At least one link is used, so the spike box is already one step out before the chain grows.
    g_WeaponPose.nLinks = g_Character.nChainLength > 0 ? g_Character.nChainLength : 1;
    const CVector3 vEnd = g_WeaponPose.vChainStart + step * static_cast<float>(g_WeaponPose.nLinks);
    CAABB box = pModel->GetObjectAABB(g_aCharacterParts[CHAR_PART_SPIKE], nArmFrame);
    box.Transform(matrix);
    box += vEnd;
    g_WeaponPose.magicShotBox = box;
}

void UpdateCannonPose(CModel* pModel) {
    const CAABB box = pModel->GetObjectAABB(g_aCharacterParts[CHAR_PART_CANNON], Frame(CHARACTER_TRACK_ARM));
    const CVector3 size = box.GetSize();
    float dx, dz;
    FacingDirection(&dx, &dz);
    const CVector3 pos = Position();
    const CVector3& foot = G_GetCharacterBounds()->vFootOffset;
    // The muzzle sits beyond the foot point by one cannon size in the facing direction, plus a
    // fixed 0.1 on x, at the height of the box bottom. The box is not turned by the draw matrix.
    g_WeaponPose.vMuzzle = CVector3(pos.x + foot.x + size.x * dx + 0.1f, pos.y + box.min.y, pos.z + foot.z + size.z * dz);
}

// The pose of the current weapon with the given matrix; what the drawing of the weapon shows.
void UpdatePose(CModel* pModel, const CMatrix& matrix) {
    // With the weapon hidden or absent, the pose is left untouched and the boxes keep their last
    // values.
    if (!g_Character.bWeaponVisible || !G_HasWeapon()) return;
    switch (g_Character.nWeapon) {
        case ITEM_MACE: UpdateMacePose(pModel, matrix); break;
        case ITEM_MAGIC_SHOT:
            // The Magic Shot box is posed only during a Magic Shot attack; otherwise it keeps its
            // last value.
            if (g_Character.nAttackKind == ATTACK_MAGIC_SHOT) UpdateMagicShotPose(pModel, matrix);
            break;
        case ITEM_CANNON: UpdateCannonPose(pModel); break;
        default: break;
    }
}

void DrawPart(CModel* pModel, int32_t nPart, int32_t nFrame, VX_DRAW_OPTIONS_TYPE* pOptions, const CMatrix& matrix,
              const CVector3& position) {
    const int32_t nObject = g_aCharacterParts[nPart];
    // A part that the model does not have (a negative object index) is skipped.
    if (nObject < 0) return;
    pModel->DrawObject(position, nObject, nFrame, pOptions, &matrix);
}

void DrawWeapon(CModel* pModel, VX_DRAW_OPTIONS_TYPE* pOptions, const CMatrix& matrix) {
    const CVector3 pos = Position();
    const int32_t nArm = Frame(CHARACTER_TRACK_ARM);
    // The shield is drawn even when the character has no weapon.
    DrawPart(pModel, CHAR_PART_SHIELD, nArm, pOptions, matrix, pos);
    if (!G_HasWeapon()) return;
    // The pose is refreshed with the draw matrix on each draw, as well as by
    // G_UpdateCharacterPose.
    UpdatePose(pModel, matrix);
    switch (g_Character.nWeapon) {
        case ITEM_MACE: DrawPart(pModel, CHAR_PART_MACE, nArm, pOptions, matrix, pos); break;
        case ITEM_MAGIC_SHOT:
            if (g_Character.nAttackKind == ATTACK_MAGIC_SHOT) {
                // The handle is drawn at the chain start and each link one step further out. The
                // spike goes at the last link, the same point that UpdateMagicShotPose used for
                // its box.
                CVector3 p = g_WeaponPose.vChainStart;
                DrawPart(pModel, CHAR_PART_HANDLE, nArm, pOptions, matrix, p);
                for (int32_t i = 0; i < g_WeaponPose.nLinks; ++i) {
                    p += g_WeaponPose.vChainStep;
                    DrawPart(pModel, CHAR_PART_LINK, nArm, pOptions, matrix, p);
                }
                DrawPart(pModel, CHAR_PART_SPIKE, nArm, pOptions, matrix, p);
            } else {
                DrawPart(pModel, CHAR_PART_HANDLE, nArm, pOptions, matrix, pos);
                DrawPart(pModel, CHAR_PART_SPIKE, nArm, pOptions, matrix, pos);
                DrawPart(pModel, CHAR_PART_LINK, nArm, pOptions, matrix, pos);
            }
            break;
        case ITEM_CANNON: DrawPart(pModel, CHAR_PART_CANNON, nArm, pOptions, matrix, pos); break;
        default: break;
    }
}

void StepBlinkAndGlow(uint64_t nNow) {
    // The subtraction is unsigned, so a start time later than now wraps to a huge gap and toggles
    // at once.
    if (nNow - g_Character.nBlinkStart > BLINK_MS) {
        g_CharacterDraw.bBlink = !g_CharacterDraw.bBlink;
        g_Character.nBlinkStart = nNow;
    }
    if (Owns(ITEM_GAUNTLET) && nNow - g_CharacterDraw.nGlowTime > BLINK_MS) {
        // The channels are three phase-shifted sines, each in -0.15..0.85. At step 0, r = 0.35, g
        // is about 0.77 and b is about -0.03. The phase advances 0.3 rad per step and returns to 0
        // after 32 steps.
        const float f = 0.3f * static_cast<float>(g_CharacterDraw.nGlowStep);
        VX_COLOR_RGBA_TYPE& c = s_aOptions[CHARACTER_DRAW_GLOW].color;
        c.r = std::sin(f) * 0.5f + 0.35f;
        c.g = std::sin(f + 1.0f) * 0.5f + 0.35f;
        c.b = std::sin(f + 4.0f) * 0.5f + 0.35f;
        g_CharacterDraw.nGlowStep = (g_CharacterDraw.nGlowStep + 1) % GLOW_STEPS;
        g_CharacterDraw.nGlowTime = nNow;
    }
}

VX_DRAW_OPTIONS_TYPE* ChooseRecord(uint64_t nNow) {
    // While the character is invulnerable, the body switches between the blink and normal records
    // every 75 ms. Otherwise it uses the dying record while dying, or the normal one.
    if (nNow < g_Character.nInvulnerableEnd)
        return &s_aOptions[g_CharacterDraw.bBlink ? CHARACTER_DRAW_BLINK : CHARACTER_DRAW_NORMAL];
    return &s_aOptions[g_Character.nAction == CHARACTER_DIE ? CHARACTER_DRAW_DYING : CHARACTER_DRAW_NORMAL];
}

}  // namespace

VX_DRAW_OPTIONS_TYPE* G_GetCharacterDrawOptions(int32_t i) {
    return i >= 0 && i < CHARACTER_DRAW_RECORD_COUNT ? &s_aOptions[i] : nullptr;
}

int G_InitCharacterDrawOptions() {
    // Every record starts tinted and white. The normal record then gets its own flags and an
    // all-zero colour, and the glow record gets alpha 0.
    for (VX_DRAW_OPTIONS_TYPE& options : s_aOptions) {
        options = VX_DRAW_OPTIONS_TYPE();
        options.nFlags = FLAGS_TINTED;
        options.nFlags2 = FLAGS2;
        options.color = {1.0f, 1.0f, 1.0f, 1.0f};
    }
    s_aOptions[CHARACTER_DRAW_NORMAL].nFlags = FLAGS_NORMAL;
    s_aOptions[CHARACTER_DRAW_NORMAL].color = {0.0f, 0.0f, 0.0f, 0.0f};
    s_aOptions[CHARACTER_DRAW_GLOW].color.a = 0.0f;
    return 1;
}

void G_GetCharacterDrawMatrix(CMatrix* pOut) {
    if (!pOut) return;
    CMatrix m = g_CharacterAnimation.rotation;
    const float fTurn = g_Character.bFacingRight ? CHARACTER_TURN : -CHARACTER_TURN;
    // Climbing and entering a door each add a quarter turn. Flying lifts the matrix by the current
    // bob.
    if (g_Character.nAction == CHARACTER_CLIMB) m.RotateY(fTurn);
    if (g_Character.nAction == CHARACTER_FLY) m.Translate(0.0f, g_CharacterDraw.fFlightBob, 0.0f);
    if (g_bDoorEntered) m.RotateY(fTurn);
    *pOut = m;
}

void G_UpdateCharacterPose() {
    CModel* pModel = P_GetCharacterModel();
    if (!pModel) return;
    CMatrix matrix;
    G_GetCharacterDrawMatrix(&matrix);
    UpdatePose(pModel, matrix);
}

void G_PrepareCharacterDraw() {
    VX_DRAW_OPTIONS_TYPE& normal = s_aOptions[CHARACTER_DRAW_NORMAL];
    if (g_pGameMap && g_pGameMap->GetLightCount() > 0) normal.nFlags |= FLAGS_LIT;
    else normal.nFlags &= ~FLAGS_LIT;

    CHARACTER_DRAW_STATE_TYPE& d = g_CharacterDraw;
    if (g_Character.nAction == CHARACTER_FLY) {
        // Entering flight shows the wings at scale 0 and starts unfolding them.
        if (!d.bWingsShown) {
            d.bWingsShown = true;
            d.bWingsUnfolding = true;
            d.fWingScale = 0.0f;
        }
        // The bob advances only while playing. It bounces between -0.15 and 0.15 by reversing its
        // step at each limit.
        if (g_GameState == GAME_STATE_PLAYING) {
            d.fFlightBob += d.fFlightBobStep;
            if (d.fFlightBob <= -BOB_LIMIT) {
                d.fFlightBob = -BOB_LIMIT;
                d.fFlightBobStep = BOB_STEP;
            } else if (d.fFlightBob >= BOB_LIMIT) {
                d.fFlightBob = BOB_LIMIT;
                d.fFlightBobStep = -BOB_STEP;
            }
        }
    } else if (d.bWingsShown) {
        // Leaving flight folds the wings; they are hidden once the scale reaches 0.
        d.bWingsUnfolding = false;
    }
    if (d.bWingsShown) {
        // 40 steps of 0.025 are the whole way; the float sum may miss the end by a hair.
        if (d.bWingsUnfolding) {
            d.fWingScale += WING_STEP;
            if (d.fWingScale > 1.0f - 1e-4f) d.fWingScale = 1.0f;
        } else {
            d.fWingScale -= WING_STEP;
            if (d.fWingScale < 1e-4f) {
                d.fWingScale = 0.0f;
                d.bWingsShown = false;
            }
        }
    }
    // G_DrawCharacter reads this cached matrix, so this function must run first for the frame to
    // use the current turn and bob.
    G_GetCharacterDrawMatrix(&d.drawMatrix);
}

int G_DrawCharacter() {
    CModel* pModel = P_GetCharacterModel();
    if (!pModel) return 0;
    const uint64_t nNow = G_TimerGetMilliseconds();
    StepBlinkAndGlow(nNow);
    VX_DRAW_OPTIONS_TYPE* pOptions = ChooseRecord(nNow);
    const CMatrix& matrix = g_CharacterDraw.drawMatrix;
    const CVector3 pos = Position();

    const bool bMovingAttack = (g_Character.nAction == CHARACTER_WALK || g_Character.nAction == CHARACTER_RUN) &&
                               g_Character.nAttackKind != ATTACK_NONE;
    // While walking or running with an attack, the head and helmet use frame 0 instead of the head
    // track.
    const int32_t nHead = bMovingAttack ? 0 : Frame(CHARACTER_TRACK_HEAD);
    DrawPart(pModel, CHAR_PART_HEAD, nHead, pOptions, matrix, pos);
    DrawPart(pModel, CHAR_PART_HELMET, nHead, pOptions, matrix, pos);
    for (int32_t nPart : {CHAR_PART_ARMOR, CHAR_PART_TORSO})
        DrawPart(pModel, nPart, Frame(CHARACTER_TRACK_TORSO), pOptions, matrix, pos);
    VX_DRAW_OPTIONS_TYPE* pForearm = pOptions;
    // With the Gauntlet, the forearms use the glow record, except once the level is complete.
    if (Owns(ITEM_GAUNTLET) && g_GameState != GAME_STATE_LEVEL_COMPLETE) pForearm = &s_aOptions[CHARACTER_DRAW_GLOW];
    const int32_t nArm = Frame(CHARACTER_TRACK_ARM);
    DrawPart(pModel, CHAR_PART_BICEP_LEFT, nArm, pOptions, matrix, pos);
    DrawPart(pModel, CHAR_PART_FOREARM_LEFT, nArm, pForearm, matrix, pos);
    DrawPart(pModel, CHAR_PART_BICEP_RIGHT, nArm, pOptions, matrix, pos);
    DrawPart(pModel, CHAR_PART_FOREARM_RIGHT, nArm, pForearm, matrix, pos);
    for (int32_t nPart : {CHAR_PART_THIGH_LEFT, CHAR_PART_BOOT_LEFT, CHAR_PART_THIGH_RIGHT, CHAR_PART_BOOT_RIGHT, CHAR_PART_CAPE})
        DrawPart(pModel, nPart, Frame(CHARACTER_TRACK_LEG), pOptions, matrix, pos);
    if (g_CharacterDraw.bWingsShown && g_CharacterDraw.fWingScale != 0.0f) {
        CMatrix wings = matrix;
        // The wings are scaled on x and z only, and are skipped while the scale is 0.
        wings.Scale(g_CharacterDraw.fWingScale, 1.0f, g_CharacterDraw.fWingScale);
        for (int32_t nPart : {CHAR_PART_WING_LEFT, CHAR_PART_WING_RIGHT})
            DrawPart(pModel, nPart, Frame(CHARACTER_TRACK_WING), pOptions, wings, pos);
    }
    if (g_Character.bWeaponVisible) DrawWeapon(pModel, pOptions, matrix);

    // Debug marks: the position in magenta, the foot point in red, the body point in blue and both
    // weapon boxes in green. Before any pose the weapon boxes are still the infinite start boxes.
    if (g_bDrawExtras) {
        const BODY_BOUNDS_TYPE* pBody = G_GetCharacterBounds();
        G_DrawPoint(pos, 20.0f, {1.0f, 0.0f, 1.0f});
        G_DrawPoint(pos + pBody->vFootOffset, 20.0f, {1.0f, 0.0f, 0.0f});
        G_DrawPoint(pos + pBody->vBodyOffset, 20.0f, {0.0f, 0.0f, 1.0f});
        const CVector3 origin(0.0f, 0.0f, 0.0f);
        G_DrawAABB(origin, &g_WeaponPose.maceBox, true, {0.0f, 1.0f, 0.0f});
        G_DrawAABB(origin, &g_WeaponPose.magicShotBox, true, {0.0f, 1.0f, 0.0f});
    }
    return 1;
}

int G_DrawCannonShots() {
    // The count is cleared on every call, so it reports only this call. The result is 1 even when
    // nothing is drawn.
    s_nShotsDrawn = 0;
    if (!g_Character.bWeaponVisible || g_Character.nWeapon != ITEM_CANNON || g_nActiveCannonShots == 0) return 1;
    if (!g_pCannonShotTexture || !g_pGameMap) return 1;
    static const VX_UV_TYPE aCoords[4] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    for (const PROJECTILE_TYPE& shot : g_aCannonShots) {
        if (!shot.bActive) continue;
        // Each active shot is drawn as a quad centred on its position, using the map's camera.
        G_DrawTexturedQuad3D(shot.vPosition, SHOT_QUAD, SHOT_QUAD, g_pCannonShotTexture, aCoords, 1.0f, true,
                             g_pGameMap->GetMapCamera());
        ++s_nShotsDrawn;
    }
    return 1;
}

int32_t G_GetCannonShotsDrawn() { return s_nShotsDrawn; }

void G_DrawCharacterBox() {
    G_DrawAABB(CVector3(0.0f, 0.0f, 0.0f), &G_GetCharacterBounds()->worldBox, false, {0.0f, 1.0f, 0.0f});
}

void P_ResetCharacterDraw() {
    // Wings are hidden, the scale and bob return to 0, and the matrix becomes identity.
    g_CharacterDraw = StartDraw();
    s_nShotsDrawn = 0;
}

// Both hit boxes become infinite again.
void P_ResetCharacterPose() { g_WeaponPose = StartPose(); }
