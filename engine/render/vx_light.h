// CLight: one fixed-function light, copied from a light of a V3D scene and programmed into one of
// OpenGL's eight lights through the renderer. The game's map keeps an array of them and applies them when
// it draws the map.
//
// A light of type 0 is handed to OpenGL as a directional light (w = 0), shining from the direction of
// its position; any other type is positional (w = 1), lit from its position with its attenuation. A spot
// light also gets its cut-off, exponent and the direction towards its target.
#ifndef VX_LIGHT_H
#define VX_LIGHT_H

#include <cstdint>

#include "engine/math/vx_vector.h"
#include "engine/render/vx_renderer_enums.h"
#include "engine/scene/vx_v3d.h"
#include "engine/vx_api.h"

class CRenderer;

class VX_API CLight {
public:
    // Position (0, 0, 0); ambient and diffuse (0.75, 0.75, 0.75, 1); specular (1, 1, 1, 1); intensity 1;
    // no spot (target (0, 0, 0), cut-off 90, exponent 0); no attenuation (factors 1, 0, 0); type 0
    // (directional); no name.
    CLight();
    // Copy every field and duplicate the name (a name that cannot be duplicated is left out).
    CLight(const CLight& other);
    CLight& operator=(const CLight& other);
    ~CLight();

    // Frees the name.
    void Destroy();

    // Copies light nIndex of the scene: 1; 3 for a null scene, a scene without lights or an index out
    // of range; 25 when the light names a string the scene does not hold; 17 when the name cannot be
    // copied. The light is unchanged after 3 and 25. Specular becomes (0, 0, 0, 1) and the constant
    // attenuation factor 1; a light without a name loses its old one. The type is kept (the scene's
    // type byte is an exporter flag; the map's atmosphere sets the type).
    int CreateFromV3D(const VX_V3D_SCENE_TYPE* pScene, int nIndex);
    // Programs OpenGL light nLight (switched on) through the renderer: colours scaled by the intensity,
    // position as a direction (type 0) or a point (any other type), the attenuation factors or their
    // reset for a spot or positional light, spot parameters or their reset: 1; 3 for a null renderer or
    // a light outside lights 0 to 7.
    int Apply(CRenderer* pRenderer, VX_LIGHT_ENUM nLight) const;

    const CVector3& GetPos() const { return M_vPosition; }
    const VX_COLOR_RGBA_TYPE& GetAmbient() const { return M_Ambient; }
    const VX_COLOR_RGBA_TYPE& GetDiffuse() const { return M_Diffuse; }
    const VX_COLOR_RGBA_TYPE& GetSpecular() const { return M_Specular; }
    float GetIntensity() const { return M_fIntensity; }
    bool IsSpot() const { return M_bSpot != 0; }
    const CVector3& GetTarget() const { return M_vTarget; }
    float GetCutoff() const { return M_fCutoff; }
    float GetExponent() const { return M_fExponent; }
    bool HasAttenuation() const { return M_bAttenuation != 0; }
    float GetConstantFactor() const { return M_fConstant; }
    float GetLinearFactor() const { return M_fLinear; }
    float GetQuadraticFactor() const { return M_fQuadratic; }
    // 0 directional, any other value positional.
    uint8_t GetType() const { return M_nType; }
    void SetType(uint8_t nType) { M_nType = nType; }
    // The scene light's name; null when it has none.
    const char* GetName() const { return M_szName; }

    // The settings a map's atmosphere file carries for a light, with the type (its position, target and
    // spot flag are the scene's and stay).
    void SetColors(const VX_COLOR_RGBA_TYPE& ambient, const VX_COLOR_RGBA_TYPE& diffuse,
                   const VX_COLOR_RGBA_TYPE& specular) {
        M_Ambient = ambient;
        M_Diffuse = diffuse;
        M_Specular = specular;
    }
    void SetIntensity(float fIntensity) { M_fIntensity = fIntensity; }
    void SetSpotParams(float fCutoff, float fExponent) {
        M_fCutoff = fCutoff;
        M_fExponent = fExponent;
    }
    void SetAttenuation(bool bOn, float fConstant, float fLinear, float fQuadratic) {
        M_bAttenuation = bOn ? 1 : 0;
        M_fConstant = fConstant;
        M_fLinear = fLinear;
        M_fQuadratic = fQuadratic;
    }

private:
    void M_CopyFields(const CLight& other);

    CVector3 M_vPosition;
    VX_COLOR_RGBA_TYPE M_Ambient;
    VX_COLOR_RGBA_TYPE M_Diffuse;
    VX_COLOR_RGBA_TYPE M_Specular;
    float M_fIntensity;
    uint8_t M_bSpot;
    CVector3 M_vTarget;
    float M_fCutoff;  // degrees
    float M_fExponent;
    uint8_t M_bAttenuation;
    float M_fConstant;
    float M_fLinear;
    float M_fQuadratic;
    uint8_t M_nType;
    char* M_szName;
};

#endif
