// The first level, the bonus level it leads to and the two ending maps.
#include <cstdio>

#include "tools/datagen/datagen_levels.h"

namespace datagen {

// gardens_01: a short walk outside every sector, a few stars, out to gardens_02.
LevelDef Gardens01() {
    LevelDef l;
    l.sTitle = "gardens_01";
    l.sMusic = "music_gardens.ogg";
    l.sSpawn = "start%ps";
    l.aObjects = {
        Marker("start%ps", 0, 0, 0.5f, 1.0f),
        Floor("floor01%pf", -8, 30, -6, 6),
        Floor("floor02%pf", 30, 60, -6, 6),
        Floor("floor03%pf", 60, 90, -6, 6),
        Box("hedge01", {-8, 0, 6}, {90, 0.6f, 8}, kStone),  // low on the camera's side
        Box("hedge02", {-8, 0, -8}, {90, 2, -6}, kStone),
        Marker("star01%gv", 15, 0, 0.4f, 1.5f),
        Marker("star02%gv", 35, 0, 0.4f, 1.5f),
        Marker("star03%gv", 55, 0, 0.4f, 1.5f),
        Marker("exit%pe", 84, 0, 1.0f, 3.0f),
    };
    for (LevelObject& o : l.aObjects)
        if (o.sName.starts_with("star")) o.aParams = GiveBlock(kItemStar);
    l.aObjects.back().aParams = ExitBlock("gardens_02");
    l.aTracks = {StraightTrack("path%track01", 0, 84, 0)};
    l.aLights = {{40, 30, 20}};
    return l;
}

// bonus_01: entered with 25 stars or more; its exit continues to the remembered map.
LevelDef Bonus01() {
    LevelDef l;
    l.sTitle = "bonus_01";
    l.sMusic = "music_gardens.ogg";
    l.sSpawn = "start%ps";
    l.aObjects = {Marker("start%ps", 0, 0, 0.5f, 1.0f), Floor("floor01%pf", -8, 30, -6, 6),
                  Floor("floor02%pf", 30, 60, -6, 6)};
    for (int i = 0; i < 5; ++i) {
        char szName[32];
        std::snprintf(szName, sizeof(szName), "star%02d%%gv", i + 1);
        l.aObjects.push_back(Marker(szName, 8.0f + 9.0f * static_cast<float>(i), 0, 0.4f, 1.5f));
        l.aObjects.back().aParams = GiveBlock(kItemStar);
    }
    l.aObjects.push_back(Marker("exit%pe", 55, 0, 1.0f, 3.0f));
    l.aObjects.back().aParams = ExitBlock("next_map");
    l.aTracks = {StraightTrack("path%track01", 0, 55, 0)};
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
