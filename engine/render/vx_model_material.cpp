// Model materials: texture motion and opacity fades stepped once per logic frame, and the VXM material
// files that store a map's material edits and object shadow settings.
#include <cmath>
#include <cstring>

#include "core/vxc_filestring.h"
#include "core/vxc_string.h"
#include "engine/render/vx_model.h"
#include "engine/render/vx_model_internal.h"
#include "engine/render/vx_texture.h"

namespace {

// Texture environment modes of the second texture unit and their codes in VXM files.
struct P_TEXENV_CODE_TYPE {
    int32_t nCode;
    uint32_t nMode;
};
// Each row pairs the code a VXM file stores (nCode) with the texture environment mode the material
// holds (nMode). The two lookups below search this table in opposite directions.
constexpr P_TEXENV_CODE_TYPE g_aTexEnvCodes[] = {
    {VX_VXM_TEXENV_MODULATE, 0x2100},    // GL_MODULATE
    {VX_VXM_TEXENV_DECAL, 0x2101},       // GL_DECAL
    {VX_VXM_TEXENV_ADD, 0x0104},         // GL_ADD
    {VX_VXM_TEXENV_ADD_SIGNED, 0x8574},  // GL_ADD_SIGNED
    {VX_VXM_TEXENV_SUBTRACT, 0x84E7},    // GL_SUBTRACT
};

// A code that is not in the table gives mode 0. A file with an unlisted code therefore leaves the
// material with mode 0.
uint32_t P_ModeFromCode(int32_t nCode) {
    for (const P_TEXENV_CODE_TYPE& e : g_aTexEnvCodes)
        if (e.nCode == nCode) return e.nMode;
    return 0;
}

// A mode that is not in the table is written out as its raw value. Reading it back through
// P_ModeFromCode gives 0 unless that raw value happens to equal one of the codes.
int32_t P_CodeFromMode(uint32_t nMode) {
    for (const P_TEXENV_CODE_TYPE& e : g_aTexEnvCodes)
        if (e.nMode == nMode) return e.nCode;
    return static_cast<int32_t>(nMode);
}

// Material flag bits of the opacity fade.
constexpr uint32_t FADE_ON = 0x200;
// FADE_ON enables the opacity fade. P_StepMaterial steps the fade only when FADE_ON and at least
// one of FADE_WRAP or FADE_REVERSE are set, so FADE_ON alone leaves fOpacity fixed.
constexpr uint32_t FADE_WRAP = 0x400;
constexpr uint32_t FADE_REVERSE = 0x800;

// One step of a channel of n components that move together. Past a bound a value wraps round to the
// other end (by its overshoot) or stops at the bound; with bReverse the direction turns once every
// component has reached the bound it moves toward (a component whose bounds are equal always has).
void P_StepChannel(float* aValue, const float* aMin, const float* aMax, const float* aStep, int n, uint8_t& nReversing,
                   bool bWrap, bool bReverse) {
    // A bReversing value of 1 means the step is subtracted. Example, moving forward with min 0,
    // max 1, step 0.3 and value 0.9: v becomes 1.2. With wrap it becomes 0 + 0.2 = 0.2; without
    // wrap it stops at 1.0.
    for (int i = 0; i < n; ++i) {
        float v = nReversing == 1 ? aValue[i] - aStep[i] : aValue[i] + aStep[i];
        if (v > aMax[i])
            v = bWrap ? aMin[i] + std::fabs(v - aMax[i]) : aMax[i];
        else if (v < aMin[i])
            v = bWrap ? aMax[i] - std::fabs(aMin[i] - v) : aMin[i];
        aValue[i] = v;
    }
    // The turn test runs only after every component has moved, so all components of a channel turn
    // on the same step.
    if (!bReverse) return;
    bool bReached = true;
    for (int i = 0; i < n; ++i) {
        // A component with equal bounds is skipped, so a fixed component never holds back the turn
        // of the others.
        if (aMin[i] == aMax[i]) continue;
        if (nReversing == 1 ? aValue[i] > aMin[i] : aValue[i] < aMax[i]) bReached = false;
    }
    // Any value other than 1 counts as forward, so a forward channel whose components have all
    // reached their maximum is set to 1.
    if (bReached) nReversing = nReversing == 1 ? 0 : 1;
}

// The three channels of a motion block, each with its move, wrap and reverse bits.
void P_StepMotion(VX_TEXTURE_MATRIX_DYNAMICS_TYPE& d) {
    // Each channel owns three consecutive bits starting at nShift: move, wrap and reverse. Offsets
    // use bits 0 to 2, rotation bits 3 to 5 and scale bits 6 to 8. A channel steps only when its
    // move bit and at least one of its other two bits are set. Example: nFlags 0x5 moves the
    // offsets with reverse and no wrap.
    auto moves = [&d](int nShift, bool& bWrap, bool& bReverse) {
        bWrap = (d.nFlags >> (nShift + 1)) & 1u;
        bReverse = (d.nFlags >> (nShift + 2)) & 1u;
        return ((d.nFlags >> nShift) & 1u) && (bWrap || bReverse);
    };
    bool bWrap = false, bReverse = false;
    if (moves(0, bWrap, bReverse)) {
        // U and V are stepped as one two-component channel, so with reverse the offset turns only
        // once both have reached their bounds.
        float aValue[2] = {d.fOffsetU, d.fOffsetV};
        const float aMin[2] = {d.fOffsetMinU, d.fOffsetMinV};
        const float aMax[2] = {d.fOffsetMaxU, d.fOffsetMaxV};
        const float aStep[2] = {d.fOffsetStepU, d.fOffsetStepV};
        P_StepChannel(aValue, aMin, aMax, aStep, 2, d.bOffsetReversing, bWrap, bReverse);
        d.fOffsetU = aValue[0];
        d.fOffsetV = aValue[1];
    }
    // Rotation and scale are single components, so their fields are passed by address and stepped
    // in place.
    if (moves(3, bWrap, bReverse))
        P_StepChannel(&d.fRotation, &d.fRotationMin, &d.fRotationMax, &d.fRotationStep, 1, d.bRotationReversing, bWrap,
                      bReverse);
    if (moves(6, bWrap, bReverse))
        P_StepChannel(&d.fScale, &d.fScaleMin, &d.fScaleMax, &d.fScaleStep, 1, d.bScaleReversing, bWrap, bReverse);
}

// Every value goes back to its minimum and every direction to forward, whatever the flags hold.
void P_ResetMotion(VX_TEXTURE_MATRIX_DYNAMICS_TYPE& d) {
    d.fOffsetU = d.fOffsetMinU;
    d.fOffsetV = d.fOffsetMinV;
    d.fRotation = d.fRotationMin;
    d.fScale = d.fScaleMin;
    d.bOffsetReversing = d.bRotationReversing = d.bScaleReversing = 0;
}

// Both motion blocks are stepped before the opacity fade. Each call advances each channel by
// exactly one step.
void P_StepMaterial(VX_MATERIAL_TYPE& m) {
    P_StepMotion(m.motion0);
    P_StepMotion(m.motion1);
    const bool bWrap = (m.nFlags & FADE_WRAP) != 0;
    const bool bReverse = (m.nFlags & FADE_REVERSE) != 0;
    if ((m.nFlags & FADE_ON) && (bWrap || bReverse))
        P_StepChannel(&m.fOpacity, &m.fFadeMin, &m.fFadeMax, &m.fFadeStep, 1, m.bFadeReversing, bWrap, bReverse);
}

void P_ResetMaterial(VX_MATERIAL_TYPE& m) {
    P_ResetMotion(m.motion0);
    P_ResetMotion(m.motion1);
    // Opacity is reset only when the fade is on, so a material with a fixed opacity keeps it.
    if (m.nFlags & FADE_ON) {
        m.fOpacity = m.fFadeMin;
        m.bFadeReversing = 0;
    }
}

// The three map values fill blur, opacity and rotation in that order, and tiling becomes the
// scale. The texture is found only among those the pool reports as loaded; nothing is loaded here.
// Without a pool, without a name, or when the pool does not report the name, the layer has no
// texture (-1).
void P_LayerFromVXM(VX_TEXTURE_LAYER_TYPE& layer, const VX_VXM_LAYER_TYPE& from, CTexturePool* pPool) {
    layer.fBlur = from.fMapValues[0];
    layer.fOpacity = from.fMapValues[1];
    layer.fRotation = from.fMapValues[2];
    layer.fOffsetU = from.fOffsetU;
    layer.fOffsetV = from.fOffsetV;
    layer.fScaleU = from.fTilingU;
    layer.fScaleV = from.fTilingV;
    layer.nTexture = -1;
    int nIndex = -1;
    if (pPool && from.texture.nLength > 0 && from.texture.szText &&
        pPool->IsTextureLoaded(from.texture.szText, &nIndex))
        layer.nTexture = nIndex;
}

// A VXM text slot holding the text (length at most 255); false when memory runs out.
bool P_SetText(VX_VXM_TEXT_TYPE& slot, const char* szText, size_t nLength) {
    // The slot is cleared first, so every early return leaves an empty but valid slot. A text
    // longer than 255 cannot fit the 8-bit length, so it is stored as empty and the call still
    // returns true.
    slot.nLength = 0;
    slot.szText = nullptr;
    if (!szText || nLength == 0 || nLength > 255) return true;
    slot.szText = static_cast<char*>(G_GetMemoryManager()->Alloc(static_cast<uint32_t>(nLength + 1)));
    if (!slot.szText) return false;
    std::memcpy(slot.szText, szText, nLength);
    slot.nLength = static_cast<uint8_t>(nLength);
    return true;
}

// The layer's texture as "name.ext"; empty without a texture, a file name or a name that parses.
bool P_LayerToVXM(VX_VXM_LAYER_TYPE& layer, const VX_TEXTURE_LAYER_TYPE& from, CTexturePool* pPool) {
    // This mirrors P_LayerFromVXM field for field, so a layer written here and read back keeps its
    // values. Only the texture is stored by name rather than by pool index.
    layer.fMapValues[0] = from.fBlur;
    layer.fMapValues[1] = from.fOpacity;
    layer.fMapValues[2] = from.fRotation;
    layer.fOffsetU = from.fOffsetU;
    layer.fOffsetV = from.fOffsetV;
    layer.fTilingU = from.fScaleU;
    layer.fTilingV = from.fScaleV;
    const CTexture* pTexture = (pPool && from.nTexture != -1) ? pPool->GetTexture(from.nTexture) : nullptr;
    FILE_STRING_PARSE_TYPE parse;
    if (!pTexture || !pTexture->GetFileName() || G_ParseFileString(pTexture->GetFileName(), &parse) != VXC_RESULT_OK)
        return P_SetText(layer.texture, nullptr, 0);
    // Only the parsed file name and extension are kept, joined by a dot. Example: file name part
    // "rock" and extension "tga" give "rock.tga".
    CString name(parse.szFileName);
    name += ".";
    name += parse.szExtension;
    return P_SetText(layer.texture, name.CStr(), static_cast<size_t>(name.GetLength()));
}

}  // namespace

// An uncreated model, a model without materials or an index out of range is silently ignored.
void CModel::ProcessMaterial(int nMaterial) {
    if (M_bCreated && M_aMaterials && nMaterial >= 0 && nMaterial < M_nMaterialCount)
        P_StepMaterial(M_aMaterials[nMaterial]);
}

void CModel::ProcessMaterialList() {
    // ProcessMaterial checks the index again, so this loop does nothing on a model that is not
    // created.
    for (int32_t i = 0; i < GetMaterialCount(); ++i) ProcessMaterial(i);
}

void CModel::ResetMaterial(int nMaterial) {
    if (M_bCreated && M_aMaterials && nMaterial >= 0 && nMaterial < M_nMaterialCount)
        P_ResetMaterial(M_aMaterials[nMaterial]);
}

void CModel::ResetMaterialList() {
    for (int32_t i = 0; i < GetMaterialCount(); ++i) ResetMaterial(i);
}

// Records are matched to objects by name, and names that no object has are skipped. A material
// record overwrites the whole material that its object uses, so if several objects share one
// material index, the last matching record wins.
int CModel::ApplyVXM(const VX_VXM_FILE_TYPE* pRecord) {
    if (!M_bCreated || !pRecord) return VXC_RESULT_BAD_PARAMS;
    for (int32_t r = 0; pRecord->pMaterials && r < pRecord->nMaterialCount; ++r) {
        const VX_VXM_MATERIAL_TYPE& from = pRecord->pMaterials[r];
        const int nObject = FindObjectByName(from.name.szText);
        if (nObject < 0) continue;
        VX_MATERIAL_TYPE* pMaterial = GetMaterial(M_GetObjectMaterialIndex(nObject));
        if (!pMaterial || M_GetObjectMaterialIndex(nObject) < 0) continue;
        VX_MATERIAL_TYPE& m = *pMaterial;
        m.fOpacity = from.fOpacity;
        m.fFadeMin = from.fFadeMin;
        m.fFadeMax = from.fFadeMax;
        m.fFadeStep = from.fFadeStep;
        // The fade restarts in the forward direction. The motion blocks copied below come across
        // whole, including their reversing state.
        m.bFadeReversing = 0;
        // The flags are replaced whole, so the fade and motion bits all come from the file.
        m.nFlags = from.nFlags;
        m.bTwoSided = from.bTwoSided;
        m.bTerrain = from.nTerrainStyle;
        m.fTerrainOffset = from.fTerrainOffset;
        m.fTerrainScale = from.fTerrainScale;
        m.lightMaterial.ambientDiffuse = P_ModelRgba(from.fColor);
        m.lightMaterial.specular = P_ModelRgba(from.fSpecular);
        m.lightMaterial.fShininess = from.fShininess;
        m.nEnvMode = P_ModeFromCode(from.nTexEnvMode);
        P_LayerFromVXM(m.layer0, from.aLayers[0], M_pTexturePool);
        P_LayerFromVXM(m.layer1, from.aLayers[1], M_pTexturePool);
        P_LayerFromVXM(m.layer2, from.aLayers[2], M_pTexturePool);
        P_LayerFromVXM(m.layer3, from.aLayers[3], M_pTexturePool);
        m.motion0 = from.aMotion[0];
        m.motion1 = from.aMotion[1];
    }
    // Shadow settings are applied in a separate pass over object records, whether or not a
    // material record named the same object.
    for (int32_t r = 0; pRecord->pObjects && r < pRecord->nObjectCount; ++r) {
        const VX_VXM_OBJECT_TYPE& from = pRecord->pObjects[r];
        const int nObject = FindObjectByName(from.name.szText);
        if (nObject < 0) continue;
        M_aObjects[nObject].nShadowMode = from.nShadowMode;
        M_aObjects[nObject].shadowAdjust = CVector3(from.fShadowAdjust);
    }
    return VXC_RESULT_OK;
}

// One object record is written per object, and one material record per object that has a material.
// Material records carry their object's name, so ApplyVXM can find the object again.
int CModel::SaveVXM(const char* szFileName) {
    if (!szFileName || !M_bCreated) return VXC_RESULT_BAD_PARAMS;
    VX_VXM_FILE_TYPE record = {};
    // Six bytes copy the five magic characters and their terminator.
    std::memcpy(record.szMagic, "VXM13", 6);
    // Objects with a material are counted first, so the material array is allocated at its exact
    // size.
    int32_t nMaterials = 0;
    for (int32_t i = 0; i < M_nObjectCount; ++i)
        if (GetObjectMaterial(i)) ++nMaterials;
    bool bOk = true;
    if (nMaterials > 0) {
        record.pMaterials = P_ModelAlloc<VX_VXM_MATERIAL_TYPE>(nMaterials);
        bOk = record.pMaterials != nullptr;
        if (bOk) record.nMaterialCount = nMaterials;
    }
    if (bOk && M_nObjectCount > 0) {
        record.pObjects = P_ModelAlloc<VX_VXM_OBJECT_TYPE>(M_nObjectCount);
        bOk = record.pObjects != nullptr;
        if (bOk) record.nObjectCount = M_nObjectCount;
    }
    // Object records are indexed by the object index i. Material records are packed through
    // nRecord, so objects without a material leave no gap.
    int32_t nRecord = 0;
    for (int32_t i = 0; bOk && i < M_nObjectCount; ++i) {
        const VX_MODEL_OBJECT_TYPE& object = M_aObjects[i];
        const char* szName = GetObjectName(i);
        const size_t nNameLength = szName ? std::strlen(szName) : 0;
        VX_VXM_OBJECT_TYPE& o = record.pObjects[i];
        bOk = P_SetText(o.name, szName, nNameLength);
        o.nShadowMode = object.nShadowMode;
        o.fShadowAdjust[0] = object.shadowAdjust.x;
        o.fShadowAdjust[1] = object.shadowAdjust.y;
        o.fShadowAdjust[2] = object.shadowAdjust.z;
        const VX_MATERIAL_TYPE* pMaterial = GetObjectMaterial(i);
        // After a failed text allocation the loop condition ends the walk. What was already
        // allocated is released by G_FreeVXM below.
        if (!bOk || !pMaterial) continue;
        const VX_MATERIAL_TYPE& m = *pMaterial;
        VX_VXM_MATERIAL_TYPE& to = record.pMaterials[nRecord++];
        bOk = P_SetText(to.name, szName, nNameLength);
        const VX_COLOR_RGBA_TYPE& c = m.lightMaterial.ambientDiffuse;
        const VX_COLOR_RGBA_TYPE& s = m.lightMaterial.specular;
        const float aColor[4] = {c.r, c.g, c.b, c.a};
        const float aSpecular[4] = {s.r, s.g, s.b, s.a};
        for (int k = 0; k < 4; ++k) {
            to.fColor[k] = aColor[k];
            to.fSpecular[k] = aSpecular[k];
        }
        to.fShininess = m.lightMaterial.fShininess;
        to.nTexEnvMode = P_CodeFromMode(m.nEnvMode);
        to.nFlags = m.nFlags;
        to.fOpacity = m.fOpacity;
        to.fFadeMin = m.fFadeMin;
        to.fFadeMax = m.fFadeMax;
        to.fFadeStep = m.fFadeStep;
        to.bTwoSided = m.bTwoSided;
        to.nTerrainStyle = m.bTerrain;
        to.fTerrainOffset = m.fTerrainOffset;
        to.fTerrainScale = m.fTerrainScale;
        to.aMotion[0] = m.motion0;
        to.aMotion[1] = m.motion1;
        // The layers are converted in order and stop at the first failure. A failed earlier step
        // skips all four.
        bOk = bOk && P_LayerToVXM(to.aLayers[0], m.layer0, M_pTexturePool) &&
              P_LayerToVXM(to.aLayers[1], m.layer1, M_pTexturePool) &&
              P_LayerToVXM(to.aLayers[2], m.layer2, M_pTexturePool) &&
              P_LayerToVXM(to.aLayers[3], m.layer3, M_pTexturePool);
    }
    // On a memory failure nothing is saved and VXC_RESULT_OUT_OF_MEMORY is returned. In both cases
    // G_FreeVXM releases the arrays and texts built here.
    const int nResult = bOk ? G_SaveVXM(szFileName, &record) : VXC_RESULT_OUT_OF_MEMORY;
    G_FreeVXM(&record);
    return nResult;
}
