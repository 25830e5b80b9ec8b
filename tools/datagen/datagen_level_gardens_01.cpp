// The first level, the bonus level it leads to and the two ending maps.
#include <initializer_list>
#include <vector>

#include "tools/datagen/datagen_levels.h"

namespace datagen {

namespace {

void Add(LevelDef* l, std::initializer_list<LevelObject> objects) {
    l->aObjects.insert(l->aObjects.end(), objects.begin(), objects.end());
}

}  // namespace

// gardens_01: the teaching level, a walk to the right along one track (z = 0) that shows the moves in the
// order a first-time player needs them, each hazard shown before it is met and none of them harsh. The
// camera looks from +z: on that side nothing stands above the floor; the hedges and the gate's far post
// are on the -z side, the exit's gateway behind the route.
//
//   x  -8 .. 24  the start; the Guide explains the default keys; stars to walk and run to
//   x  24 .. 36  two steps up (jump), a star on the upper one, and down again
//   x  40        the first gate: a Cutscene flies over the way ahead and names each hazard; then a Guide
//                that says how a door is entered, a Door through a hedge (Up alone; lives lost later start
//                again beyond it), a Checkpoint and the Mace
//   x  52 .. 53.5 the first pit, 1.5 wide: a walking jump with Jump held clears it (a fall costs a life)
//   x  54 .. 72  two crates to break with the Mace (each hides something), a Mushroom to stomp
//   x  72 .. 74  the second pit, two wide, for a running jump; its landing stays clear of the thorns
//   x  74 .. 98  a low thorn bush (Hurt, a little health) to jump over; a second Guide, out of the seeds'
//                reach with the stone head in view, tells how to duck; the stone head spitting seeds at
//                head height; a Turtle
//   x  98 .. 122 a Mushroom and the exit gateway
LevelDef Gardens01() {
    LevelDef l;
    l.sTitle = "gardens_01";
    l.sName = "Gardens by Day";
    l.sMusic = "music_gardens.ogg";
    l.sSpawn = "start%ps";
    l.nLastFrame = 240;
    // The start, the steps and the first gate.
    l.aObjects = {
        Marker("start%ps", 0, 0, 0.5f, 1.0f),
        Floor("floor01%pf", -8, 24, -6, 6),
        Step("step01%pf", 24, 30, 1.0f),
        Step("step02%pf", 30, 36, 2.0f),
        Floor("floor02%pf", 36, 52, -6, 6),
        // Behind the route: hedges; the camera's side stays open.
        Box("hedge01", {-8, 0, -8}, {122, 2, -6}, kStone),
        // The Guide beside the start, touched on the way.
        Box("guide01%gd", {3.5f, 0, -1.5f}, {4.5f, 2, 0.2f}, kMarker),
        // The first gate, a wooden frame on the far side of the way, and the Cutscene across the way.
        Box("gate01_post1", {38.2f, 0, -2.8f}, {38.8f, 3.5f, -2.0f}, kWood),
        Box("gate01_post2", {41.2f, 0, -2.8f}, {41.8f, 3.5f, -2.0f}, kWood),
        Box("gate01_top", {37.9f, 3.5f, -2.9f}, {42.1f, 4.1f, -1.9f}, kWood),
        Box("scene01%cs", {39.6f, 0, -1.5f}, {40.4f, 3.0f, 1.5f}, kMarker),
        // A Door in a hedge across the way: going in with Up puts her at the Spawn Point beyond the hedge,
        // which makes that spot the place where a lost life starts again, five short of the first pit (room
        // for a running start); the Checkpoint beside it shows that it counts. A door's fade is short and
        // dark, so the checkpoint does not dazzle. The Spawn Point comes before the Door, which finds its
        // target among those placed before it.
        Marker("check%ps", 46.8f, 0, 0.5f, 1.0f),
        // A Guide on the way just before the Door says where to stand and that Up alone goes in: walked into
        // with Right held, Up does nothing until the arrow is let go, and the start's Guide is far behind.
        Box("guide03%gd", {41.9f, 0, -1.5f}, {42.5f, 2, 0.2f}, kMarker),
        Box("check01%dr", {44.0f, 0, -1.6f}, {45.0f, 3.0f, 0.4f}, kWood),
        Box("gatehedge01%pf", {45.1f, 0, -6}, {45.7f, 6.0f, 6}, kStone),
        Marker("check01%ch", 48.0f, 0, 0.5f, 2.0f),
        Pickup("mace01%gv", 49.3f, 0.2f, kItemMace),
    };
    // The pits and the crates; the bed of spikes at the pits' bottom ends a fall into either.
    Add(&l, {
                Floor("floor03%pf", 53.5f, 72, -6, 6),
                Box("pit%hu", {50, -9, -6}, {79, -8, 6}, kSpikes),
                Box("crate01%br", {58, 0, -0.9f}, {59.8f, 2.2f, 0.9f}, kWood),
                Box("crate02%br", {62, 0, -0.9f}, {63.8f, 2.2f, 0.9f}, kWood),
                // What the crates hold: a red potion and a star, taken once the crate is broken.
                Pickup("potion01%gv", 58.9f, 0.2f, kItemRedPotion),
                Pickup("star_crate%gv", 62.9f, 0.2f, kItemStar),
            });
    // The thorns, the second Guide and the stone head. The bush (plain scenery) is low, and the box that
    // hurts sits inside it, 0.3 short of its leaves on either side and lower than its spikes: a jump from
    // right beside the bush clears it, and what looks cleared is cleared. The seeds fly from the head's face
    // at x = 90 to the left at head height and fall at x = 85.8, short of the Guide.
    Add(&l, {
                Floor("floor04%pf", 74, 98, -6, 6),
                Box("thorn01_bush", {79.0f, 0, -0.9f}, {80.0f, 0.5f, 0.9f}, kThorn),
                Box("thorn01_spike1", {79.2f, 0.5f, -0.5f}, {79.3f, 0.7f, -0.4f}, kThorn),
                Box("thorn01_spike2", {79.6f, 0.5f, 0.1f}, {79.7f, 0.75f, 0.2f}, kThorn),
                Box("thorn01_spike3", {79.4f, 0.5f, 0.6f}, {79.5f, 0.65f, 0.7f}, kThorn),
                Box("thorn01%hu", {79.3f, 0, -0.5f}, {79.7f, 0.3f, 0.5f}, kThorn),
                Box("guide02%gd", {82.5f, 0, -1.5f}, {83.5f, 2, 0.2f}, kMarker),
                Box("head01", {90, 0, -2.4f}, {91.6f, 2.4f, -1.0f}, kStone),
                // Its face, towards the camera: two dark eyes and the open mouth at its left edge, where the
                // seeds come out.
                Box("head01_eye1", {90.25f, 1.75f, -1.0f}, {90.6f, 2.1f, -0.9f}, kDoorway),
                Box("head01_eye2", {90.95f, 1.75f, -1.0f}, {91.3f, 2.1f, -0.9f}, kDoorway),
                Box("head01_mouth", {90.0f, 1.2f, -1.0f}, {90.9f, 1.5f, -0.9f}, kDoorway),
                Box("seeds01%sh", {86, 1.25f, -0.6f}, {94, 2.2f, 0.6f}, kStone),
                Floor("floor05%pf", 98, 122, -6, 6),
            });
    for (LevelObject& o : ExitArch(116, "gardens_02")) l.aObjects.push_back(o);
    // Stars: walking, running, on the upper step, past the gate, between the crates, over the thorns and
    // along the last stretch.
    for (LevelObject& o : Stars({{8, 0}, {11, 0}, {14, 0}, {18, 0}, {21, 0}, {33, 2}, {43, 0}, {60.8f, 0}, {69, 0},
                                 {79.55f, 1.2f}, {81, 0}, {93, 0}, {102, 0}, {111, 0}, {113, 0}}))
        l.aObjects.push_back(o);
    // The first enemies: the ground kinds a jump or the Mace deals with.
    struct Enemy {
        const char* szName;
        float x;
        int nKind;
    };
    for (const Enemy& e : {Enemy{"enemy01%es", 67, 2}, Enemy{"enemy02%es", 97, 7}, Enemy{"enemy03%es", 106, 2}}) {
        l.aObjects.push_back(Marker(e.szName, e.x, 0, 0.5f, 1.0f));
        l.aObjects.back().nSubType = static_cast<uint8_t>(e.nKind);
        l.aObjects.back().aParams = EnemySpawnBlock(12.0f, 0, 0, 0, 0, 0, EnemyDefaultText(e.nKind));
    }
    for (LevelObject& o : l.aObjects) {
        if (o.sName == "pit%hu") o.aParams = HurtBlock(1.0f, kHurtAutoKill);
        // A touch of the thorns costs 5 of the 50 health.
        if (o.sName == "thorn01%hu") o.aParams = HurtBlock(5.0f, kHurtPoints);
        if (o.sName == "check01%dr") {
            o.aParams = DoorBlock(0, 0, 0, 1, 20, 0, 0, "check%ps");
            o.aKeys = {{0, {0, 0, 0}}, {20, {0, 2.8f, 0}}};
        }
        if (o.sName == "check01%ch") MakeCheckpoint(&o);
        // The talk box breaks its rows anywhere, so the pages carry their own line feeds between words; any
        // key turns a page, and each says so.
        if (o.sName == "guide01%gd")
            o.aParams = GuideBlock("Welcome to the gardens!\nWalk with the Left and\nRight arrow keys.\n(A: next page)|"
                                   "Hold D to run, press F to\njump: hold it longer to\njump higher.\n(A: next page)|"
                                   "Down ducks, A swings the\nMace once you have\nfound it.\n(A: next page)|"
                                   "Mind the pits! At a door,\nlet go of the arrows and\npress Up alone to go in.\n(A: off you go)");
        if (o.sName == "guide03%gd")
            o.aParams = GuideBlock("This door in the wall\nleads on. Walk into it\nand it slides up.\n(A: next page)|"
                                   "Then let go of the arrow\nkeys and press Up alone\nto go through.\n(A: off you go)");
        if (o.sName == "guide02%gd")
            o.aParams = GuideBlock("The stone head ahead\nspits seeds at head\nheight.\n(A: next page)|"
                                   "Hold Down to duck while\na seed flies over, then\nrun past the head.\n(A: off you go)");
        if (o.sName == "scene01%cs")
            o.aParams = CutsceneBlock(0, 180, "cam01",
                                      {{40, "Beyond the gate: pits to\njump and crates to break\nwith the Mace.\n"
                                            "(A, F or D: go on)"},
                                       {150, "Then low thorns to jump\nand a stone head: duck\nits seeds with Down.\n"
                                             "(A, F or D: go on)"}});
        if (o.sName == "crate01%br" || o.sName == "crate02%br") o.aParams = BreakableBlock(6, 10.0f, 0, 1, 6, 10.0f, 1);
        // A seed every 2.5 s, each taking 2 of the 50 health, drawn large enough to see coming (at 100 it
        // was a speck).
        if (o.sName == "seeds01%sh")
            o.aParams = ShooterBlock(240.0f, 1, 0, 4, 2,
                                     "min_r\t0.45\r\nmin_g\t0.25\r\nmin_b\t0.05\r\nmin_a\t1.0\r\n"
                                     "max_r\t0.55\r\nmax_g\t0.3\r\nmax_b\t0.1\r\nmax_a\t1.0\r\n"
                                     "release_wait_min\t2500\r\nrelease_wait_max\t2500\r\n"
                                     "velocity_min_x\t-0.08\r\nvelocity_max_x\t-0.08\r\n"
                                     "max_distance\t4.2\r\nrecycle\ttrue\r\n");
    }
    AddCheckpointAndDoorLooks(&l);
    l.sCamera = "cam01";
    // The cutscene's camera: along the way, looking ahead at the pits and crates, then down at the thorns,
    // the second Guide and the stone head when its second caption shows.
    l.aCameraKeys = {{0, {44, 5, 12}}, {90, {68, 6, 14}}, {180, {92, 5, 13}}};
    l.vCameraTarget = {85, 0, 0};
    l.aTracks = {StraightTrack("path%track01", 0, 116, 0)};
    // The first light casts the shadows: from the camera's side straight over the route, so that they fall
    // back behind their casters, never sideways under the Door or a crate.
    l.aLights = {{0, 30, 20}, {90, 30, 20}};
    return l;
}

// bonus_01: entered with 25 stars or more; a short star garden (stars to walk, jump and climb for), out
// through an arch whose exit continues to the remembered map.
//
//   x  -8 .. 14  the start and stars on the ground
//   x  14 .. 24  stars in the air, one jump each
//   x  24 .. 34  a ledge with two stars, and down again
//   x  34 .. 62  a last row of stars and the exit arch
LevelDef Bonus01() {
    LevelDef l;
    l.sTitle = "bonus_01";
    l.sName = "The Star Garden";
    l.sMusic = "music_gardens.ogg";
    l.sSpawn = "start%ps";
    l.aObjects = {Marker("start%ps", 0, 0, 0.5f, 1.0f), Floor("floor01%pf", -8, 26, -6, 6), Step("ledge01%pf", 26, 34, 1.5f),
                  Floor("floor02%pf", 34, 62, -6, 6), Box("hedge01", {-8, 0, -8}, {62, 2, -6}, kStone)};
    for (LevelObject& o : Stars({{6, 0}, {9, 0}, {12, 0}, {16, 1.4f}, {19, 1.4f}, {22, 1.4f}, {28, 1.5f}, {31, 1.5f},
                                 {38, 0}, {41, 0}, {44, 0}, {47, 0}}))
        l.aObjects.push_back(o);
    for (LevelObject& o : ExitArch(56, "next_map")) l.aObjects.push_back(o);
    l.aTracks = {StraightTrack("path%track01", 0, 56, 0)};
    l.aLights = {{30, 30, 10}};
    return l;
}

// The two ending maps: a spawn, a track, a floor and a light.
LevelDef Ending(const std::string& sTitle) {
    LevelDef l;
    l.sTitle = sTitle;
    l.sMusic = "music_ending.ogg";
    l.sSpawn = "start%ps";
    l.aObjects = {Marker("start%ps", 0, 0, 0.5f, 1.0f), Floor("floor01%pf", -10, 30, -8, 8)};
    l.aTracks = {StraightTrack("path%track01", 0, 20, 0)};
    l.aLights = {{10, 25, 10}};
    return l;
}

}  // namespace datagen
