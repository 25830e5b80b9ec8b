// The demo levels: each map described as boxes, tracks and sectors in the engine's axes (y up), written as
// an ASE export into maps/<title>/, built by the game's own map builder into the V3D scene and the VMP map
// data, and then given what the builder leaves at its defaults (parameter blocks, sub-types, exit targets
// and the map properties).
#ifndef DATAGEN_LEVELS_H
#define DATAGEN_LEVELS_H

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/datagen/datagen.h"

namespace datagen {

using LevelVec = std::array<float, 3>;

// One key of an animated object: at the frame, the object stands moved by the offset from where it was
// placed (every animated object is at rest at frame 0).
struct LevelKey {
    int nFrame = 0;
    LevelVec vOffset{0, 0, 0};
};

// A box object: plain geometry, an entity (its name ends with its tag) or a sector ("*%sector").
struct LevelObject {
    std::string sName;
    LevelVec vLo, vHi;  // world coordinates
    int nMaterial = 0;
    std::vector<LevelKey> aKeys;
    std::vector<uint8_t> aParams;  // the entity's parameter block; empty: none
    uint8_t nSubType = 0;
};

struct LevelTrack {
    std::string sName;  // "<prefix>%track<n>"
    std::vector<LevelVec> aPoints;
};

struct LevelDef {
    std::string sTitle;                    // the map's name: its folder and file names
    std::string sName;                     // the title the player reads on the level's screens; empty: sTitle
    std::string sMusic;                    // background music in sounds/
    std::vector<std::string> aSectorMusic;  // per sector; empty text: the map's
    std::vector<uint8_t> aSectorLantern;    // per sector; 1: dark without the Lantern
    std::string sSpawn;                    // the spawn point the level starts at
    int nLastFrame = 100;
    std::vector<LevelObject> aObjects;
    std::vector<LevelTrack> aTracks;
    std::vector<LevelVec> aLights;
    // An ASE camera (a Cutscene names it): its name and its positions by frame; empty name: none.
    std::string sCamera;
    std::vector<LevelKey> aCameraKeys;
    LevelVec vCameraTarget{30, 0, 50};  // where the camera looks
    std::string sTriggers;  // the text of triggers.txt; empty: the map has none
    bool bAtmosphere = false;  // the dusk look: fog, dusk colours and a scrolling wall in its edit files
};

// Item ids of the Give blocks the levels use.
constexpr uint8_t kItemStar = 0;
constexpr uint8_t kItemKey = 3;
constexpr uint8_t kItemRedPotion = 4;
constexpr uint8_t kItemMace = 12;

// Hurt kinds: points, a share of the maximum health, or a life.
constexpr uint8_t kHurtPoints = 0;
constexpr uint8_t kHurtAutoKill = 2;

// Materials of every map, each with its texture in the map's folder; thorns are green with brown spikes.
// The golden marker is for pick-ups and markers; a Checkpoint wears a red banner with a white star, a
// Teleport violet with cyan rings, a slab that is solid from above only pale slats with dark gaps, a Door's
// leaf panelled boards with a handle, and the doorway behind it dark. A bottom that costs a life (every pit's
// and every gap's) is a bed of steel spikes with red points on black, and nothing else wears it; a Switch
// is a red and white target, the mark of a thing to strike. Water is a pale blue with light ripples, drawn
// half see-through (kWaterOpacity), so that what stands in or behind it still shows. A fire's bed is
// glowing embers, yellow and orange cracks on red-hot coals: every box that hurts wears spikes, thorns or
// embers, and no floor wears any of them.
enum : int {
    kGrass = 0,
    kStone = 1,
    kWood = 2,
    kMarker = 3,
    kThorn = 4,
    kBanner = 5,
    kPortal = 6,
    kSlats = 7,
    kDoor = 8,
    kDoorway = 9,
    kSpikes = 10,
    kTarget = 11,
    kWater = 12,
    kEmbers = 13
};
constexpr float kWaterOpacity = 0.45f;

// Level building blocks (engine axes, y up).
// A Checkpoint as a player knows it in every map: a flag of its own look at the foot of a pole, which
// flutters a little while it waits and, once reached, is hoisted to the pole's top and stays there. The
// object placed (standing on the ground at its place) is reshaped into the flag.
constexpr float kPoleHeight = 3.3f;  // from the ground
constexpr float kFlagFoot = 0.25f;   // the flag's lower edge over the ground while it waits
constexpr float kFlagHeight = 0.7f;
void MakeCheckpoint(LevelObject* pObject);
// Each Checkpoint's pole (plain scenery at the flag's left edge, just behind her path), each Door's
// leaf, frame (two posts and a lintel behind her path) and the dark doorway behind the leaf, shown as the
// leaf rises, and each Float's water (the column she rises in, which the Float itself leaves undrawn but
// for its bubbles): scenery that blocks nothing, named after its entity, added at the end of the level's
// objects once every object is placed (so a Door still finds its Spawn Point among the objects before it).
void AddCheckpointAndDoorLooks(LevelDef* pLevel);
LevelObject Box(const std::string& sName, LevelVec vLo, LevelVec vHi, int nMaterial);
// A walkable slab whose top is at y = 0.
LevelObject Floor(const std::string& sName, float x0, float x1, float z0, float z1);
// A small marker standing on the floor at (x, z), h high.
LevelObject Marker(const std::string& sName, float x, float z, float fHalf, float h, int nMaterial = kMarker);
// A walkable block from x0 to x1 across the route whose top is at y = fTop.
LevelObject Step(const std::string& sName, float x0, float x1, float fTop, float fHalfWidth = 6.0f);
// A Give of the item floating at (x, fBottom .. fBottom + 1.5, 0) on the route.
LevelObject Pickup(const std::string& sName, float x, float fBottom, uint8_t nItem);
// Star Gives on the route at (x, bottom) each, named "star01%gv", "star02%gv"... in order.
std::vector<LevelObject> Stars(const std::vector<std::pair<float, float>>& aAt);
// The way out a player recognises: a stone gateway behind the route at x (two posts, a lintel and the dark
// opening between them, all on the far side, so nothing stands between the route and the camera), the
// Exit Point (leading to sMap) across the route in front of it.
std::vector<LevelObject> ExitArch(float x, const std::string& sMap);
// A sector box over the ground from (x0, z0) to (x1, z1).
LevelObject Sector(const std::string& sName, float x0, float x1, float z0, float z1);
// The straight track along x at z from x0 to x1, a point every 10 units (each segment longer than 1).
LevelTrack StraightTrack(const std::string& sName, float x0, float x1, float z);

// The maps, one file each: gardens_01, gardens_02, bonus_01 and the two endings.
LevelDef Gardens01();
LevelDef Gardens02();
LevelDef Bonus01();
LevelDef Ending(const std::string& sTitle);

// The demo's maps in the order they are written: gardens_01, gardens_02, bonus_01, som_ending, eod_ending.
std::vector<LevelDef> DemoLevels();

// Parameter blocks, little-endian field by field.
std::vector<uint8_t> PlatformBlock(int32_t nStart, int32_t nEnd, int32_t nRewindWait, uint8_t bLoop, uint8_t bStartOnHit,
                                   uint8_t bRewind, uint8_t nBindMode, uint8_t bTopOnly, uint8_t bProcessOnCreate);
std::vector<uint8_t> BounceBlock(int32_t nStart, int32_t nEnd, int32_t nRewindWait, uint8_t bLoop, uint8_t bStartOnHit,
                                 uint8_t bRewind, float fPeak, float fVelocity);
std::vector<uint8_t> CheckpointBlock(int32_t nBeforeStart, int32_t nBeforeEnd, uint8_t bBeforeLoop, int32_t nAfterStart,
                                     int32_t nAfterEnd, uint8_t bAfterLoop);
std::vector<uint8_t> DoorBlock(int32_t nBeforeStart, int32_t nBeforeEnd, uint8_t bBeforeLoop, int32_t nAfterStart,
                               int32_t nAfterEnd, uint8_t bAfterLoop, uint8_t bRequiresKey, const std::string& sSpawn);
std::vector<uint8_t> ExitBlock(const std::string& sMap);
std::vector<uint8_t> TeleportBlock(const std::string& sSpawn, uint8_t bInvisible, uint8_t bPipeEnter);
std::vector<uint8_t> GiveBlock(uint8_t nItem);
std::vector<uint8_t> HurtBlock(float fValue, uint8_t nHurtType);
std::vector<uint8_t> FloatBlock(float fRiseSpeed, uint32_t nBubbles, float fExtension, uint8_t bSuckUp);
std::vector<uint8_t> BreakableBlock(uint16_t nChunks, float fChunkScale, uint8_t nChunkSprite, uint8_t bDust,
                                    uint16_t nDust, float fDustScale, uint16_t nHitPoints);
std::vector<uint8_t> SwitchBlock(uint8_t bStartOn, const std::string& sOffEvent, const std::string& sOnEvent);
std::vector<uint8_t> TriggerBlock(const std::string& sEvent);
std::vector<uint8_t> GuideBlock(const std::string& sText);
struct CutsceneMessage {
    int32_t nFrame;
    std::string sText;
};
std::vector<uint8_t> CutsceneBlock(int32_t nStartKey, int32_t nEndKey, const std::string& sCamera,
                                   const std::vector<CutsceneMessage>& aMessages);
std::vector<uint8_t> EmitterBlock(float fSize, uint32_t nCount, uint8_t nSprite, uint8_t nBlend, const std::string& sScript);
std::vector<uint8_t> ShooterBlock(float fSize, uint32_t nCount, uint8_t nSprite, uint8_t nBlend, int32_t nDamage,
                                  const std::string& sScript);
std::vector<uint8_t> EnemySpawnBlock(float fSpawnDistance, uint8_t bRespawn, uint64_t nRespawnDelay, uint8_t bDropsItem,
                                     uint32_t nFixedItem, uint32_t nItem, const std::string& sText);

// The default parameter text of an enemy kind (0-15) at level 1; empty for any other kind.
std::string EnemyDefaultText(int nKind);

// Writes every demo level into maps/<title>/ (export, textures, scene and map data).
bool WriteLevels(const Context& ctx);

}  // namespace datagen

#endif
