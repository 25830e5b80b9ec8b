// Stand-ins for the parts of the gameplay that are not built yet: the world step does nothing, the front
// end and the game screen draw nothing.
#include <cstring>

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

// World step and contacts: nothing moves until they are built.
#include "game/play/play_contacts.h"
#include "game/play/play_touch.h"
#include "game/play/play_world.h"

bool g_bClimbTouched = false;
bool g_bFloatTouched = false;
float g_fFloatLift = 0.0f;

void G_ProcessGameWorld() {}
uint32_t G_CharacterContact(CEntity*, uint8_t, float*) { return 2; }
void G_ResetCharacterContacts() {}
void G_ProcessTouchPoints() {}
