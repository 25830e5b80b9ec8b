// The second level: the abilities after the first level's basics, every enemy kind, and the way out to the
// ending (through the bonus level with 25 stars or more).
#include <cstdio>
#include <string>
#include <vector>

#include "tools/datagen/datagen_levels.h"

namespace datagen {

namespace {

// The top of the bed of spikes at the bottom of the pit that only flying crosses: deep enough that a blow
// in flight leaves her more than three seconds of fall to take wing again.
constexpr float kPitBed = -24.0f;

// Item ids of the power-ups given on the way.
constexpr uint8_t kItemGoldenStar = 1;
constexpr uint8_t kItemBoots = 6;
constexpr uint8_t kItemLantern = 8;
constexpr uint8_t kItemWings = 9;

// The track of the open air runs along x at z = 0; the follow camera looks from +z, so everything on that
// side of the route stays low and the tall scenery stands behind it (z < 0).

// A solid block across the route from x0 to x1 whose top is at y (its foot under the ground).
LevelObject Block(const std::string& sName, float x0, float x1, float y, float z = 0.0f, int nMaterial = kStone) {
    return Box(sName, {x0, -1.0f, z - 4.0f}, {x1, y, z + 4.0f}, nMaterial);
}

// A small box of half width fHalf standing at (x, y, z), h high.
LevelObject At(const std::string& sName, float x, float y, float z, float fHalf, float h, int nMaterial = kMarker) {
    return Box(sName, {x - fHalf, y, z - fHalf}, {x + fHalf, y + h, z + fHalf}, nMaterial);
}

LevelObject Star(const std::string& sName, float x, float y, float z = 0.0f) {
    LevelObject o = At(sName, x, y + 0.3f, z, 0.35f, 0.9f);
    o.aParams = GiveBlock(kItemStar);
    return o;
}

LevelObject Give(const std::string& sName, float x, float y, uint8_t nItem, float z = 0.0f) {
    LevelObject o = At(sName, x, y + 0.2f, z, 0.45f, 1.0f, kWood);
    o.aParams = GiveBlock(nItem);
    return o;
}

// Enemy spawn behaviour: none, a respawn after a delay, or a fixed item left behind.
struct EnemyRule {
    uint64_t nRespawnMs = 0;
    int nDrop = -1;  // item id, or -1 for none
};

// An Enemy Spawn of the kind whose placement centre is at (x, y, z): the walkers, plants and the chest
// stand on the ground there, the flyers hover there.
LevelObject Enemy(const std::string& sName, int nKind, float x, float y, float z, EnemyRule rule = {},
                  const std::string& sText = "") {
    LevelObject o = Box(sName, {x - 0.3f, y - 0.05f, z - 0.3f}, {x + 0.3f, y + 0.05f, z + 0.3f}, kMarker);
    o.nSubType = static_cast<uint8_t>(nKind);
    o.aParams = EnemySpawnBlock(10.0f, rule.nRespawnMs ? 1 : 0, rule.nRespawnMs, rule.nDrop >= 0 ? 1 : 0,
                                rule.nDrop >= 0 ? 1 : 0, rule.nDrop >= 0 ? static_cast<uint32_t>(rule.nDrop) : 0,
                                sText.empty() ? EnemyDefaultText(nKind) : sText);
    return o;
}

// A key on every frame from 0 (at rest) to nFrames (moved by vTo): a platform takes its translation from
// the key of its current frame.
std::vector<LevelKey> Ramp(int nFrames, LevelVec vTo) {
    std::vector<LevelKey> aKeys;
    for (int f = 0; f <= nFrames; ++f) {
        const float t = static_cast<float>(f) / static_cast<float>(nFrames);
        aKeys.push_back({f, {vTo[0] * t, vTo[1] * t, vTo[2] * t}});
    }
    return aKeys;
}

void Add(LevelDef* l, std::initializer_list<LevelObject> objects) {
    l->aObjects.insert(l->aObjects.end(), objects.begin(), objects.end());
}

}  // namespace

// gardens_02, as a list of placements per stretch of the route. The open air (x from -8 to 320, z = 0):
// the meadow with the first enemies and the key, the locked gate, the switch and the lift up the cliff, the
// checkpoint, the knight, the Lantern and the Door into the dark cellar (sector 1, the track at z = 50: a
// climb, a float, a teleport back out). Then the bounce pad to a ledge with the Boots, the plant and the
// chest, a guide to the slatted shelf only a Boots jump from beneath reaches, with the Wings, a guide to
// flying and the second checkpoint, the pit that only flying crosses (with two flyers, between tall trunks),
// the far side (level with the meadow, below the shelf) with the lionhead, the swamp monster, the joker, a
// fire, a dripping shooter, a crate and the exit arch.
LevelDef Gardens02() {
    LevelDef l;
    l.sTitle = "gardens_02";
    l.sName = "Gardens by Night";
    l.sMusic = "music_twilight.ogg";
    l.aSectorMusic = {"music_gardens.ogg"};
    l.aSectorLantern = {1};
    l.sSpawn = "start%ps";
    l.nLastFrame = 160;

    // The meadow (y = 0): two stars, a mushroom and a turtle to stomp, a star above the path, the snake
    // and the porcupine for the Mace, the key and the locked gate.
    Add(&l, {
                At("start%ps", 0, 0, 0, 0.5f, 1.0f),
                Floor("floor_meadow%pf", -8, 64, -6, 6),
                // The backdrop wall stops at the ditch and the pit, so they do not look floored from the air.
                Box("wall01", {-8, 0, -9}, {133, 4, -7}, kStone),
                Box("wall03", {150.5f, 0, -9}, {178, 4, -7}, kStone),
                Box("wall02", {232, 0, -9}, {320, 4, -7}, kStone),
                At("guide01%gd", 2.5f, 0, 0, 0.4f, 2.0f),
                Star("star01%gv", 5, 0),
                Star("star02%gv", 9, 0),
                Enemy("mushroom%es", 2, 15, 0, 0, {8000, -1}),
                Star("star17%gv", 19, 0),
                Enemy("turtle%es", 7, 23, 0, 0),
                Star("star03%gv", 28, 1.2f),
                Enemy("snake%es", 5, 34, 0, 0, {0, kItemRedPotion}),
                Enemy("porcupine%es", 6, 42, 0, 0),
                Give("key01%gv", 47, 0, kItemKey),
                Star("star04%gv", 50, 0),
                At("scene01%cs", 51, 0, 0, 0.5f, 2.5f),
                Box("gate01%la", {53, 0, -3}, {55, 6, 3}, kWood),
            });
    // The lift and its switch: walking on she meets the cliff face at the lift's far end, where the switch
    // (a target) hangs at the height of her swing, out of the Mace's reach from anywhere but the lift. Struck,
    // it drops down its own height and the lift starts with her on it (a switch beside the lift let it leave
    // without a player who had stepped on and off it first). Struck again, it only rises back: both its
    // events start the lift, so no second blow can stop it halfway.
    Add(&l, {
                Box("switch01%sw", {68.1f, 0.9f, -0.5f}, {68.8f, 1.9f, 0.5f}, kTarget),
                Box("lift01%pf", {64, -0.35f, -2.5f}, {69, 0, 2.5f}, kSlats),
                Box("liftpit%pf", {64, -3, -2.5f}, {69, -2, 2.5f}, kStone),
                Block("cliff01%pf", 69, 112, 7),
            });
    // The cliff top (y = 7): the checkpoint, a star, the knight, the Lantern, the Door into the cellar and
    // the wall that leaves no other way.
    Add(&l, {
                At("check01%ch", 73, 7, 0, 0.5f, 2.0f),
                Star("star05%gv", 78, 7),
                Enemy("knight%es", 4, 86, 7, 0, {0, kItemStar}),
                Give("lantern01%gv", 94, 7, kItemLantern),
                At("door01%dr", 102, 7, -0.6f, 1.0f, 3.0f, kWood),
                Box("cliffwall01%pf", {108, 7, -4}, {110, 30, 4}, kStone),
            });
    // The dark cellar (sector 1; its track runs along x at z = 50): a trigger at the way in, the hand, a
    // star, the climb up the first wall, the vine climber and a star on top, the float up the second wall,
    // the jelly, a star and the teleport back out.
    Add(&l, {
                Sector("cellar%sector", -10, 90, 35, 65),
                Box("cellarground%pf", {-4, -1, 44}, {26, 0, 56}, kStone),
                At("cellar%ps", 2, 0, 50, 0.5f, 1.0f),
                Enemy("hand%es", 10, 12, 0, 50),
                Star("star06%gv", 17, 0, 50),
                // The ladder stands just behind her path, so that she stays in sight while she climbs it.
                Box("ladder01%cb", {22.6f, 0, 49.3f}, {24, 10, 49.85f}, kWood),
                Box("cellarstep1%pf", {24, -1, 44}, {48.5f, 8, 56}, kStone),
                Enemy("vineclimber%es", 8, 32, 9.8f, 50, {},
                      "level\t\t\t1\r\nmove_top_max\t\t0.3\r\nmove_bottom_max\t\t0.3\r\nmove_velocity\t\t0.01\r\n"
                      "move_downward\t\ttrue\r\nmove_wrap\t\tfalse\r\ny_offset\t\t0.0\r\n"),
                Star("star07%gv", 38, 8, 50),
                Star("star18%gv", 42, 8, 50),
                Box("float01%fl", {45.5f, 8, 48.5f}, {48.5f, 17, 51.5f}, kStone),
                Box("cellarstep2%pf", {48.5f, -1, 44}, {64, 14.5f, 56}, kStone),
                At("trigger01%tg", 51, 14.5f, 50, 0.5f, 2.0f),
                Enemy("jelly%es", 13, 56, 14.5f, 50),
                Star("star08%gv", 61, 14.5f, 50),
                Box("bridge01%pf", {59, 14, 47}, {63, 14.5f, 53}, kSlats),
                Box("cellargap%hu", {63.5f, -6, 44}, {68.5f, -4, 56}, kSpikes),
                Box("cellarstep3%pf", {68, -1, 44}, {80, 14.5f, 56}, kStone),
                At("back01%te", 74, 14.5f, 50, 1.0f, 2.5f, kPortal),
            });
    // Out again past the cliff (y = 0): the bounce pad up to a shelf with the Boots and the corpse. The shelf
    // is a slab high over a ditch: its top is out of every jump's reach but the pad's, and its underside
    // above the head of the highest running jump, so no plain jump touches it (a body that overlaps a
    // Platform is put on its top). A strip of ground past the pad catches a bounce without Right held; the
    // hollow's ground reaches two under the shelf's far end.
    Add(&l, {
                At("out%ps", 120, 0, 0, 0.5f, 1.0f),
                Floor("floor_field%pf", 112, 127, -6, 6),
                Star("star09%gv", 124, 0),
                Box("pad01%bo", {127, -0.3f, -2}, {130, 0, 2}, kWood),
                Floor("floor_field2%pf", 130, 133, -6, 6),
                Box("ledge01%pf", {133, 6.5f, -4}, {153, 7.5f, 4}, kStone),
                Box("ledge01_pillar1", {134, -12, -4}, {135.2f, 6.5f, -3}, kStone),
                Box("ledge01_pillar2", {151, -12, -4}, {152.2f, 6.5f, -3}, kStone),
                Box("ditch%hu", {131, -14, -4}, {152, -12, 4}, kSpikes),
                // The ditch's far wall, under the hollow's ground down to the ditch's bed.
                Box("ditchwall%pf", {152, -12, -4}, {158, -1, 4}, kStone),
                Give("boots01%gv", 137, 7.5f, kItemBoots),
                Enemy("corpse%es", 11, 143, 7.5f, 0),
                Star("star10%gv", 148, 7.5f),
            });
    // Down in the hollow (y = 0): the maneater, the chest with a golden star, a star; then the shelf only
    // the Boots jump reaches, over the pit, with the Wings and the checkpoint (a Door through a hedge) before the
    // pit. The shelf is solid from above only: a Boots jump started below it anywhere but under the hedge's
    // foot, which hangs below the slab, rises through it and lands on its top (once her head is above the top,
    // however high her feet got), which lies above the feet of the highest running jump.
    Add(&l, {
                Floor("floor_hollow%pf", 150.5f, 178, -6, 6),
                // The pit's near wall, under the hollow's end down to the bed: nothing to fly in under.
                Box("pitwall_near%pf", {170, kPitBed, -4}, {178, -1, 4}, kStone),
                // Walking or running off the shelf lands her about 157: the plant stands a little beyond, so
                // she meets it face on rather than landing on it. It grows on a raised bed whose top (its
                // base) is above her head: a Maneater bites only at a head no higher than its base, so it
                // bites at her as she comes up below it. She climbs the bed before the plant with a jump,
                // strikes it there, and steps down the far side short of the chest's pedestal.
                Box("planter%pf", {159.6f, -1, -1.2f}, {163.0f, 2.0f, 1.2f}, kWood),
                Enemy("maneater%es", 0, 162.0f, 1.95f, 0),
                Box("pedestal%pf", {166.4f, -1, -0.7f}, {167.6f, 1.2f, 0.7f}, kStone),
                Enemy("chest%es", 3, 167, 1.15f, 0, {0, kItemGoldenStar}),
                Star("star11%gv", 170, 0),
                // Just before the slatted shelf, a guide tells how it is climbed.
                At("guide02%gd", 172.5f, 0, 0, 0.4f, 2.0f),
                Box("ledge02%pf", {176, 4.5f, -4}, {200, 5.5f, 4}, kSlats),
                Box("ledge02_pillar1", {177, kPitBed, -4}, {178.2f, 4.5f, -3}, kStone),
                Box("ledge02_pillar2", {198, kPitBed, -4}, {199.2f, 4.5f, -3}, kStone),
                Give("wings01%gv", 181, 5.5f, kItemWings),
                // Right beyond the Wings, a guide tells how flying goes and where to.
                At("guide03%gd", 181.9f, 5.5f, 0, 0.4f, 2.0f),
                // A Door in a hedge across the shelf, as in the first garden: going in with Up puts her at the
                // Spawn Point beyond it, where a life lost over the pit starts again (not back at the way out
                // of the cellar). The Spawn Point comes before the Door, which finds its target among those
                // placed before it.
                At("check2%ps", 185.3f, 5.5f, 0, 0.5f, 1.0f),
                Box("check02%dr", {182.4f, 5.5f, -1.6f}, {183.4f, 8.5f, 0.4f}, kWood),
                // The hedge's foot goes down through the slab and hangs a unit below it: a Boots jump
                // under the hedge meets that foot in plain sight and falls back, where a hedge standing
                // on the top stopped her head unseen inside the slab (and the fall stood her in it).
                Box("gatehedge02%pf", {183.5f, 3.5f, -4}, {184.1f, 11.5f, 4}, kStone),
                At("check02%ch", 186, 5.5f, 0, 0.5f, 2.0f),
                Star("star12%gv", 193, 5.5f),
                Star("star20%gv", 197, 5.5f),
            });
    // The pit (x 178 to 232, under the second shelf and on), crossed only by flying: a bumble bee in the way
    // of a flight level with the shelf, a flying eye, two stars in the air, and a fall that costs a life on
    // the bed of spikes far below. Tall trunks stand in the pit behind the route, from its bottom to well
    // above the flight, one every five units: the camera keeps her centred, and without them the crossing
    // showed nothing but sky for seconds. They are plainly no floor to land on, and they pass by as she
    // flies.
    Add(&l, {
                Box("pittrunk1", {201.6f, kPitBed, -5.2f}, {202.8f, 14, -4.0f}, kWood),
                Box("pittrunk2", {206.6f, kPitBed, -5.2f}, {207.8f, 14, -4.0f}, kWood),
                Box("pittrunk3", {211.6f, kPitBed, -5.2f}, {212.8f, 14, -4.0f}, kWood),
                Box("pittrunk4", {216.6f, kPitBed, -5.2f}, {217.8f, 14, -4.0f}, kWood),
                Box("pittrunk5", {221.6f, kPitBed, -5.2f}, {222.8f, 14, -4.0f}, kWood),
                Box("pittrunk6", {226.6f, kPitBed, -5.2f}, {227.8f, 14, -4.0f}, kWood),
                Enemy("bumblebee%es", 9, 208, 7.5f, 0, {6000, -1}),
                Star("star13%gv", 213, 6.8f),
                Enemy("flyingeye%es", 1, 220, 8.0f, 0),
                Star("star14%gv", 226, 6.8f),
                Box("pitbottom%hu", {176, kPitBed - 2.0f, -4}, {234, kPitBed, 4}, kSpikes),
            });
    // The far side (y = 0, below the shelf, so that a flight level with the shelf, or a little below it
    // after a blow, passes over its edge): its wall goes down to the pit's bed, with nothing to fly in under.
    // On it the lionhead, a star, the swamp monster, the joker, a fire to jump, a shooter dripping on the
    // path, a crate in the way, the last star and the exit arch.
    Add(&l, {
                Floor("floor_farside%pf", 232, 262, -6, 6),
                // The wall stands a little back from the grass's face: flush with it, its top (the grass's
                // underside) was a ledge a unit below the grass for a body pressed against the face in
                // flight, where Fly dropped her and she stood stuck below the grass.
                Box("pitwall_far%pf", {232.1f, kPitBed, -4}, {240, -1, 4}, kStone),
                // Half a unit up and bobbing half a unit: its head never sinks into the ground, where it
                // would hurt her feet below the Mace's reach.
                Enemy("lionhead%es", 15, 245, 0, 0, {},
                      "level\t\t\t1\r\ny_offset\t\t0.5\r\n move_left_max\t\t3.0\r\nmove_right_max\t\t3.0\r\n"
                      "move_velocity\t\t0.02\r\nmove_forward\t\ttrue\r\nmove_wrap\t\tfalse\r\ny_highlow_frames\t\t30\r\n"
                      "y_highlow_val\t\t0.5\r\ny_highlow_val_inc\t\t0.01\r\nshoot_distance\t\t8.0"),
                Star("star15%gv", 254, 0),
                Floor("floor_lastfield%pf", 262, 320, -6, 6),
                Enemy("swampmonster%es", 12, 270, 0, 0),
                Star("star19%gv", 276, 0),
                Enemy("joker%es", 14, 282, 0, 0),
                Box("fire01%hu", {290, 0, -1}, {292, 0.3f, 1}, kEmbers),
                At("fire01%pt", 291, 0, 0, 0.5f, 0.4f, kStone),
                At("shooter01%sh", 294.5f, 1.5f, 0, 0.3f, 0.8f, kStone),
                Box("crate01%br", {297, 0, -1}, {298.5f, 3, 1}, kWood),
                Star("star16%gv", 303, 0),
            });
    // The way out, as in the first garden: a stone gateway behind the route with its dark opening facing the
    // camera. (A wall behind a cap with a low slab in front of the route read, side-on, as a pillar, and the
    // fire's glowing slab looked more like a goal.)
    for (LevelObject& o : ExitArch(312, "som_ending")) l.aObjects.push_back(o);

    for (LevelObject& o : l.aObjects) {
        if (o.sName.ends_with("%ch")) MakeCheckpoint(&o);
        if (o.sName == "door01%dr") {
            o.aParams = DoorBlock(0, 0, 0, 1, 20, 0, 0, "cellar%ps");
            o.aKeys = {{0, {0, 0, 0}}, {20, {0, 2.8f, 0}}};
        }
        if (o.sName == "switch01%sw") {
            o.aParams = SwitchBlock(0, "lift_up", "lift_up");
            o.aKeys = {{0, {0, 0, 0}}, {1, {0, -1.0f, 0}}};
        }
        if (o.sName == "lift01%pf") {
            // Once started (with her on it), it rises 7 in 140 turns, holds three seconds at the top (a
            // second was too short for a first-time rider to step off) and comes back down to wait for a
            // rider again.
            o.aParams = PlatformBlock(0, 140, 180, 0, 1, 1, 0, 1, 0);
            o.aKeys = Ramp(140, {0, 7.0f, 0});
        }
        if (o.sName == "guide01%gd")
            // The talk box breaks its rows anywhere, so the pages carry their own line feeds between words.
            // The cellar's wooden post is a Climb: touched with Up held, she climbs it.
            o.aParams = GuideBlock("Night falls on the\ngardens. Hold Up at a\nwooden post to climb it.\n(A: next page)|"
                                   "Swing the Mace with A,\njump with F, run with D,\nand Up at a door goes in.\n"
                                   "(A: next page)|"
                                   "With the Boots, let go of\nF and press it again as\nyou fall: a second jump.\n(A: next page)|"
                                   "With the Wings, G takes\nyou flying: Up and Down\nraise and lower you.\n(A: off you go)");
        if (o.sName == "guide03%gd")
            o.aParams = GuideBlock("The Wings! Press G to\nfly, hold Right to cross\nthe pit to the far side.\n(A: next page)|"
                                   "Up and Down raise and\nlower you in the air. The\nfar side lies lower.\n(A: next page)|"
                                   "Over its grass, press G\nagain and you drop down\nonto it.\n(A: next page)|"
                                   "A blow drops you: press\nG at once and hold Up,\nor the spikes below win.\n(A: off you go)");
        if (o.sName == "guide02%gd")
            // One jump rises through a slatted slab only to its top's height: this one is higher, and
            // only the Boots' second jump, pressed as the first one turns to fall, takes her above it.
            o.aParams = GuideBlock("Jump up through slatted\nslabs from below. This\none is high, though.\n(A: next page)|"
                                   "Under it, jump, and at\nthe top of that jump,\njump again: up you go.\n"
                                   "(A: off you go)");
        if (o.sName == "scene01%cs")
            o.aParams = CutsceneBlock(0, 100, "cam01",
                                      // The gate opens only once she is pushed into it, which takes a
                                      // moment of pushing: a short push did nothing that showed.
                                      {{20, "Your key opens the gate:\nwalk into it and keep\npushing.\n(A, F or D: go on)"},
                                       {80, "On the lift, strike the\ntarget at the cliff with\nthe Mace: up you go.\n(A, F or D: go on)"}});
        if (o.sName == "trigger01%tg") o.aParams = TriggerBlock("bridge_out");
        if (o.sName == "ledge02%pf") o.aParams = PlatformBlock(0, 0, 0, 0, 0, 0, 0, 1, 0);
        if (o.sName == "check02%dr") {
            o.aParams = DoorBlock(0, 0, 0, 1, 20, 0, 0, "check2%ps");
            o.aKeys = {{0, {0, 0, 0}}, {20, {0, 2.8f, 0}}};
        }
        if (o.sName == "bridge01%pf") {
            // Slides out over the gap once the trigger starts it, and stays.
            o.aParams = PlatformBlock(0, 100, 0, 0, 0, 0, 0, 1, 0);
            o.aKeys = Ramp(100, {5.0f, 0, 0});
        }
        if (o.sName == "cellargap%hu") o.aParams = HurtBlock(0.0f, 2);
        if (o.sName == "float01%fl") o.aParams = FloatBlock(0.06f, 24, 2.0f, 1);
        if (o.sName == "back01%te") o.aParams = TeleportBlock("out%ps", 0, 0);
        if (o.sName == "pad01%bo") {
            // Thrown to 10 at the shelf (top 7.5), she comes down two and a half past its near edge with
            // Right held, and still on it after a quarter second's surprise without Right (to 8.5, a throw
            // walked onto only just reached the edge).
            o.aParams = BounceBlock(0, 10, 0, 0, 1, 1, 10.0f, 0.15f);
            o.aKeys = {{0, {0, 0, 0}}, {5, {0, 0.3f, 0}}, {10, {0, 0, 0}}};
        }
        if (o.sName == "shooter01%sh") o.aParams = ShooterBlock(60.0f, 2, 3, 4, 2, "");
        if (o.sName == "pitbottom%hu" || o.sName == "ditch%hu") o.aParams = HurtBlock(0.0f, 2);
        if (o.sName == "fire01%hu") o.aParams = HurtBlock(5.0f, 0);
        if (o.sName == "fire01%pt") {
            o.nSubType = 1;  // "Rise"
            // An emitter takes no default script: without one its particles go nowhere and are never seen.
            o.aParams = EmitterBlock(12.0f, 48, 3, 4,
                                     "min_r\t0.9\r\nmin_g\t0.3\r\nmin_b\t0.0\r\nmin_a\t1.0\r\n"
                                     "max_r\t1.0\r\nmax_g\t0.6\r\nmax_b\t0.1\r\nmax_a\t1.0\r\n"
                                     "offset_min_xz\t-0.8\r\noffset_max_xz\t0.8\r\n"
                                     "velocity_min_y\t0.03\r\nvelocity_max_y\t0.08\r\n"
                                     "release_wait_min\t0\r\nrelease_wait_max\t1000\r\n"
                                     "max_distance\t1.5\r\nrecycle\ttrue\r\n");
        }
        if (o.sName == "crate01%br") o.aParams = BreakableBlock(6, 10.0f, 0, 1, 6, 10.0f, 1);
    }
    AddCheckpointAndDoorLooks(&l);
    l.bAtmosphere = true;
    // The cutscene's camera: from the gate along the switch and the lift up to the cliff top.
    l.sCamera = "cam01";
    l.aCameraKeys = {{0, {46, 3, 12}}, {50, {60, 5, 14}}, {100, {72, 10, 14}}};
    l.vCameraTarget = {64, 3, 0};
    l.sTriggers =
        "binds:\r\n"
        "events:\r\n"
        "event lift_up\r\n{\r\nstartplat lift01%pf\r\n}\r\n"
        "event bridge_out\r\n{\r\nstartplat bridge01%pf\r\n}\r\n";
    l.aTracks = {StraightTrack("path%track01", -4, 318, 0), StraightTrack("cellar%track02", 0, 78, 50)};
    // The first light of the open air casts its shadows: straight over the route from the camera's side, so
    // that every shadow falls back behind its caster (a sun from the right laid the cliff's shadow 16 to the
    // left of it, ending at the gate's left face, where it stayed once the gate had gone).
    l.aLights = {{0, 30, 20}, {40, 20, 56}, {160, 30, 20}, {260, 30, 20}};
    return l;
}

}  // namespace datagen
