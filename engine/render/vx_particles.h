// Particle systems: CParticleSystem holds an array of particles and two callbacks (a reset or start
// function and a process function) that get the particles, their count and a settings pointer. Five
// built-in functions come with the engine (Explosion, Rise, Fountain, Stars, Shooter), each with a
// parameter record filled from a short script of key-and-value lines, a default script, a start callback
// and a process callback.
//
// Times are milliseconds of G_TimerGetMilliseconds. A parked particle sits at 1e37 in every component.
#ifndef VX_PARTICLES_H
#define VX_PARTICLES_H

#include <cstdint>

#include "engine/math/vx_vector.h"
#include "engine/render/vx_params.h"
#include "engine/vx_api.h"

class CTexture;

// One particle.
struct VX_PARTICLE_TYPE {
    VX_COLOR_RGBA_TYPE color;  // drawn colour and alpha
    CVector3 position;         // relative to the system's draw position
    CVector3 velocity;         // added to the position each turn (Fountain: direction x, speed, direction z)
    uint64_t nTime;            // end of life, release time or next switch time (ms)
    float fFadeValue;          // Explosion: alpha base; Stars: alpha step per turn
    uint8_t nPhase;            // Fountain: 0 rising, 1 falling; Stars: 0 shining, 1 fading out
    bool bAlive;               // only alive particles are drawn
};

// Start and process callbacks: 1 ok, 1003 (VX_RESULT_PARTICLES_DEAD) when all particles are dead, 3 for
// null particles or settings.
typedef int (*VX_PARTICLE_FUNC_TYPE)(VX_PARTICLE_TYPE* pParticles, unsigned int nCount, void* pSettings);

// The built-in functions.
enum VX_PARTICLE_FUNCTION_ENUM : uint8_t {
    VX_PARTICLE_FUNC_EXPLOSION = 0,
    VX_PARTICLE_FUNC_RISE = 1,
    VX_PARTICLE_FUNC_FOUNTAIN = 2,
    VX_PARTICLE_FUNC_STARS = 3,
    VX_PARTICLE_FUNC_SHOOTER = 4,
};

// Parameter records of the built-in functions; the script key of every field is given beside it.
struct VX_PARTICLE_EXPLODE_PARAMS {
    uint64_t nStartTime;                       // set by the start callback, cleared by the script reader
    VX_CLAMP_TYPE<VX_COLOR_RGBA_TYPE> color;   // min_r .. min_a, max_r .. max_a
    uint64_t nLifeMin;                         // life_min_ms
    uint64_t nLifeMax;                         // life_max_ms
    VX_CLAMP_TYPE<CVector3> velocity;          // vel_min_x .. vel_min_z, vel_max_x .. vel_max_z
    bool bFadeAlpha;                           // fade_alpha
};

struct VX_PARTICLE_RISE_PARAMS {
    VX_CLAMP_TYPE<VX_COLOR_RGBA_TYPE> color;  // min_r .. max_a
    VX_CLAMP_TYPE<int> releaseWait;           // release_wait_min, release_wait_max (ms)
    VX_CLAMP_TYPE<float> velocityY;           // velocity_min_y, velocity_max_y
    VX_CLAMP_TYPE<float> offsetXZ;            // offset_min_xz, offset_max_xz
    float fMaxDistance;                       // max_distance
    bool bRecycle;                            // recycle
};

struct VX_PARTICLE_FOUNTAIN_PARAMS {
    VX_CLAMP_TYPE<VX_COLOR_RGBA_TYPE> color;  // min_r .. max_a
    VX_CLAMP_TYPE<int> releaseWait;           // release_wait_min, release_wait_max (ms)
    VX_CLAMP_TYPE<float> offsetXZ;            // offset_min_xz, offset_max_xz
    VX_CLAMP_TYPE<float> speed;               // velocity_min, velocity_max
    float fArcMultiplier;                     // arc_multiplier
    float fMaxRise;                           // max_rise
    float fMaxFall;                           // max_fall
};

struct VX_PARTICLE_STARS_PARAMS {
    VX_CLAMP_TYPE<VX_COLOR_RGBA_TYPE> color;  // min_r .. max_a
    VX_CLAMP_TYPE<int> switchWait;            // switch_wait_min, switch_wait_max (ms)
    VX_CLAMP_TYPE<CVector3> offset;           // offset_min_x .. offset_min_z, offset_max_x .. offset_max_z
    bool bFadeAlpha;                          // fade_alpha
    bool bGrayscaleOnly;                      // grayscale_only
};

// Begins as the Rise record does (colour range, release wait range): one start callback serves both.
struct VX_PARTICLE_SHOOTER_PARAMS {
    VX_CLAMP_TYPE<VX_COLOR_RGBA_TYPE> color;  // min_r .. max_a
    VX_CLAMP_TYPE<int> releaseWait;           // release_wait_min, release_wait_max (ms)
    VX_CLAMP_TYPE<float> velocityX;           // velocity_min_x, velocity_max_x
    VX_CLAMP_TYPE<float> velocityY;           // velocity_min_y, velocity_max_y
    VX_CLAMP_TYPE<float> velocityZ;           // velocity_min_z, velocity_max_z
    VX_CLAMP_TYPE<float> offsetXZ;            // offset_min_xz, offset_max_xz
    float fMaxDistance;                       // max_distance
    bool bRecycle;                            // recycle
};

class VX_API CParticleSystem {
public:
    // 64 zeroed particles, all in use.
    CParticleSystem();
    // That many zeroed particles, all in use.
    explicit CParticleSystem(unsigned int nCount);
    // Copies every particle and field; the settings record is shared, not copied.
    CParticleSystem(const CParticleSystem& other);
    CParticleSystem& operator=(const CParticleSystem& other);
    ~CParticleSystem();

    // A count above the allocated number replaces the array by a new zeroed one (the old particles are
    // lost); the count is set. False only when the new array cannot be had (nothing changes then).
    bool SetCount(unsigned int nCount);
    // Run the reset (start) or process function on the particles in use; 0 when not initialised or
    // without the function.
    int Reset();
    int Process();
    // Draws the particles relative to the position: 10 when not initialised or in sprite mode without a
    // sprite list; otherwise the particle draw's result.
    int Draw(const CVector3& position);

    void SetSize(float fSize) { M_fSize = fSize; }
    float GetSize() const { return M_fSize; }
    // 1 no blending, 2 alpha blending, any other value additive.
    void SetBlendMode(uint8_t nMode) { M_nBlendMode = nMode; }
    uint8_t GetBlendMode() const { return M_nBlendMode; }
    void SetSpriteMode(bool bOn) { M_bSpriteMode = bOn; }
    bool GetSpriteMode() const { return M_bSpriteMode; }
    // The caller's array of textures for sprite mode; it must outlive the system's use of it.
    void SetSpriteList(CTexture** ppList) { M_ppSpriteList = ppList; }
    CTexture** GetSpriteList() const { return M_ppSpriteList; }
    void SetSpriteIndex(uint16_t nIndex) { M_nSpriteIndex = nIndex; }
    uint16_t GetSpriteIndex() const { return M_nSpriteIndex; }
    void SetResetFunc(VX_PARTICLE_FUNC_TYPE pfnFunc) { M_pfnReset = pfnFunc; }
    void SetProcessFunc(VX_PARTICLE_FUNC_TYPE pfnFunc) { M_pfnProcess = pfnFunc; }
    VX_PARTICLE_FUNC_TYPE GetResetFunc() const { return M_pfnReset; }
    VX_PARTICLE_FUNC_TYPE GetProcessFunc() const { return M_pfnProcess; }
    // The record handed to both functions; it must outlive the system's use of it.
    void SetFuncSettings(void* pSettings) { M_pSettings = pSettings; }
    void* GetFuncSettings() const { return M_pSettings; }
    VX_PARTICLE_TYPE* GetParticles() const { return M_pParticles; }
    unsigned int GetCount() const { return M_nCount; }
    unsigned int GetAllocated() const { return M_nAllocated; }
    bool IsInit() const { return M_bInit; }

private:
    // A zeroed array of nCount particles in place of the current one; false (nothing changed) when it
    // cannot be had.
    bool M_Allocate(unsigned int nCount);
    void M_Free();
    void M_CopyFrom(const CParticleSystem& other);

    VX_PARTICLE_TYPE* M_pParticles = nullptr;
    CTexture** M_ppSpriteList = nullptr;
    uint16_t M_nSpriteIndex = 0;
    uint32_t M_nAllocated = 0;
    uint32_t M_nCount = 0;
    float M_fSize = 1.0f;
    uint8_t M_nBlendMode = 1;
    bool M_bSpriteMode = true;
    bool M_bInit = false;
    VX_PARTICLE_FUNC_TYPE M_pfnReset = nullptr;
    VX_PARTICLE_FUNC_TYPE M_pfnProcess = nullptr;
    void* M_pSettings = nullptr;
};

// "Explosion", "Rise", "Fountain", "Stars", "Shooter"; "Unknown Function" for another id.
VX_API const char* G_ParticleGetFunctionName(uint8_t nId);
// A zero-filled parameter record of the function from the memory manager, and its size in bytes: 1; 17
// when memory runs out (record null); 3 for a null out-pointer or another id (record null, size 0). The
// caller frees the record with the memory manager.
VX_API int G_ParticleAllocParams(uint8_t nId, void** ppParams, uint16_t* pSize);
// Fills the function's record from a script: 1; 3 for a null record or text or another id; 0 when the
// text cannot be parsed.
VX_API int G_ParticleScriptInit(uint8_t nId, void* pParams, const char* szScript);
// Copies the function's default script and its terminator: 1; 3 for a null buffer, size 0 or another id;
// 8 when the buffer is too small (nothing copied).
VX_API int G_ParticleGenerateDefScript(uint8_t nId, char* szBuffer, int nSize);
// Installs the function's start and process callbacks: 1; 3 for a null system; another id clears both
// and gives 3. The settings pointer is left to the caller.
VX_API int G_ParticleBindToSystem(uint8_t nId, CParticleSystem* pSystem);

// Script readers: 1; 3 for a null record or text; 0 when the text cannot be parsed. Lines are split at
// carriage returns and line feeds, a line at tabs and blanks; the first token (in lower case) is the key,
// the second the value; lines with fewer tokens and unknown keys are ignored, later lines win. A value
// whose text is not of the key's type (float, int, unsigned 64-bit or bool) stores 0 or false.
VX_API int G_ParticleExplodeScriptInit(void* pParams, const char* szScript);
VX_API int G_ParticleRiseScriptInit(void* pParams, const char* szScript);
VX_API int G_ParticleFountainScriptInit(void* pParams, const char* szScript);
VX_API int G_ParticleStarsScriptInit(void* pParams, const char* szScript);
VX_API int G_ParticleShooterScriptInit(void* pParams, const char* szScript);

// Default-script copiers: as G_ParticleGenerateDefScript for one function.
VX_API int G_ParticleExplodeGenDefScript(char* szBuffer, int nSize);
VX_API int G_ParticleRiseGenDefScript(char* szBuffer, int nSize);
VX_API int G_ParticleFountainGenDefScript(char* szBuffer, int nSize);
VX_API int G_ParticleStarsGenDefScript(char* szBuffer, int nSize);
VX_API int G_ParticleShooterGenDefScript(char* szBuffer, int nSize);

// Start and process callbacks of the built-in functions (settings: the function's parameter record).
VX_API int G_ParticleExplodeStart(VX_PARTICLE_TYPE* pParticles, unsigned int nCount, void* pSettings);
VX_API int G_ParticleExplodeProcess(VX_PARTICLE_TYPE* pParticles, unsigned int nCount, void* pSettings);
VX_API int G_ParticleRiseStart(VX_PARTICLE_TYPE* pParticles, unsigned int nCount, void* pSettings);
VX_API int G_ParticleRiseProcess(VX_PARTICLE_TYPE* pParticles, unsigned int nCount, void* pSettings);
VX_API int G_ParticleFountainStart(VX_PARTICLE_TYPE* pParticles, unsigned int nCount, void* pSettings);
VX_API int G_ParticleFountainProcess(VX_PARTICLE_TYPE* pParticles, unsigned int nCount, void* pSettings);
VX_API int G_ParticleStarsStart(VX_PARTICLE_TYPE* pParticles, unsigned int nCount, void* pSettings);
VX_API int G_ParticleStarsProcess(VX_PARTICLE_TYPE* pParticles, unsigned int nCount, void* pSettings);
// The Rise start (the Shooter record begins as the Rise record does).
VX_API int G_ParticleShooterStart(VX_PARTICLE_TYPE* pParticles, unsigned int nCount, void* pSettings);
VX_API int G_ParticleShooterProcess(VX_PARTICLE_TYPE* pParticles, unsigned int nCount, void* pSettings);

// For tests that need repeatable effects: a non-zero seed makes every particle generator start from
// that seed (the start callbacks' generators on every call, the process generators from their next use
// on); 0 puts back seeding from the clock. Seed 1 is the generator's default seed and is not usable here.
VX_API void P_ParticleSetFixedSeed(uint32_t nSeed);

#endif
