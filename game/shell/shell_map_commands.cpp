// Map and editor commands. They are registered with the others; until the map builder, the map loader and
// the editors are in, they do nothing.
#include "game/shell/shell_commands.h"

void V3DBuild(const char*) {}
void MapBuild(const char*) {}
void MapUpdate(const char*) {}
void MapPlay(const char*) {}
void MapEdit(const char*) {}
void MapSave(const char*) {}
void MapReset(const char*) {}
void MapClose(const char*) {}
void MapLock(const char*) {}
void MapUnlock(const char*) {}
void MtlReset(const char*) {}
void AtmosphereReset(const char*) {}
void MtlEdit(const char*) {}
void AtmosphereEdit(const char*) {}
void MapPropEdit(const char*) {}
void EntityEdit(const char*) {}
