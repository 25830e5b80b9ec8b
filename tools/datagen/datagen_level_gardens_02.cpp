// The second level.
#include <cstdio>

#include "tools/datagen/datagen_levels.h"

namespace datagen {

// gardens_02: the route outside every sector from the spawn to the exit (floors, stars, a checkpoint), with
// the other entities beside it; the first sector (through the Door, out by the Teleport) and the second.
LevelDef Gardens02() {
    LevelDef l;
    l.sTitle = "gardens_02";
    l.sMusic = "music_twilight.ogg";
    l.aSectorMusic = {"music_gardens.ogg", ""};
    l.sSpawn = "start%ps";
    l.nLastFrame = 120;
    l.aObjects = {
        Marker("start%ps", 0, 0, 0.5f, 1.0f),
        Floor("floor01%pf", -8, 40, -6, 14),
        Floor("floor02%pf", 40, 80, -6, 14),
        Floor("floor03%pf", 80, 128, -6, 14),
        Box("wall01", {-8, 0, 14}, {128, 3, 16}, kStone),
        Marker("star01%gv", 12, 0, 0.4f, 1.5f),
        Marker("star02%gv", 62, 0, 0.4f, 1.5f),
        Marker("check01%ch", 70, 0, 0.5f, 2.0f),
        Marker("exit%pe", 122, 0, 1.0f, 3.0f),
        // On the route, passed through: the door to the first sector (entered with Up held), where the
        // teleport sends back to, and the key. Beside it (z = 6 and more): the locked gate, the bounce pad
        // and the climb.
        Marker("door01%dr", 20, 0, 1.0f, 3.0f, kWood),
        Marker("back%ps", 30, 0, 0.5f, 1.0f),
        Marker("key01%gv", 40, 0, 0.4f, 1.5f),
        Box("gate01%la", {48, 0, 6}, {50, 3, 12}, kWood),
        Box("pad01%bo", {88, 0, 7}, {92, 0.5f, 11}, kWood),
        Box("ladder01%cb", {100, 0, 11}, {102, 6, 13}, kWood),
        // The first sector.
        Sector("room1%sector", 0, 60, 30, 70),
        Floor("room1floor%pf", 2, 58, 40, 60),
        Marker("side%ps", 6, 50, 0.5f, 1.0f),
        Box("lift01%pf", {26, 0, 54}, {34, 0.5f, 58}, kWood),
        Marker("back01%te", 52, 50, 1.0f, 2.5f),
        Marker("float01%fl", 14, 56, 1.0f, 3.0f, kStone),
        Box("hurt01%hu", {18, 0, 42}, {22, 0.3f, 46}, kStone),
        Marker("scene01%cs", 12, 44, 1.0f, 2.0f),
        Marker("guide01%gd", 24, 44, 0.5f, 2.0f),
        Marker("trigger01%tg", 30, 44, 1.0f, 2.0f),
        Marker("emitter01%pt", 38, 56, 0.5f, 1.0f),
        Marker("switch01%sw", 40, 44, 0.5f, 1.5f, kWood),
        Marker("crate01%br", 44, 44, 1.0f, 2.0f, kWood),
        Marker("shooter01%sh", 46, 56, 0.5f, 1.0f, kStone),
        // The second sector, with one Enemy Spawn of every kind.
        Sector("room2%sector", 70, 130, 30, 70),
        Floor("room2floor%pf", 72, 128, 40, 60),
    };
    for (int nKind = 0; nKind < 16; ++nKind) {
        char szName[32];
        std::snprintf(szName, sizeof(szName), "enemy%02d%%es", nKind);
        l.aObjects.push_back(Marker(szName, 75.0f + 3.0f * static_cast<float>(nKind), 56, 0.5f, 1.0f));
        l.aObjects.back().nSubType = static_cast<uint8_t>(nKind);
        l.aObjects.back().aParams = EnemySpawnBlock(10.0f, 0, 0, 0, 0, 0, EnemyDefaultText(nKind));
    }
    for (LevelObject& o : l.aObjects) {
        if (o.sName.starts_with("star")) o.aParams = GiveBlock(kItemStar);
        if (o.sName == "key01%gv") o.aParams = GiveBlock(kItemKey);
        if (o.sName == "exit%pe") o.aParams = ExitBlock("game_exit");
        if (o.sName == "check01%ch") {
            o.aParams = CheckpointBlock(0, 20, 1, 21, 40, 1);
            o.aKeys = {{0, {0, 0, 0}}, {10, {0, 0.5f, 0}}, {20, {0, 0, 0}}, {30, {0, 1.0f, 0}}, {40, {0, 0, 0}}};
        }
        if (o.sName == "door01%dr") {
            o.aParams = DoorBlock(0, 0, 0, 1, 20, 0, 0, "side%ps");
            o.aKeys = {{0, {0, 0, 0}}, {20, {0, 2.8f, 0}}};
        }
        if (o.sName == "pad01%bo") {
            o.aParams = BounceBlock(0, 10, 0, 0, 1, 1, 8.0f, 0.6f);
            o.aKeys = {{0, {0, 0, 0}}, {5, {0, 0.5f, 0}}, {10, {0, 0, 0}}};
        }
        if (o.sName == "lift01%pf") {
            o.aParams = PlatformBlock(0, 120, 30, 0, 0, 1, 1, 1, 1);
            o.aKeys = {{0, {0, 0, 0}}, {120, {0, 6.0f, 0}}};
        }
        if (o.sName == "back01%te") o.aParams = TeleportBlock("back%ps", 0, 0);
        if (o.sName == "float01%fl") o.aParams = FloatBlock(0.05f, 24, 2.0f, 1);
        if (o.sName == "hurt01%hu") o.aParams = HurtBlock(1.0f, 0);
        if (o.sName == "scene01%cs")
            o.aParams = CutsceneBlock(0, 100, "cam01", {{10, "The gardens wake at dusk."}, {60, "Find the key to the gate."}});
        if (o.sName == "guide01%gd")
            o.aParams = GuideBlock("Welcome to the gardens!|Jump with the jump key, run with the run key.|"
                                   "A key opens the locked gate.");
        if (o.sName == "trigger01%tg") o.aParams = TriggerBlock("lift_up");
        if (o.sName == "emitter01%pt") {
            o.nSubType = 1;  // "Rise"
            o.aParams = EmitterBlock(10.0f, 64, 0, 4, "");
        }
        if (o.sName == "switch01%sw") {
            o.aParams = SwitchBlock(0, "lift_stop", "lift_up");
            o.aKeys = {{0, {0, 0, 0}}, {1, {0, -0.5f, 0}}};
        }
        if (o.sName == "crate01%br") o.aParams = BreakableBlock(4, 10.0f, 0, 1, 4, 10.0f, 1);
        if (o.sName == "shooter01%sh") o.aParams = ShooterBlock(100.0f, 1, 3, 4, 1, "");
    }
    l.bAtmosphere = true;
    l.sCamera = "cam01";
    l.aCameraKeys = {{0, {4, 6, 36}}, {50, {20, 8, 36}}, {100, {40, 6, 36}}};
    l.sTriggers =
        "binds:\r\n"
        "key01%gv OnPickup key_taken\r\n"
        "enemy00%es OnKill first_kill\r\n"
        "crate01%br OnDestroy crate_broken\r\n"
        "events:\r\n"
        "event key_taken\r\n{\r\nstartplat lift01%pf\r\n}\r\n"
        "event first_kill\r\n{\r\ngive star\r\n}\r\n"
        "event crate_broken\r\n{\r\ngive redpotion\r\n}\r\n"
        "event lift_up\r\n{\r\nstartplat lift01%pf\r\n}\r\n"
        "event lift_stop\r\n{\r\nstopplat lift01%pf\r\n}\r\n";
    l.aTracks = {StraightTrack("path%track01", 0, 122, 0), StraightTrack("room1%track02", 6, 52, 50),
                 StraightTrack("room2%track03", 76, 124, 50)};
    l.aLights = {{60, 30, 0}, {30, 20, 50}, {100, 20, 50}};
    return l;
}

}  // namespace datagen
