/*
 * Copies one light of a V3D scene into a CLight and programs a renderer light slot from it. The
 * name is the only owned memory; it is duplicated through the memory manager on copy and on
 * CreateFromV3D, and freed by Destroy. Apply reads the fields only and scales every colour by the
 * intensity before handing it on.
 */
#include "engine/render/vx_light.h"

#include <cstring>

#include "core/vxc_memory.h"
#include "engine/render/vx_renderer.h"

namespace {

// A copy of the text from the memory manager; null for null text or when the copy cannot be had.
char* P_DuplicateName(const char* szText) {
    // Null text gives a null copy, which callers read as "no name".
    if (!szText) return nullptr;
    const size_t nLength = std::strlen(szText);
    // One extra byte holds the terminator, which the memcpy below copies along with the text.
    char* szCopy = static_cast<char*>(G_GetMemoryManager()->Alloc(static_cast<uint32_t>(nLength + 1)));
    if (szCopy) std::memcpy(szCopy, szText, nLength + 1);
    return szCopy;
}

// Only red, green and blue are scaled; alpha is kept. For example, (0.75, 0.75, 0.75, 1) at
// intensity 2 becomes (1.5, 1.5, 1.5, 1).
VX_COLOR_RGBA_TYPE P_Scaled(const VX_COLOR_RGBA_TYPE& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

}  // namespace

CLight::CLight()
    : M_vPosition(0.0f, 0.0f, 0.0f),
      M_Ambient{0.75f, 0.75f, 0.75f, 1.0f},
      M_Diffuse{0.75f, 0.75f, 0.75f, 1.0f},
      M_Specular{1.0f, 1.0f, 1.0f, 1.0f},
      M_fIntensity(1.0f),
      M_bSpot(0),
      M_vTarget(0.0f, 0.0f, 0.0f),
      M_fCutoff(90.0f),
      M_fExponent(0.0f),
      M_bAttenuation(0),
      M_fConstant(1.0f),
      M_fLinear(0.0f),
      M_fQuadratic(0.0f),
      M_nType(0),
      M_szName(nullptr) {}

// Each copy owns its own duplicate of the name, so destroying one light never frees the other's
// name.
CLight::CLight(const CLight& other) : M_szName(nullptr) {
    M_CopyFields(other);
    M_szName = P_DuplicateName(other.M_szName);
}

CLight& CLight::operator=(const CLight& other) {
    // Without this guard, Destroy would free the name before it is duplicated from the same
    // object.
    if (this != &other) {
        Destroy();
        M_CopyFields(other);
        M_szName = P_DuplicateName(other.M_szName);
    }
    return *this;
}

CLight::~CLight() { Destroy(); }

// The pointer is nulled after freeing, so a later Destroy or the destructor does not free it
// again.
void CLight::Destroy() {
    G_GetMemoryManager()->Free(M_szName);
    M_szName = nullptr;
}

// Copies every field except the name, which each caller duplicates itself.
void CLight::M_CopyFields(const CLight& other) {
    M_vPosition = other.M_vPosition;
    M_Ambient = other.M_Ambient;
    M_Diffuse = other.M_Diffuse;
    M_Specular = other.M_Specular;
    M_fIntensity = other.M_fIntensity;
    M_bSpot = other.M_bSpot;
    M_vTarget = other.M_vTarget;
    M_fCutoff = other.M_fCutoff;
    M_fExponent = other.M_fExponent;
    M_bAttenuation = other.M_bAttenuation;
    M_fConstant = other.M_fConstant;
    M_fLinear = other.M_fLinear;
    M_fQuadratic = other.M_fQuadratic;
    M_nType = other.M_nType;
}

int CLight::CreateFromV3D(const VX_V3D_SCENE_TYPE* pScene, int nIndex) {
    // Valid indices run from 0 to nLightCount - 1; with 3 lights, index 3 is refused.
    if (!pScene || !pScene->pLights || pScene->nLightCount < 1 || nIndex < 0 || nIndex >= pScene->nLightCount) {
        return VXC_RESULT_BAD_PARAMS;
    }
    const VX_V3D_LIGHT_TYPE& light = pScene->pLights[nIndex];
    // A scene put together in memory may name a string it does not hold; refused before anything changes.
    const bool bNamed = light.nName != -1;
    if (bNamed && (light.nName < 0 || light.nName >= pScene->nStringCount || !pScene->pStrings)) {
        return VXC_RESULT_BAD_DATA;
    }

    M_vPosition = CVector3(light.vPosition.x, light.vPosition.y, light.vPosition.z);
    M_Ambient = {light.fColor[0], light.fColor[1], light.fColor[2], light.fColor[3]};
    M_Diffuse = M_Ambient;
    M_Specular = {0.0f, 0.0f, 0.0f, 1.0f};
    M_fIntensity = light.fIntensity;
    M_bSpot = light.bSpot;
    M_vTarget = CVector3(light.vTarget.x, light.vTarget.y, light.vTarget.z);
    M_fCutoff = light.fSpotCutoff;
    M_fExponent = light.fSpotExponent;
    M_bAttenuation = light.bAttenuation;
    M_fConstant = 1.0f;
    M_fLinear = light.fLinear;
    M_fQuadratic = light.fQuadratic;

    // The old name is freed even for an unnamed light, so that light ends with no name.
    Destroy();
    if (bNamed) {
        const char* szText = pScene->pStrings[light.nName].szText;
        // Null text becomes an empty name, so a named light gets a non-null name whenever memory
        // allows.
        M_szName = P_DuplicateName(szText ? szText : "");
        if (!M_szName) return VXC_RESULT_OUT_OF_MEMORY;
    }
    return VXC_RESULT_OK;
}

int CLight::Apply(CRenderer* pRenderer, VX_LIGHT_ENUM nLight) const {
    if (!pRenderer || nLight < VX_LIGHT_0 || nLight > VX_LIGHT_7) return VXC_RESULT_BAD_PARAMS;

    pRenderer->LightSetAmbient(nLight, P_Scaled(M_Ambient, M_fIntensity));
    pRenderer->LightSetDiffuse(nLight, P_Scaled(M_Diffuse, M_fIntensity));
    pRenderer->LightSetSpecular(nLight, P_Scaled(M_Specular, M_fIntensity));
    // The w component encodes the type: 0 for type 0 (directional), 1 for any other type.
    const bool bPositional = M_nType != 0;
    pRenderer->LightSetPos(nLight, CVector4(M_vPosition.x, M_vPosition.y, M_vPosition.z, bPositional ? 1.0f : 0.0f));

    // A positional light fades with distance by its own factors, never by another light's left in the slot.
    if (M_bSpot || bPositional) {
        if (M_bAttenuation) {
            pRenderer->LightSetAttenuation(nLight, M_fConstant, M_fLinear, M_fQuadratic);
        } else {
            pRenderer->LightResetAttenuation(nLight);
        }
    }
    if (M_bSpot) {
        // The direction points from the position to the target. Position (0, 10, 0) and target (0,
        // 0, 0) give (0, -10, 0), normalised to (0, -1, 0).
        CVector3 vDirection = M_vTarget - M_vPosition;
        vDirection.Normalize();
        pRenderer->LightSetSpotParams(nLight, M_fCutoff, M_fExponent, vDirection);
    } else {
        // The reset clears spot settings that a light applied earlier to the same slot would
        // otherwise leave in place.
        pRenderer->LightResetSpotParams(nLight);
    }

    // The slot is switched on only after all of its parameters are set.
    pRenderer->LightEnable(nLight, true);
    return VXC_RESULT_OK;
}
