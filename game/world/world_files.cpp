// CGameMap's own files: the map data writer, the material file writer and the atmosphere file's apply and
// write, and the saving and freeing of the current map.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/vxc_console.h"
#include "core/vxc_file.h"
#include "core/vxc_log.h"
#include "core/vxc_memory.h"
#include "engine/scene/vx_vlf.h"
#include "engine/scene/vx_vxm.h"
#include "game/shell/shell_settings.h"
#include "game/world/world_map.h"
#include "platform/plat_file.h"

// Writes the loaded map back to its three saved files and releases the current map. SaveVMP copies
// sectors, tracks, markers, entities and properties into a VMP record. SaveVXM leaves the writing
// to m_Model. SaveVLF packs lights, ambient, background and fog into a VLF record, which ApplyVLF
// lays back over a loaded map. G_SaveGameMap runs the three writers in that order on temporary
// names and only then replaces the real files, keeping the first failure's text for
// G_GetMapSaveError.
extern CConsole* g_pConsole;

namespace {

CMemoryManager* Mem() { return G_GetMemoryManager(); }

// Values kept in m_Fog.nMode. ApplyVLF maps the file's kind and formula bytes onto them, and
// SaveVLF maps them back, writing every mode other than kFogLinear as kind 1.
constexpr uint32_t kFogLinear = 0x2601;
constexpr uint32_t kFogExp = 0x0800;
constexpr uint32_t kFogExp2 = 0x0801;

void CopyColor(VX_COLOR_RGBA_TYPE& out, const float* p) { out = {p[0], p[1], p[2], p[3]}; }
void CopyColor(float* p, const VX_COLOR_RGBA_TYPE& c) {
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

}  // namespace

// Returns 10 with no map loaded and 3 for a null path. It returns 17 when an allocation fails and
// 0 when the entities fail with any code but 17. Otherwise it returns G_SaveVMP's result.
int CGameMap::SaveVMP(const char* szPath) {
    if (!m_bLoaded) return 10;
    if (!szPath) return 3;
    VMP_FILE_TYPE data = {};
    for (int32_t i = 0; i < VMP_MARKER_COUNT; ++i) data.aMarkers[i] = m_aMarkers[i];
    int nResult = m_Entities.SaveToVMP(&data);
    if (nResult != 1) {
        G_FreeVMP(&data);
        return nResult == 17 ? 17 : 0;
    }
    // From here a failed allocation leaves the loop by break with nResult still 17, and the one
    // G_FreeVMP after the loop releases whatever was allocated so far.
    nResult = 17;
    do {
        data.nSectorCount = m_nSectorCount;
        if (m_pSectors && m_nSectorCount > 0) {
            data.pSectors = static_cast<CAABB*>(Mem()->AllocArray(sizeof(CAABB), static_cast<uint32_t>(m_nSectorCount)));
            if (!data.pSectors) break;
            std::memcpy(static_cast<void*>(data.pSectors), m_pSectors, sizeof(CAABB) * static_cast<size_t>(m_nSectorCount));
        }
        if (m_pPointCounts && m_ppTrackPoints && m_nTrackCount > 0) {
            const uint32_t n = static_cast<uint32_t>(m_nTrackCount);
            data.pPointCounts = static_cast<uint16_t*>(Mem()->AllocArray(sizeof(uint16_t), n));
            data.ppTrackPoints = static_cast<CVector3**>(Mem()->AllocArray(sizeof(CVector3*), n));
            data.nTrackCount = m_nTrackCount;
            if (!data.pPointCounts || !data.ppTrackPoints) break;
            bool bFailed = false;
            for (int32_t t = 0; t < m_nTrackCount && !bFailed; ++t) {
                const int32_t nPoints = m_pPointCounts[t];
                if (nPoints <= 0 || !m_ppTrackPoints[t]) continue;
                data.ppTrackPoints[t] =
                    static_cast<CVector3*>(Mem()->AllocArray(sizeof(CVector3), static_cast<uint32_t>(nPoints)));
                if (!data.ppTrackPoints[t]) {
                    bFailed = true;
                    break;
                }
                std::memcpy(static_cast<void*>(data.ppTrackPoints[t]), m_ppTrackPoints[t],
                            sizeof(CVector3) * static_cast<size_t>(nPoints));
                data.pPointCounts[t] = static_cast<uint16_t>(nPoints);
            }
            if (bFailed) break;
        }
        // The saved block is the map properties followed by one float of shadow density;
        // M_CreateGeometry reads that float back only from a block at least
        // VMP_SAVED_PROPERTIES_SIZE bytes long.
        data.pProperties = static_cast<uint8_t*>(Mem()->Alloc(VMP_SAVED_PROPERTIES_SIZE));
        if (!data.pProperties) break;
        data.nPropertiesSize = VMP_SAVED_PROPERTIES_SIZE;
        std::memcpy(data.pProperties, &m_Properties, VMP_PROPERTIES_SIZE);
        std::memcpy(data.pProperties + VMP_PROPERTIES_SIZE, &m_Shadow.fDensity, sizeof(float));
        nResult = G_SaveVMP(szPath, &data);
    } while (false);
    G_FreeVMP(&data);
    return nResult;
}

int CGameMap::SaveVXM(const char* szPath) {
    if (!m_bLoaded) return 10;
    if (!szPath) return 3;
    return m_Model.SaveVXM(szPath);
}

// Lights are matched to records by name with strcmp, and the first equal record wins. A light with
// no name or no match keeps its scene settings, while ambient, background and fog are always taken
// from the record. Returns 10 with no map loaded, 3 for a null record, else 1.
int CGameMap::ApplyVLF(const VX_VLF_FILE_TYPE* pVLF) {
    if (!m_bLoaded) return 10;
    if (!pVLF) return 3;
    for (int32_t i = 0; i < m_nLightCount; ++i) {
        CLight& light = m_pLights[i];
        const char* szName = light.GetName();
        if (!szName || !pVLF->pLights) continue;
        for (int32_t r = 0; r < pVLF->nLightCount; ++r) {
            const VX_VLF_LIGHT_TYPE& rec = pVLF->pLights[r];
            if (!rec.szName || std::strcmp(rec.szName, szName) != 0) continue;
            VX_COLOR_RGBA_TYPE ambient, diffuse, specular;
            CopyColor(ambient, rec.fAmbient);
            CopyColor(diffuse, rec.fDiffuse);
            CopyColor(specular, rec.fSpecular);
            // The record's kind is the light's type as the atmosphere editor sets it (directional or
            // positional); whether a light aims at a target is the scene's and stays as the scene has it.
            light.SetType(rec.bDirectional == 0 ? 1 : 0);
            light.SetColors(ambient, diffuse, specular);
            light.SetIntensity(rec.fIntensity);
            light.SetSpotParams(rec.fSpotCutoff, rec.fSpotExponent);
            light.SetAttenuation(rec.bAttenuation != 0, rec.fAttenConstant, rec.fAttenLinear, rec.fAttenQuadratic);
            break;
        }
    }
    std::memcpy(m_afAmbient, pVLF->fAmbient, sizeof(m_afAmbient));
    std::memcpy(m_afBackground, pVLF->fBackground, sizeof(m_afBackground));
    m_bFog = pVLF->bFogOn;
    m_Fog.bFogCoord = 0;
    CopyColor(m_Fog.color, pVLF->fFogColor);
    m_Fog.fStart = pVLF->fFogStart;
    m_Fog.fEnd = pVLF->fFogEnd;
    m_Fog.fDensity = pVLF->fFogDensity;
    // The formula byte also says, under linear fog, which formula density fog comes back with.
    if (pVLF->nFogKind == 0) {
        m_Fog.nMode = kFogLinear;
        // A formula byte above 1 leaves m_bFogSquared as it was.
        if (pVLF->nFogExp2 <= 1) m_bFogSquared = pVLF->nFogExp2;
    } else if (pVLF->nFogKind == 1 && pVLF->nFogExp2 == 0) {
        // Any other pairing of kind and formula, such as kind 2, leaves nMode and m_bFogSquared
        // unchanged.
        m_Fog.nMode = kFogExp;
        m_bFogSquared = 0;
    } else if (pVLF->nFogKind == 1 && pVLF->nFogExp2 == 1) {
        m_Fog.nMode = kFogExp2;
        m_bFogSquared = 1;
    }
    return 1;
}

int CGameMap::SaveVLF(const char* szPath) {
    if (!szPath || !m_bLoaded) return 3;
    VX_VLF_FILE_TYPE rec = {};
    std::memcpy(rec.szMagic, "VLF10", 6);
    if (m_nLightCount > 0 && m_pLights) {
        rec.pLights = static_cast<VX_VLF_LIGHT_TYPE*>(
            Mem()->AllocArray(sizeof(VX_VLF_LIGHT_TYPE), static_cast<uint32_t>(m_nLightCount)));
        if (!rec.pLights) return 17;
        rec.nLightCount = m_nLightCount;
        for (int32_t i = 0; i < m_nLightCount; ++i) {
            const CLight& light = m_pLights[i];
            VX_VLF_LIGHT_TYPE& out = rec.pLights[i];
            const char* szName = light.GetName();
            // The length is one byte: a longer name is cut, its first 255 characters are written.
            const size_t nLength = szName ? std::strlen(szName) : 0;
            out.nNameLength = static_cast<uint8_t>(nLength > 255 ? 255 : nLength);
            // The name is not copied: the record points at the light's own string. G_FreeVLF below
            // gets false, while ApplyAtmosphereFile passes true for a loaded record.
            out.szName = const_cast<char*>(szName);
            // Type 0 is written as directional and every other type as not. ApplyVLF turns
            // directional back into type 0 and the rest into type 1, so a type 2 comes back as 1.
            out.bDirectional = light.GetType() == 0 ? 1 : 0;
            CopyColor(out.fAmbient, light.GetAmbient());
            CopyColor(out.fDiffuse, light.GetDiffuse());
            CopyColor(out.fSpecular, light.GetSpecular());
            out.fIntensity = light.GetIntensity();
            out.fSpotCutoff = light.GetCutoff();
            out.fSpotExponent = light.GetExponent();
            out.bAttenuation = light.HasAttenuation() ? 1 : 0;
            out.fAttenConstant = light.GetConstantFactor();
            out.fAttenLinear = light.GetLinearFactor();
            out.fAttenQuadratic = light.GetQuadraticFactor();
        }
    }
    std::memcpy(rec.fAmbient, m_afAmbient, sizeof(rec.fAmbient));
    std::memcpy(rec.fBackground, m_afBackground, sizeof(rec.fBackground));
    rec.bFogOn = m_bFog;
    rec.nFogKind = m_Fog.nMode == kFogLinear ? 0 : 1;
    rec.nFogExp2 = GetFogFormula();
    CopyColor(rec.fFogColor, m_Fog.color);
    rec.fFogStart = m_Fog.fStart;
    rec.fFogEnd = m_Fog.fEnd;
    rec.fFogDensity = m_Fog.fDensity;
    const int nResult = G_SaveVLF(szPath, &rec);
    G_FreeVLF(&rec, false);
    return nResult;
}

// ----- The current map -----

int G_FreeGameMap() {
    // LoadGameMap constructed the object in place in a memory-manager block, so the destructor
    // runs by hand before the block is freed. Partition 4, where LoadGameMap builds the map, is
    // cleared even when no object existed.
    if (g_pGameMap) {
        g_pGameMap->~CGameMap();
        Mem()->Free(g_pGameMap);
        g_pGameMap = nullptr;
    }
    g_bMapLoaded = 0;
    return Mem()->ClearPartition(4);
}

namespace {

// A path that a finished save can be renamed over: missing, or a file (a folder of that name cannot be).
bool IsReplaceable(const std::string& sPath) {
    // A failed query counts as a missing file. An existing path counts only when its attributes
    // can be read and lack the directory bit.
    bool bExists = false;
    if (G_QueryFile(sPath.c_str(), &bExists, nullptr) != 1 || !bExists) return true;
    uint32_t nFlags = 0;
    return G_GetFileAttributes(sPath.c_str(), &nFlags) == 1 && !(nFlags & FILE_ATTRIB_DIRECTORY);
}

}  // namespace

namespace {
const char* const kSavedExt[3] = {".vmp", ".vxm", ".vlf"};
std::string g_sMapSaveError;  // see G_GetMapSaveError
}  // namespace

void G_RemoveMapSaveLeftovers(const char* szBase) {
    if (!szBase || !*szBase) return;
    for (const char* szExt : kSavedExt) G_PlatRemoveStaleTempFiles((std::string(szBase) + szExt).c_str());
}

// Returns 25 with no map loaded, 0 with no map folder or any failed step, and 1 once all three
// files are in place. With g_pszMapDir "maps" and title "Bay", the first file is maps\Bay\Bay.vmp.
int G_SaveGameMap() {
    g_sMapSaveError.clear();
    if (!g_bMapLoaded || !g_pGameMap) return 25;
    if (!g_pszMapDir) return 0;
    const std::string sFolder = std::string(g_pszMapDir) + "\\" + g_szMapTitle + "\\";
    const std::string sBase = sFolder + g_szMapTitle;
    G_RemoveMapSaveLeftovers(sBase.c_str());
    // The three files are written beside their places under temporary names; only when all three were
    // written do they replace the map's files, so a failed save changes no map file.
    std::string aTemp[3], aFinal[3];
    for (int i = 0; i < 3; ++i) {
        aFinal[i] = sBase + kSavedExt[i];
        aTemp[i] = G_PlatTempFileName(aFinal[i].c_str());
    }
    // The first file that failed and why, for the console's message.
    auto failed = [](const std::string& sFile, const char* szWhy) {
        g_sMapSaveError = "\"" + sFile + "\" (" + szWhy + ")";
        return false;
    };
    auto step = [&](int i, int nResult) {
        // errno is read first, before building the message can change it; each caller zeroes errno
        // just before its call, so a stale value is never reported. A result of 17 reads as out of
        // memory, and a non-zero errno gives its strerror text.
        const int nErr = errno;
        if (nResult == 1) return true;
        return failed(aFinal[i], nResult == 17 ? "out of memory"
                                 : nErr        ? std::strerror(nErr)
                                               : "the file could not be written");
    };
    bool bOk = true;
    for (int i = 0; i < 3 && bOk; ++i)
        if (!IsReplaceable(aFinal[i])) bOk = failed(aFinal[i], "a folder has its name");
    if (bOk) {
        errno = 0;
        bOk = step(0, g_pGameMap->SaveVMP(aTemp[0].c_str()));
    }
    if (bOk) {
        errno = 0;
        bOk = step(1, g_pGameMap->SaveVXM(aTemp[1].c_str()));
    }
    if (bOk) {
        errno = 0;
        bOk = step(2, g_pGameMap->SaveVLF(aTemp[2].c_str()));
    }
    // Replacement runs in table order and stops at the first failure, reported under that file's
    // final name.
    for (int i = 0; i < 3 && bOk; ++i) {
        errno = 0;
        bOk = step(i, G_PlatReplaceFile(aTemp[i].c_str(), aFinal[i].c_str()));
    }
    if (!bOk) {
        // Every temporary name is discarded; the reason is left in g_sMapSaveError.
        for (const std::string& sTemp : aTemp) G_PlatDiscardFile(sTemp.c_str());
        return 0;
    }
    return 1;
}

// The pointer is valid until the next G_SaveGameMap clears or rewrites the message.
const char* G_GetMapSaveError() { return g_sMapSaveError.c_str(); }
