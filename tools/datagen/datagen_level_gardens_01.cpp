// The first level, the bonus level it leads to and the two ending maps.
#include "tools/datagen/datagen_levels.h"

namespace datagen {

// gardens_01: the teaching level, a walk to the right along one track (z = 0) that shows the moves in the
// order a first-time player needs them. The camera looks from +z: on that side nothing stands above the
// floor; the hedges and the gate's far post are on the -z side, the exit's gateway behind the route.
//
//   x  -8 .. 24  the start; the Guide explains the default keys; stars to walk and run to
//   x  24 .. 36  two steps up (jump), a star on the upper one, and down again
//   x  40        the first gate: a Cutscene shows the way ahead; then a Checkpoint (lives lost later start
//                again there) and the Mace
//   x  52 .. 54.5 the first pit (a fall costs a life and restarts at the Checkpoint)
//   x  54.5 .. 74 two crates to break with the Mace (each hides something), a Mushroom to stomp
//   x  74 .. 76.5 the second pit, for a running jump
//   x  76.5 .. 96  a thorn bush (Hurt) to jump over, a stone head that spits seeds at head height (duck
//                while one flies over), a Turtle and another Mushroom to stomp
//   x  96 .. 112 the exit gateway
LevelDef Gardens01() {
    LevelDef l;
    l.sTitle = "gardens_01";
    l.sMusic = "music_gardens.ogg";
    l.sSpawn = "start%ps";
    l.nLastFrame = 240;
    l.aObjects = {
        Marker("start%ps", 0, 0, 0.5f, 1.0f),
        Floor("floor01%pf", -8, 24, -6, 6),
        Step("step01%pf", 24, 30, 1.0f),
        Step("step02%pf", 30, 36, 2.0f),
        Floor("floor02%pf", 36, 52, -6, 6),
        Floor("floor03%pf", 54.5f, 74, -6, 6),
        Floor("floor04%pf", 76.5f, 96, -6, 6),
        Floor("floor05%pf", 96, 114, -6, 6),
        // The pits' bottom: a fall into either ends on it.
        Box("pit%hu", {50, -9, -6}, {79, -8, 6}, kStone),
        // Behind the route: hedges; the camera's side stays open.
        Box("hedge01", {-8, 0, -8}, {114, 2, -6}, kStone),
        // The Guide beside the start, touched on the way.
        Box("guide01%gd", {3.5f, 0, -1.5f}, {4.5f, 2, 0.2f}, kMarker),
        // The first gate, a wooden frame on the far side of the way, and the Cutscene across the way.
        Box("gate01_post1", {38.2f, 0, -2.8f}, {38.8f, 3.5f, -2.0f}, kWood),
        Box("gate01_post2", {41.2f, 0, -2.8f}, {41.8f, 3.5f, -2.0f}, kWood),
        Box("gate01_top", {37.9f, 3.5f, -2.9f}, {42.1f, 4.1f, -1.9f}, kWood),
        Box("scene01%cs", {39.6f, 0, -1.5f}, {40.4f, 3.0f, 1.5f}, kMarker),
        // The Checkpoint; the white flash just after it (an invisible Teleport to the Spawn Point beside
        // it) makes that spot the place where a lost life starts again.
        Marker("check01%ch", 46, 0, 0.5f, 2.0f),
        Box("check01%te", {46.6f, 0, -1.5f}, {47.2f, 2.5f, 1.5f}, kMarker),
        Marker("check%ps", 48, 0, 0.5f, 1.0f),
        Pickup("mace01%gv", 49, 0.2f, kItemMace),
        Box("crate01%br", {58, 0, -0.9f}, {59.8f, 2.2f, 0.9f}, kWood),
        Box("crate02%br", {62, 0, -0.9f}, {63.8f, 2.2f, 0.9f}, kWood),
        // What the crates hold: a red potion and a star, taken once the crate is broken.
        Pickup("potion01%gv", 58.9f, 0.2f, kItemRedPotion),
        Pickup("star_crate%gv", 62.9f, 0.2f, kItemStar),
        Box("thorn01%hu", {80.3f, 0, -1.2f}, {80.8f, 0.5f, 1.2f}, kStone),
        // The stone head beside the way: seeds fly from x = 88 to the left, at head height.
        Box("head01", {88, 0, -2.4f}, {89.6f, 2.4f, -1.0f}, kStone),
        Box("seeds01%sh", {84, 1.25f, -0.6f}, {92, 2.2f, 0.6f}, kStone),
    };
    for (LevelObject& o : ExitArch(108, "gardens_02")) l.aObjects.push_back(o);
    // Stars: walking, running, on the upper step, past the gate, between the crates, over the thorns and
    // along the last stretch.
    for (LevelObject& o : Stars({{8, 0}, {11, 0}, {14, 0}, {18, 0}, {21, 0}, {33, 2}, {44, 0}, {60.8f, 0}, {69, 0},
                                 {80.55f, 1.2f}, {83, 0}, {96, 0}, {104, 0}, {106, 0}}))
        l.aObjects.push_back(o);
    // The first enemies: the ground kinds a jump or the Mace deals with.
    struct Enemy {
        const char* szName;
        float x;
        int nKind;
    };
    for (const Enemy& e : {Enemy{"enemy01%es", 67, 2}, Enemy{"enemy02%es", 94, 7}, Enemy{"enemy03%es", 101, 2}}) {
        l.aObjects.push_back(Marker(e.szName, e.x, 0, 0.5f, 1.0f));
        l.aObjects.back().nSubType = static_cast<uint8_t>(e.nKind);
        l.aObjects.back().aParams = EnemySpawnBlock(12.0f, 0, 0, 0, 0, 0, EnemyDefaultText(e.nKind));
    }
    for (LevelObject& o : l.aObjects) {
        if (o.sName == "pit%hu") o.aParams = HurtBlock(1.0f, kHurtAutoKill);
        if (o.sName == "thorn01%hu") o.aParams = HurtBlock(10.0f, kHurtPoints);
        if (o.sName == "check01%te") o.aParams = TeleportBlock("check%ps", 1, 0);
        if (o.sName == "check01%ch") {
            o.aParams = CheckpointBlock(0, 20, 1, 21, 40, 1);
            o.aKeys = {{0, {0, 0, 0}}, {10, {0, 0.4f, 0}}, {20, {0, 0, 0}}, {30, {0, 0.8f, 0}}, {40, {0, 0, 0}}};
        }
        if (o.sName == "guide01%gd")
            // The talk box breaks its rows anywhere, so the pages carry their own line feeds between words.
            o.aParams = GuideBlock("Welcome to the gardens!\nWalk with the Left and\nRight arrow keys.|"
                                   "Hold D to run, press F to\njump: hold it longer to\njump higher.|"
                                   "Down ducks, A swings the\nMace once you have\nfound it.|"
                                   "Take the stars, and\nmind the pits!");
        if (o.sName == "scene01%cs")
            o.aParams = CutsceneBlock(0, 180, "cam01",
                                      {{40, "Beyond the gate: pits to jump, crates to break."},
                                       {150, "Stomp the little ones; the Mace deals with the rest."}});
        if (o.sName == "crate01%br" || o.sName == "crate02%br") o.aParams = BreakableBlock(6, 10.0f, 0, 1, 6, 10.0f, 1);
        if (o.sName == "seeds01%sh")
            o.aParams = ShooterBlock(100.0f, 1, 0, 4, 10,
                                     "min_r\t0.45\r\nmin_g\t0.25\r\nmin_b\t0.05\r\nmin_a\t1.0\r\n"
                                     "max_r\t0.55\r\nmax_g\t0.3\r\nmax_b\t0.1\r\nmax_a\t1.0\r\n"
                                     "release_wait_min\t1500\r\nrelease_wait_max\t1500\r\n"
                                     "velocity_min_x\t-0.08\r\nvelocity_max_x\t-0.08\r\n"
                                     "max_distance\t4.2\r\nrecycle\ttrue\r\n");
    }
    l.sCamera = "cam01";
    l.aCameraKeys = {{0, {42, 5, 12}}, {90, {72, 6, 14}}, {180, {102, 5, 12}}};
    l.vCameraTarget = {75, 0, 0};
    l.aTracks = {StraightTrack("path%track01", 0, 108, 0)};
    l.aLights = {{30, 30, 20}, {90, 30, 20}};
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
