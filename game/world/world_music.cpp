// CGameMap's background music: the sector's (or the map's) Ogg Vorbis track from the sound folder.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/vxc_console.h"
#include "core/vxc_file.h"
#include "core/vxc_log.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "game/world/world_map.h"

extern CConsole* g_pConsole;

namespace {

CLog* MusicLog() { return g_pConsole ? g_pConsole->GetLog() : nullptr; }

void Say(const char* szText) {
    if (CLog* pLog = MusicLog()) pLog->Print(szText, true);
}

// A music name from map data becomes part of a path: no separator, no drive, no step up.
bool IsPlainFileName(const char* szName) {
    return !std::strpbrk(szName, "\\/:") && std::strcmp(szName, "..") != 0 && std::strcmp(szName, ".") != 0;
}

// Why a track that is there did not start, from what its bytes look like.
const char* OggFileReason(int nFile) {
    switch (nFile) {
    case VX_OGG_FILE_EMPTY: return "the file is empty";
    case VX_OGG_FILE_NOT_OGG: return "the file is not an Ogg stream";
    case VX_OGG_FILE_CUT: return "the file is cut short or damaged";
    case VX_OGG_FILE_UNREADABLE: return "the file cannot be read";
    case VX_OGG_FILE_DAMAGED: return "the file is damaged near its start";
    default: return "the file's Vorbis headers are damaged or of a kind the program does not play";
    }
}

}  // namespace

void CGameMap::PlayMusic(int32_t s, bool bForce) {
    if (s < -1 || s >= m_nSectorCount || !g_pPlayback) return;
    const char* szSectorMusic = m_Properties.aSectors[s + 1].szMusic;
    const char* szName = szSectorMusic[0] ? szSectorMusic : m_Properties.szMusic;
    const std::string sPath = std::string(g_pszSoundDir ? g_pszSoundDir : "") + "\\" + szName;
    // The same track keeps playing unless a restart is asked for.
    if (!bForce && szName[0] && std::strcmp(m_Music.GetStreamingFile(), sPath.c_str()) == 0) return;
    m_Music.DestroyStream();
    if (!g_bAudioPlay) {
        Say("User has audio disabled; no track will be loaded.\r\n");
        return;
    }
    if (!szName[0]) {
        Say("WARNING: No music track defined - was this intent?\r\n");
        return;
    }
    CLog* pLog = MusicLog();
    bool bExists = false;
    if (!IsPlainFileName(szName) || G_QueryFile(sPath.c_str(), &bExists, nullptr) != 1 || !bExists) {
        if (pLog) pLog->PrintF("Cannot load music track \"%s\" - you will only hear silence.\r\n", sPath.c_str());
        return;
    }
    CAudioStream* pStream = m_Music.GetStream();
    if (m_Music.CreateStream(g_pPlayback, sPath.c_str(), 8, 65536, 500) != 1) {
        if (pLog) pLog->PrintF("Unable to start music track \"%s\" - you will only hear silence.\r\n", sPath.c_str());
        return;
    }
    pStream->SetPosition(CVector3(0.0f, 0.0f, 0.0f));
    pStream->SetPositionCoordType(true);
    pStream->SetGain(g_fAudioMusicVolume);
    // The file is opened and its decoder set up here: one that is not Ogg Vorbis plays nothing. A bounded
    // part of its pages is looked over first (what the log says of the file); the decoder reads its first
    // stream's first link in order, as it plays.
    const bool bStarted = pStream->StartStreaming() == 1;
    const int nFile = m_Music.GetFileState();
    if (!bStarted) {
        m_Music.DestroyStream();
        if (pLog) {
            pLog->PrintF("Unable to start music track \"%s\" - you will only hear silence.\r\n", sPath.c_str());
            pLog->PrintF(" - Reason: %s.\r\n", OggFileReason(nFile));
        }
        return;
    }
    if (pLog) {
        pLog->PrintF("Playing \"%s\" stream...\r\n", sPath.c_str());
        pLog->PrintF(" - %n channels\r\n", m_Music.GetChannels());
        pLog->PrintF(" - %nhz\r\n", m_Music.GetFrequency());
        pLog->PrintF(" - %nkbps\r\n", m_Music.GetPossibleBitRate() / 1024);
        if (nFile == VX_OGG_FILE_CUT)
            pLog->PrintF("Music track \"%s\" is cut short (its last page is missing or incomplete); it plays up to the "
                         "cut.\r\n",
                         sPath.c_str());
        if (nFile == VX_OGG_FILE_DAMAGED)
            pLog->PrintF("Music track \"%s\" is damaged after its first %n bytes (no whole page follows there); it "
                         "plays up to the damage.\r\n",
                         sPath.c_str(), static_cast<int>(std::min<int64_t>(m_Music.GetPlayableBytes(), INT32_MAX)));
    }
    pStream->SetLooping(true);
    pStream->Play();
}

void CGameMap::UpdateMusicVolume() {
    if (g_pPlayback && g_bAudioPlay && m_Music.GetStreamingFile()[0]) m_Music.GetStream()->SetGain(g_fAudioMusicVolume);
}
