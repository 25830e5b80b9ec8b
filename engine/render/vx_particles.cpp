// Particle systems and the five built-in particle functions.
#include "engine/render/vx_particles.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/vxc_memory.h"
#include "core/vxc_parser.h"
#include "core/vxc_random.h"
#include "core/vxc_timer.h"
#include "engine/render/vx_draw_recorder.h"
#include "engine/render/vx_drawhelp.h"

// ----- CParticleSystem -----

namespace {

// This is the capacity the default constructor allocates.
constexpr unsigned int P_DEFAULT_PARTICLES = 64;

}  // namespace

CParticleSystem::CParticleSystem() { M_Allocate(P_DEFAULT_PARTICLES); }

CParticleSystem::CParticleSystem(unsigned int nCount) { M_Allocate(nCount); }

CParticleSystem::CParticleSystem(const CParticleSystem& other) { M_CopyFrom(other); }

// The self-assignment guard matters because M_Free would otherwise release the very buffer
// M_CopyFrom is about to copy.
CParticleSystem& CParticleSystem::operator=(const CParticleSystem& other) {
    if (this != &other) {
        M_Free();
        M_CopyFrom(other);
    }
    return *this;
}

CParticleSystem::~CParticleSystem() { M_Free(); }

// The new buffer is allocated before the old one is freed, so a failed allocation returns false
// and leaves the current buffer, count and state untouched. A count of 0 frees the buffer and
// leaves the system uninitialised, yet still returns true.
bool CParticleSystem::M_Allocate(unsigned int nCount) {
    VX_PARTICLE_TYPE* pNew = nullptr;
    if (nCount > 0) {
        pNew = static_cast<VX_PARTICLE_TYPE*>(G_GetMemoryManager()->AllocArray(sizeof(VX_PARTICLE_TYPE), nCount));
        if (!pNew) return false;
    }
    M_Free();
    M_pParticles = pNew;
    M_nAllocated = nCount;
    M_nCount = nCount;
    M_bInit = pNew != nullptr;
    return true;
}

void CParticleSystem::M_Free() {
    if (M_pParticles) G_GetMemoryManager()->Free(M_pParticles);
    M_pParticles = nullptr;
    M_nAllocated = 0;
    M_nCount = 0;
    M_bInit = false;
}

void CParticleSystem::M_CopyFrom(const CParticleSystem& other) {
    // The sprite list, the functions and the settings block are shared by pointer, so both systems
    // drive the same parameters. Only the particle array is copied.
    M_ppSpriteList = other.M_ppSpriteList;
    M_nSpriteIndex = other.M_nSpriteIndex;
    M_fSize = other.M_fSize;
    M_nBlendMode = other.M_nBlendMode;
    M_bSpriteMode = other.M_bSpriteMode;
    M_pfnReset = other.M_pfnReset;
    M_pfnProcess = other.M_pfnProcess;
    M_pSettings = other.M_pSettings;
    // When the other system has no particles or the allocation fails, the copy keeps its settings
    // but has no particles and stays uninitialised.
    if (other.M_pParticles && M_Allocate(other.M_nAllocated)) {
        std::memcpy(M_pParticles, other.M_pParticles, sizeof(VX_PARTICLE_TYPE) * other.M_nAllocated);
        M_nCount = other.M_nCount;
    }
}

// The buffer only grows. A smaller count keeps the buffer and just lowers M_nCount. A larger count
// reallocates, and the earlier particle data is not carried over.
bool CParticleSystem::SetCount(unsigned int nCount) {
    if (nCount > M_nAllocated || !M_pParticles) {
        if (!M_Allocate(nCount)) return false;
    }
    M_nCount = nCount;
    return true;
}

// The start function receives only the M_nCount particles in use and the shared settings block. It
// returns 0 when there is no buffer or no function.
int CParticleSystem::Reset() {
    if (!M_bInit || !M_pfnReset) return 0;
    return M_pfnReset(M_pParticles, M_nCount, M_pSettings);
}

// This is called once per update. The built-in process functions move particles by one velocity
// step per call, not per elapsed millisecond.
int CParticleSystem::Process() {
    if (!M_bInit || !M_pfnProcess) return 0;
    return M_pfnProcess(M_pParticles, M_nCount, M_pSettings);
}

// ----- Random numbers -----

namespace {

// A seed of 0 means no fixed seed: generators are seeded from the timer instead.
uint32_t s_nFixedSeed = 0;

// With a fixed seed, every generator starts from the same seed and the draws repeat from run to
// run. Otherwise the timer ticks seed the generator, which is then randomised.
void P_Seed(CRandom& random) {
    if (s_nFixedSeed != 0) {
        random.SetRandomSeed(s_nFixedSeed);
        return;
    }
    random.SetRandomSeed(static_cast<uint32_t>(G_TimerGetTicks()));
    random.Randomize();
}

// One generator per process function, made on first use.
struct P_PROCESS_RANDOM_TYPE {
    CRandom random;
    bool bMade = false;
};
// There is one entry per built-in function, indexed by VX_PARTICLE_FUNCTION_ENUM, so each process
// function keeps its own sequence from call to call.
P_PROCESS_RANDOM_TYPE s_aProcessRandom[5];

CRandom* P_ProcessRandom(VX_PARTICLE_FUNCTION_ENUM nId) {
    P_PROCESS_RANDOM_TYPE& entry = s_aProcessRandom[nId];
    // Without a fixed seed, a generator whose seed still equals the default seed is seeded again,
    // even when it has already been made.
    if (!entry.bMade || (s_nFixedSeed == 0 && entry.random.GetRandomSeed() == CRandom::GetDefRandomSeed())) {
        P_Seed(entry.random);
        entry.bMade = true;
    }
    return &entry.random;
}

// The end of a wait of nWait ms from now; a wait below 0 counts as none.
uint64_t P_After(uint64_t nNow, int nWait) { return nWait > 0 ? nNow + static_cast<uint64_t>(nWait) : nNow; }

// A parked particle stays at the position CVector3::Infinity gives until a release places it
// again.
void P_Park(VX_PARTICLE_TYPE& particle) { particle.position.Infinity(); }

// Single-precision bits 0xC0C90FDA and 0x40C90FDA.
constexpr VX_CLAMP_TYPE<float> P_FULL_TURN = {-VX_TWO_PI, VX_TWO_PI};
constexpr VX_CLAMP_TYPE<float> P_UNIT_RANGE = {0.0f, 1.0f};

}  // namespace

// Clearing bMade makes each process generator reseed on its next use. The start functions call
// P_Seed on a fresh generator every time, so they take the new seed at once.
void P_ParticleSetFixedSeed(uint32_t nSeed) {
    s_nFixedSeed = nSeed;
    for (P_PROCESS_RANDOM_TYPE& entry : s_aProcessRandom) entry.bMade = false;
}

// ----- Explosion -----

int G_ParticleExplodeStart(VX_PARTICLE_TYPE* pParticles, unsigned int nCount, void* pSettings) {
    // The start time is written into the shared settings, so the process step must use the same
    // block. Every particle starts alive at the origin, fully opaque, with a random velocity.
    if (!pParticles || !pSettings) return VXC_RESULT_BAD_PARAMS;
    auto* pParams = static_cast<VX_PARTICLE_EXPLODE_PARAMS*>(pSettings);
    CRandom random;
    P_Seed(random);
    pParams->nStartTime = G_TimerGetMilliseconds();
    for (unsigned int i = 0; i < nCount; ++i) {
        VX_PARTICLE_TYPE& p = pParticles[i];
        p.bAlive = true;
        p.nPhase = 0;
        p.position.Zero();
        p.color = G_GenRandomColor(&random, pParams->color);
        p.color.a = 1.0f;
        p.fFadeValue = 1.0f;
        p.velocity = G_GenRandomVector(&random, pParams->velocity);
        // Life is drawn with nLifeMax as the bound and then raised to nLifeMin. Example: nLifeMin
        // 1000 and a draw of 700 give a death time of start plus 1000.
        uint64_t nLife = random.Random(static_cast<uint32_t>(pParams->nLifeMax));
        if (nLife < pParams->nLifeMin) nLife = pParams->nLifeMin;
        p.nTime = pParams->nStartTime + nLife;
    }
    return VXC_RESULT_OK;
}

int G_ParticleExplodeProcess(VX_PARTICLE_TYPE* pParticles, unsigned int nCount, void* pSettings) {
    if (!pParticles || !pSettings) return VXC_RESULT_BAD_PARAMS;
    const auto* pParams = static_cast<const VX_PARTICLE_EXPLODE_PARAMS*>(pSettings);
    const uint64_t nNow = G_TimerGetMilliseconds();
    bool bAnyAlive = false;
    for (unsigned int i = 0; i < nCount; ++i) {
        VX_PARTICLE_TYPE& p = pParticles[i];
        p.position += p.velocity;
        if (pParams->bFadeAlpha) {
            // fFadeValue starts at 1, so alpha falls from 1 as G_PercentF of the time between
            // start and death grows.
            p.color.a = p.fFadeValue - G_PercentF(static_cast<float>(pParams->nStartTime), static_cast<float>(p.nTime),
                                                  static_cast<float>(nNow));
        }
        // Dead particles are never revived, so the explosion ends once every particle's time has
        // passed.
        if (nNow >= p.nTime) {
            p.bAlive = false;
            p.color.a = 0.0f;
            P_Park(p);
        }
        if (p.bAlive) bAnyAlive = true;
    }
    // VX_RESULT_PARTICLES_DEAD tells the caller that the effect has finished.
    return bAnyAlive ? static_cast<int>(VXC_RESULT_OK) : static_cast<int>(VX_RESULT_PARTICLES_DEAD);
}

// ----- Rise, Shooter and Fountain starts -----

namespace {

// Every particle waits, parked, for its release.
void P_ReleaseStart(VX_PARTICLE_TYPE* pParticles, unsigned int nCount, VX_CLAMP_TYPE<VX_COLOR_RGBA_TYPE>& color,
                    VX_CLAMP_TYPE<int>& releaseWait) {
    // Every particle starts dead and parked, with a release time of now plus a random wait. Its
    // colour is drawn now; its position and velocity are set later by the process function when it
    // is released.
    CRandom random;
    P_Seed(random);
    const uint64_t nNow = G_TimerGetMilliseconds();
    for (unsigned int i = 0; i < nCount; ++i) {
        VX_PARTICLE_TYPE& p = pParticles[i];
        p.bAlive = false;
        p.nTime = P_After(nNow, G_GenRandomInt(&random, releaseWait));
        p.color = G_GenRandomColor(&random, color);
        P_Park(p);
        p.velocity.Zero();
        p.nPhase = 0;
        p.fFadeValue = 0.0f;
    }
}

}  // namespace

int G_ParticleRiseStart(VX_PARTICLE_TYPE* pParticles, unsigned int nCount, void* pSettings) {
    if (!pParticles || !pSettings) return VXC_RESULT_BAD_PARAMS;
    auto* pParams = static_cast<VX_PARTICLE_RISE_PARAMS*>(pSettings);
    P_ReleaseStart(pParticles, nCount, pParams->color, pParams->releaseWait);
    return VXC_RESULT_OK;
}

// Shooter reads its settings through the Rise parameter type for colour and release wait.
int G_ParticleShooterStart(VX_PARTICLE_TYPE* pParticles, unsigned int nCount, void* pSettings) {
    return G_ParticleRiseStart(pParticles, nCount, pSettings);
}

int G_ParticleFountainStart(VX_PARTICLE_TYPE* pParticles, unsigned int nCount, void* pSettings) {
    if (!pParticles || !pSettings) return VXC_RESULT_BAD_PARAMS;
    auto* pParams = static_cast<VX_PARTICLE_FOUNTAIN_PARAMS*>(pSettings);
    P_ReleaseStart(pParticles, nCount, pParams->color, pParams->releaseWait);
    return VXC_RESULT_OK;
}

// ----- Rise and Shooter -----

namespace {

// The common walk of Rise and Shooter: release waiting particles, move the living ones, retire those that
// left the cube. 1003 once every particle is finished (dead with time 0: no recycling).
template <typename PARAMS, typename RELEASE, typename OUTSIDE>
int P_RiseWalk(VX_PARTICLE_TYPE* pParticles, unsigned int nCount, PARAMS* pParams, CRandom* pRandom,
               RELEASE release, OUTSIDE outside) {
    // The absolute value is taken, so a negative max_distance gives the same cube as a positive
    // one.
    const uint64_t nNow = G_TimerGetMilliseconds();
    const float fLimit = std::fabs(pParams->fMaxDistance);
    bool bAllFinished = true;
    for (unsigned int i = 0; i < nCount; ++i) {
        VX_PARTICLE_TYPE& p = pParticles[i];
        if (!p.bAlive) {
            // A dead particle with time 0 is finished when recycling is off and is skipped. With
            // recycling on, time 0 releases it at once.
            if (p.nTime == 0 && !pParams->bRecycle) continue;
            if (nNow > p.nTime || p.nTime == 0) {
                p.bAlive = true;
                release(p);
            }
        } else {
            p.position += p.velocity;
            if (outside(p.position, fLimit)) {
                p.bAlive = false;
                // With recycling, the particle gets a new wait. Without it, time 0 marks it as
                // finished. The colour is drawn at retirement, so the next release shows the new
                // colour.
                p.nTime = pParams->bRecycle ? P_After(nNow, G_GenRandomInt(pRandom, pParams->releaseWait)) : 0;
                p.color = G_GenRandomColor(pRandom, pParams->color);
                P_Park(p);
            }
        }
        // A particle counts as finished only when it is dead with time 0. With recycling on, a
        // retired particle gets time now plus a wait, which is nonzero unless the clock reads 0,
        // so the walk keeps returning OK.
        if (p.bAlive || p.nTime != 0) bAllFinished = false;
    }
    return bAllFinished ? static_cast<int>(VX_RESULT_PARTICLES_DEAD) : static_cast<int>(VXC_RESULT_OK);
}

}  // namespace

int G_ParticleRiseProcess(VX_PARTICLE_TYPE* pParticles, unsigned int nCount, void* pSettings) {
    if (!pParticles || !pSettings) return VXC_RESULT_BAD_PARAMS;
    auto* pParams = static_cast<VX_PARTICLE_RISE_PARAMS*>(pSettings);
    CRandom* pRandom = P_ProcessRandom(VX_PARTICLE_FUNC_RISE);
    return P_RiseWalk(
        pParticles, nCount, pParams, pRandom,
        [&](VX_PARTICLE_TYPE& p) {
            // Example with velocity_min_y 0.10 and max 0.25: the magnitude goes up to 0.25 with a
            // random sign, and a negative or smaller value is raised to 0.10, so the rise speed
            // lies in 0.10 to 0.25. An offset range of 0 to 0 releases every particle at x = z =
            // 0.
            p.position.x = G_GenRandomVal(pRandom, pParams->offsetXZ);
            p.position.y = 0.0f;
            p.position.z = G_GenRandomVal(pRandom, pParams->offsetXZ);
            p.velocity = CVector3(0.0f, G_GenRandomVal(pRandom, pParams->velocityY), 0.0f);
        },
        [](const CVector3& pos, float fLimit) { return std::fabs(pos.y) >= fLimit; });
}

int G_ParticleShooterProcess(VX_PARTICLE_TYPE* pParticles, unsigned int nCount, void* pSettings) {
    if (!pParticles || !pSettings) return VXC_RESULT_BAD_PARAMS;
    auto* pParams = static_cast<VX_PARTICLE_SHOOTER_PARAMS*>(pSettings);
    CRandom* pRandom = P_ProcessRandom(VX_PARTICLE_FUNC_SHOOTER);
    return P_RiseWalk(
        pParticles, nCount, pParams, pRandom,
        [&](VX_PARTICLE_TYPE& p) {
            p.position.x = G_GenRandomVal(pRandom, pParams->offsetXZ);
            p.position.y = 0.0f;
            p.position.z = G_GenRandomVal(pRandom, pParams->offsetXZ);
            p.velocity.x = G_GenRandomVal(pRandom, pParams->velocityX);
            p.velocity.y = G_GenRandomVal(pRandom, pParams->velocityY);
            p.velocity.z = G_GenRandomVal(pRandom, pParams->velocityZ);
        },
        [](const CVector3& pos, float fLimit) {
            // A shooter particle retires as soon as any axis reaches the limit, so the test region
            // is a cube centred on the emitter.
            return std::fabs(pos.x) >= fLimit || std::fabs(pos.y) >= fLimit || std::fabs(pos.z) >= fLimit;
        });
}

// ----- Fountain -----

int G_ParticleFountainProcess(VX_PARTICLE_TYPE* pParticles, unsigned int nCount, void* pSettings) {
    // Fountain particles always recycle and the function never reports them dead.
    if (!pParticles || !pSettings) return VXC_RESULT_BAD_PARAMS;
    auto* pParams = static_cast<VX_PARTICLE_FOUNTAIN_PARAMS*>(pSettings);
    CRandom* pRandom = P_ProcessRandom(VX_PARTICLE_FUNC_FOUNTAIN);
    const uint64_t nNow = G_TimerGetMilliseconds();
    for (unsigned int i = 0; i < nCount; ++i) {
        VX_PARTICLE_TYPE& p = pParticles[i];
        if (!p.bAlive) {
            if (nNow > p.nTime) {
                p.bAlive = true;
                p.position.x = G_GenRandomVal(pRandom, pParams->offsetXZ);
                p.position.y = 0.0f;
                p.position.z = G_GenRandomVal(pRandom, pParams->offsetXZ);
                // A heading is drawn within a full turn on both sides and turned into a horizontal
                // direction.
                const float fAngle = G_GenRandomVal(pRandom, P_FULL_TURN);
                p.velocity = CVector3(std::sin(fAngle), 0.0f, std::cos(fAngle));
                // Sine and cosine already give a unit horizontal vector, since y is 0. The y
                // component is then reused to hold the speed, so velocity packs the direction in x
                // and z and the speed in y.
                p.velocity.Normalize();
                p.velocity.y = G_GenRandomVal(pRandom, pParams->speed);
            }
            continue;
        }
        const float fSpeed = p.velocity.y;
        // Rising: horizontal drift is scaled by sin(percent × π/2 × arc multiplier), so it starts
        // near 0 at the base and grows toward the top when the multiplier is 1.
        if (p.nPhase == 0) {
            const float fPercent = G_PercentF(0.0f, pParams->fMaxRise, p.position.y);
            const float c = std::sin(fPercent * VX_HALF_PI * pParams->fArcMultiplier);
            p.position.x += c * p.velocity.x * fSpeed;
            p.position.z += c * p.velocity.z * fSpeed;
            p.position.y += fSpeed;
            // At the top, y is snapped to fMaxRise so that the falling phase starts exactly from
            // it.
            if (fPercent >= 1.0f) {
                p.position.y = pParams->fMaxRise;
                p.nPhase = 1;
            }
        } else {
            // Falling: sin(p·π/2 + π/2) equals cos(p·π/2), which goes from 1 at the top to 0 at
            // fMaxFall, so horizontal drift slows as the particle drops.
            const float fPercent = G_PercentF(pParams->fMaxRise, pParams->fMaxFall, p.position.y);
            const float c = std::sin(fPercent * VX_HALF_PI + VX_HALF_PI);
            p.position.x += c * p.velocity.x * fSpeed;
            p.position.z += c * p.velocity.z * fSpeed;
            p.position.y -= fSpeed;
            // At the bottom the particle is parked, its phase returns to rising, and it gets a new
            // wait and colour.
            if (fPercent >= 1.0f) {
                p.bAlive = false;
                p.nPhase = 0;
                p.nTime = P_After(nNow, G_GenRandomInt(pRandom, pParams->releaseWait));
                p.color = G_GenRandomColor(pRandom, pParams->color);
                P_Park(p);
            }
        }
    }
    return VXC_RESULT_OK;
}

// ----- Stars -----

namespace {

// Alpha step per turn for a wait: 0.01, or 0 for no wait.
float P_StarStep(int nWait) {
    const float fWait = static_cast<float>(nWait);
    return G_PercentF(0.0f, fWait, fWait * 0.01f);
}

void P_StarColor(VX_PARTICLE_TYPE& p, VX_PARTICLE_STARS_PARAMS* pParams, CRandom* pRandom) {
    // In grayscale mode one value fills red, green and blue. A negative draw is raised to 0, so
    // the value lies in 0 to 1. Alpha is left for the caller to set.
    if (pParams->bGrayscaleOnly) {
        const float g = G_GenRandomVal(pRandom, P_UNIT_RANGE);
        p.color.r = p.color.g = p.color.b = g;
    } else {
        p.color = G_GenRandomColor(pRandom, pParams->color);
    }
}

}  // namespace

int G_ParticleStarsStart(VX_PARTICLE_TYPE* pParticles, unsigned int nCount, void* pSettings) {
    if (!pParticles || !pSettings) return VXC_RESULT_BAD_PARAMS;
    auto* pParams = static_cast<VX_PARTICLE_STARS_PARAMS*>(pSettings);
    CRandom random;
    P_Seed(random);
    const uint64_t nNow = G_TimerGetMilliseconds();
    for (unsigned int i = 0; i < nCount; ++i) {
        VX_PARTICLE_TYPE& p = pParticles[i];
        // Each star draws its wait, its alive state, its position and its colour. The position is
        // never changed again, so every star stays where it started.
        const int nWait = G_GenRandomInt(&random, pParams->switchWait);
        p.bAlive = random.Random(1) != 0;
        p.nTime = P_After(nNow, nWait);
        p.position = G_GenRandomVector(&random, pParams->offset);
        P_StarColor(p, pParams, &random);
        if (!pParams->bFadeAlpha) {
            p.color.a = 1.0f;
            p.fFadeValue = 0.0f;
        } else {
            p.color.a = 0.0f;
            // With fading, a live star starts transparent and fades in by fFadeValue on each call.
            // A dead star gets step 0 until it is released.
            p.fFadeValue = p.bAlive ? P_StarStep(nWait) : 0.0f;
        }
        p.velocity.Zero();
        p.nPhase = 0;
    }
    return VXC_RESULT_OK;
}

int G_ParticleStarsProcess(VX_PARTICLE_TYPE* pParticles, unsigned int nCount, void* pSettings) {
    if (!pParticles || !pSettings) return VXC_RESULT_BAD_PARAMS;
    auto* pParams = static_cast<VX_PARTICLE_STARS_PARAMS*>(pSettings);
    CRandom* pRandom = P_ProcessRandom(VX_PARTICLE_FUNC_STARS);
    const uint64_t nNow = G_TimerGetMilliseconds();
    for (unsigned int i = 0; i < nCount; ++i) {
        VX_PARTICLE_TYPE& p = pParticles[i];
        // The cycle is: dead and waiting, then alive fading in (phase 0), then alive fading out
        // (phase 1), then dead again. Each stage lasts its own wait drawn from switchWait.
        if (!p.bAlive) {
            if (nNow > p.nTime) {
                const int nWait = G_GenRandomInt(pRandom, pParams->switchWait);
                p.bAlive = true;
                p.nPhase = 0;
                p.nTime = P_After(nNow, nWait);
                P_StarColor(p, pParams, pRandom);
                if (pParams->bFadeAlpha) {
                    p.color.a = 0.0f;
                    p.fFadeValue = P_StarStep(nWait);
                }
            }
        } else if (p.nPhase == 0) {
            // Alpha grows on each call without a cap. It is set to exactly 1 when the switch to
            // fading out happens.
            if (pParams->bFadeAlpha) p.color.a += p.fFadeValue;
            if (nNow > p.nTime) {
                const int nWait = G_GenRandomInt(pRandom, pParams->switchWait);
                p.nPhase = 1;
                p.nTime = P_After(nNow, nWait);
                if (pParams->bFadeAlpha) {
                    p.color.a = 1.0f;
                    p.fFadeValue = P_StarStep(nWait);
                }
            }
        } else {
            // Alpha falls on each call with no floor until the wait ends.
            if (pParams->bFadeAlpha) p.color.a -= p.fFadeValue;
            if (nNow > p.nTime) {
                p.bAlive = false;
                p.nPhase = 0;
                // A star that goes dead keeps its position and colour; the colour is drawn again
                // when it is released.
                p.nTime = P_After(nNow, G_GenRandomInt(pRandom, pParams->switchWait));
            }
        }
    }
    // Stars never finish, so this function always returns OK.
    return VXC_RESULT_OK;
}

// ----- Scripts -----

namespace {

// The kind selects the extractor and the number of bytes written into the field.
enum P_VALUE_KIND_ENUM : uint8_t { P_FLOAT, P_INT, P_UINT64, P_BOOL };

struct P_SCRIPT_KEY_TYPE {
    const char* szKey;
    P_VALUE_KIND_ENUM nKind;
    // nOffset is the byte offset of the field inside the parameter record, which lets one
    // table-driven reader fill any of the five record types.
    size_t nOffset;
};

// These are the eight colour-range keys shared by every function's table.
#define P_COLOR_KEYS(RECORD)                                              \
    {"min_r", P_FLOAT, offsetof(RECORD, color.min.r)},                    \
        {"min_g", P_FLOAT, offsetof(RECORD, color.min.g)},                \
        {"min_b", P_FLOAT, offsetof(RECORD, color.min.b)},                \
        {"min_a", P_FLOAT, offsetof(RECORD, color.min.a)},                \
        {"max_r", P_FLOAT, offsetof(RECORD, color.max.r)},                \
        {"max_g", P_FLOAT, offsetof(RECORD, color.max.g)},                \
        {"max_b", P_FLOAT, offsetof(RECORD, color.max.b)},                \
    {                                                                     \
        "max_a", P_FLOAT, offsetof(RECORD, color.max.a)                   \
    }

const P_SCRIPT_KEY_TYPE s_aExplodeKeys[] = {
    P_COLOR_KEYS(VX_PARTICLE_EXPLODE_PARAMS),
    {"life_min_ms", P_UINT64, offsetof(VX_PARTICLE_EXPLODE_PARAMS, nLifeMin)},
    {"life_max_ms", P_UINT64, offsetof(VX_PARTICLE_EXPLODE_PARAMS, nLifeMax)},
    {"vel_min_x", P_FLOAT, offsetof(VX_PARTICLE_EXPLODE_PARAMS, velocity.min.x)},
    {"vel_min_y", P_FLOAT, offsetof(VX_PARTICLE_EXPLODE_PARAMS, velocity.min.y)},
    {"vel_min_z", P_FLOAT, offsetof(VX_PARTICLE_EXPLODE_PARAMS, velocity.min.z)},
    {"vel_max_x", P_FLOAT, offsetof(VX_PARTICLE_EXPLODE_PARAMS, velocity.max.x)},
    {"vel_max_y", P_FLOAT, offsetof(VX_PARTICLE_EXPLODE_PARAMS, velocity.max.y)},
    {"vel_max_z", P_FLOAT, offsetof(VX_PARTICLE_EXPLODE_PARAMS, velocity.max.z)},
    {"fade_alpha", P_BOOL, offsetof(VX_PARTICLE_EXPLODE_PARAMS, bFadeAlpha)},
};

const P_SCRIPT_KEY_TYPE s_aRiseKeys[] = {
    P_COLOR_KEYS(VX_PARTICLE_RISE_PARAMS),
    {"release_wait_min", P_INT, offsetof(VX_PARTICLE_RISE_PARAMS, releaseWait.min)},
    {"release_wait_max", P_INT, offsetof(VX_PARTICLE_RISE_PARAMS, releaseWait.max)},
    {"velocity_min_y", P_FLOAT, offsetof(VX_PARTICLE_RISE_PARAMS, velocityY.min)},
    {"velocity_max_y", P_FLOAT, offsetof(VX_PARTICLE_RISE_PARAMS, velocityY.max)},
    {"offset_min_xz", P_FLOAT, offsetof(VX_PARTICLE_RISE_PARAMS, offsetXZ.min)},
    {"offset_max_xz", P_FLOAT, offsetof(VX_PARTICLE_RISE_PARAMS, offsetXZ.max)},
    {"max_distance", P_FLOAT, offsetof(VX_PARTICLE_RISE_PARAMS, fMaxDistance)},
    {"recycle", P_BOOL, offsetof(VX_PARTICLE_RISE_PARAMS, bRecycle)},
};

const P_SCRIPT_KEY_TYPE s_aFountainKeys[] = {
    P_COLOR_KEYS(VX_PARTICLE_FOUNTAIN_PARAMS),
    {"release_wait_min", P_INT, offsetof(VX_PARTICLE_FOUNTAIN_PARAMS, releaseWait.min)},
    {"release_wait_max", P_INT, offsetof(VX_PARTICLE_FOUNTAIN_PARAMS, releaseWait.max)},
    {"offset_min_xz", P_FLOAT, offsetof(VX_PARTICLE_FOUNTAIN_PARAMS, offsetXZ.min)},
    {"offset_max_xz", P_FLOAT, offsetof(VX_PARTICLE_FOUNTAIN_PARAMS, offsetXZ.max)},
    {"velocity_min", P_FLOAT, offsetof(VX_PARTICLE_FOUNTAIN_PARAMS, speed.min)},
    {"velocity_max", P_FLOAT, offsetof(VX_PARTICLE_FOUNTAIN_PARAMS, speed.max)},
    {"arc_multiplier", P_FLOAT, offsetof(VX_PARTICLE_FOUNTAIN_PARAMS, fArcMultiplier)},
    {"max_rise", P_FLOAT, offsetof(VX_PARTICLE_FOUNTAIN_PARAMS, fMaxRise)},
    {"max_fall", P_FLOAT, offsetof(VX_PARTICLE_FOUNTAIN_PARAMS, fMaxFall)},
};

const P_SCRIPT_KEY_TYPE s_aStarsKeys[] = {
    P_COLOR_KEYS(VX_PARTICLE_STARS_PARAMS),
    {"switch_wait_min", P_INT, offsetof(VX_PARTICLE_STARS_PARAMS, switchWait.min)},
    {"switch_wait_max", P_INT, offsetof(VX_PARTICLE_STARS_PARAMS, switchWait.max)},
    {"offset_min_x", P_FLOAT, offsetof(VX_PARTICLE_STARS_PARAMS, offset.min.x)},
    {"offset_min_y", P_FLOAT, offsetof(VX_PARTICLE_STARS_PARAMS, offset.min.y)},
    {"offset_min_z", P_FLOAT, offsetof(VX_PARTICLE_STARS_PARAMS, offset.min.z)},
    {"offset_max_x", P_FLOAT, offsetof(VX_PARTICLE_STARS_PARAMS, offset.max.x)},
    {"offset_max_y", P_FLOAT, offsetof(VX_PARTICLE_STARS_PARAMS, offset.max.y)},
    {"offset_max_z", P_FLOAT, offsetof(VX_PARTICLE_STARS_PARAMS, offset.max.z)},
    {"fade_alpha", P_BOOL, offsetof(VX_PARTICLE_STARS_PARAMS, bFadeAlpha)},
    {"grayscale_only", P_BOOL, offsetof(VX_PARTICLE_STARS_PARAMS, bGrayscaleOnly)},
};

const P_SCRIPT_KEY_TYPE s_aShooterKeys[] = {
    P_COLOR_KEYS(VX_PARTICLE_SHOOTER_PARAMS),
    {"release_wait_min", P_INT, offsetof(VX_PARTICLE_SHOOTER_PARAMS, releaseWait.min)},
    {"release_wait_max", P_INT, offsetof(VX_PARTICLE_SHOOTER_PARAMS, releaseWait.max)},
    {"velocity_min_x", P_FLOAT, offsetof(VX_PARTICLE_SHOOTER_PARAMS, velocityX.min)},
    {"velocity_max_x", P_FLOAT, offsetof(VX_PARTICLE_SHOOTER_PARAMS, velocityX.max)},
    {"velocity_min_y", P_FLOAT, offsetof(VX_PARTICLE_SHOOTER_PARAMS, velocityY.min)},
    {"velocity_max_y", P_FLOAT, offsetof(VX_PARTICLE_SHOOTER_PARAMS, velocityY.max)},
    {"velocity_min_z", P_FLOAT, offsetof(VX_PARTICLE_SHOOTER_PARAMS, velocityZ.min)},
    {"velocity_max_z", P_FLOAT, offsetof(VX_PARTICLE_SHOOTER_PARAMS, velocityZ.max)},
    {"offset_min_xz", P_FLOAT, offsetof(VX_PARTICLE_SHOOTER_PARAMS, offsetXZ.min)},
    {"offset_max_xz", P_FLOAT, offsetof(VX_PARTICLE_SHOOTER_PARAMS, offsetXZ.max)},
    {"max_distance", P_FLOAT, offsetof(VX_PARTICLE_SHOOTER_PARAMS, fMaxDistance)},
    {"recycle", P_BOOL, offsetof(VX_PARTICLE_SHOOTER_PARAMS, bRecycle)},
};

#undef P_COLOR_KEYS

// Longer keys than this match no key of any function.
constexpr int P_MAX_KEY = 32;

// A value that fails the strict type test stores 0 or false, because that is the default given to
// the extractor. Example: "recycle 1" stores false, since "1" is not a bool. memcpy writes through
// the raw byte offset without relying on the field's alignment.
void P_StoreValue(void* pParams, const P_SCRIPT_KEY_TYPE& key, const char* szValue) {
    uint8_t* pField = static_cast<uint8_t*>(pParams) + key.nOffset;
    switch (key.nKind) {
        case P_FLOAT: {
            const float f = G_ExtractFloat(szValue, 0.0f);
            std::memcpy(pField, &f, sizeof(f));
            break;
        }
        case P_INT: {
            const int n = G_ExtractInt(szValue, 0);
            std::memcpy(pField, &n, sizeof(n));
            break;
        }
        case P_UINT64: {
            const uint64_t n = G_ExtractUInt64(szValue, 0);
            std::memcpy(pField, &n, sizeof(n));
            break;
        }
        case P_BOOL: {
            const bool b = G_ExtractBool(szValue, false);
            std::memcpy(pField, &b, sizeof(b));
            break;
        }
    }
}

template <size_t N>
int P_ReadScript(void* pParams, const char* szScript, const P_SCRIPT_KEY_TYPE (&aKeys)[N]) {
    if (!pParams || !szScript) return VXC_RESULT_BAD_PARAMS;
    CParser lines;
    // Lines split on CR and LF, words on tabs and spaces. Lines with fewer than two words are
    // skipped, and any words after the value are ignored.
    lines.SetSpaces("\r\n", 2);
    if (lines.SetTarget(szScript) != VXC_RESULT_OK) return VXC_RESULT_FAILED;
    CParser words;
    words.SetSpaces("\t ", 2);
    const int nLines = lines.GetTokenCount();
    for (int i = 0; i < nLines; ++i) {
        const char* szLine = lines.GetTokenCStr(i);
        if (!szLine || words.SetTarget(szLine) != VXC_RESULT_OK) continue;
        // The key must be shorter than P_MAX_KEY, which leaves room for the terminator in szKey.
        if (words.GetTokenCount() >= 2 && words.GetTokenLength(0) < P_MAX_KEY) {
            char szKey[P_MAX_KEY];
            const char* szWord = words.GetTokenCStr(0);
            int n = 0;
            // Keys are lowered in ASCII, so "Max_R" matches "max_r". Values keep their case, which
            // matters for the words "true" and "false".
            for (; szWord && szWord[n] && n < P_MAX_KEY - 1; ++n) {
                const char c = szWord[n];
                szKey[n] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            }
            szKey[n] = '\0';
            // Unknown keys are ignored, and a key that appears on several lines ends with the last
            // value.
            for (const P_SCRIPT_KEY_TYPE& key : aKeys) {
                if (std::strcmp(key.szKey, szKey) == 0) {
                    P_StoreValue(pParams, key, words.GetTokenCStr(1));
                    break;
                }
            }
        }
        // The word parser is cleared before it is pointed at the next line.
        words.ClearTarget();
    }
    // The result is OK even when no key matched. Fields that the script does not name keep their
    // earlier contents, so the record must already hold sensible values.
    return VXC_RESULT_OK;
}

// Default scripts: key, one or two tabs, value; lines end with a carriage return and line feed.
const char s_szExplodeScript[] =
    "fade_alpha\ttrue\r\n"
    "min_r\t\t0.0\r\nmin_g\t\t0.0\r\nmin_b\t\t0.0\r\nmin_a\t\t0.0\r\n"
    "max_r\t\t1.0\r\nmax_g\t\t1.0\r\nmax_b\t\t1.0\r\nmax_a\t\t1.0\r\n"
    "vel_min_x\t-0.25\r\nvel_min_y\t-0.25\r\nvel_min_z\t-0.25\r\n"
    "vel_max_x\t0.25\r\nvel_max_y\t0.25\r\nvel_max_z\t0.25\r\n"
    "life_min_ms\t1000\r\nlife_max_ms\t1200";

const char s_szRiseScript[] =
    "min_r\t\t0.0\r\nmin_g\t\t0.0\r\nmin_b\t\t0.0\r\nmin_a\t\t0.0\r\n"
    "max_r\t\t1.0\r\nmax_g\t\t1.0\r\nmax_b\t\t1.0\r\nmax_a\t\t1.0\r\n"
    "offset_min_xz\t0.0\r\noffset_max_xz\t0.0\r\n"
    "velocity_min_y\t0.10\r\nvelocity_max_y\t0.25\r\n"
    "release_wait_min\t0\r\nrelease_wait_max\t1000\r\n"
    "max_distance\t3.0\r\nrecycle\t\ttrue";

// max_fall is negative, so the falling phase runs from 3 above the emitter to 3 below it.
const char s_szFountainScript[] =
    "min_r\t\t0.0\r\nmin_g\t\t0.0\r\nmin_b\t\t0.0\r\nmin_a\t\t0.0\r\n"
    "max_r\t\t1.0\r\nmax_g\t\t1.0\r\nmax_b\t\t1.0\r\nmax_a\t\t1.0\r\n"
    "offset_min_xz\t-0.50\r\noffset_max_xz\t0.50\r\n"
    "velocity_min\t0.10\r\nvelocity_max\t0.25\r\n"
    "release_wait_min\t0\r\nrelease_wait_max\t1000\r\n"
    "arc_multiplier\t1.0\r\nmax_rise\t\t3.0\r\nmax_fall\t\t-3.0";

// This script sets no alpha keys, so the alpha range keeps whatever the parameter record already
// held.
const char s_szStarsScript[] =
    "min_r\t\t1.0\r\nmin_g\t\t1.0\r\nmin_b\t\t1.0\r\n"
    "max_r\t\t1.0\r\nmax_g\t\t1.0\r\nmax_b\t\t1.0\r\n"
    "switch_wait_min\t2000\r\nswitch_wait_max\t4000\r\n"
    "offset_min_x\t-10.0\r\noffset_min_y\t-10.0\r\noffset_min_z\t-10.0\r\n"
    "offset_max_x\t10.0\r\noffset_max_y\t10.0\r\noffset_max_z\t10.0\r\n"
    "fade_alpha\ttrue\r\ngrayscale_only\tfalse\r\n";

const char s_szShooterScript[] =
    "min_r\t\t1.0\r\nmin_g\t\t1.0\r\nmin_b\t\t1.0\r\nmin_a\t\t1.0\r\n"
    "max_r\t\t1.0\r\nmax_g\t\t1.0\r\nmax_b\t\t1.0\r\nmax_a\t\t1.0\r\n"
    "offset_min_xz\t0.0\r\noffset_max_xz\t0.0\r\n"
    "velocity_min_x\t0.0\r\nvelocity_max_x\t0.0\r\n"
    "velocity_min_y\t-0.10\r\nvelocity_max_y\t-0.25\r\n"
    "velocity_min_z\t0.0\r\nvelocity_max_z\t0.0\r\n"
    "release_wait_min\t1000\r\nrelease_wait_max\t1000\r\n"
    "max_distance\t3.0\r\nrecycle\t\ttrue";

// N includes the terminator, so the buffer must hold the whole text plus one byte; a smaller
// buffer gives VXC_RESULT_BAD_BUFFER and nothing is copied.
template <size_t N>
int P_CopyScript(char* szBuffer, int nSize, const char (&szScript)[N]) {
    if (!szBuffer || nSize <= 0) return VXC_RESULT_BAD_PARAMS;
    if (static_cast<size_t>(nSize) < N) return VXC_RESULT_BAD_BUFFER;
    std::memcpy(szBuffer, szScript, N);
    return VXC_RESULT_OK;
}

}  // namespace

int G_ParticleExplodeScriptInit(void* pParams, const char* szScript) {
    // Only the explosion record carries a start time. It is cleared here and stamped again by
    // G_ParticleExplodeStart.
    if (pParams) static_cast<VX_PARTICLE_EXPLODE_PARAMS*>(pParams)->nStartTime = 0;
    return P_ReadScript(pParams, szScript, s_aExplodeKeys);
}
int G_ParticleRiseScriptInit(void* pParams, const char* szScript) {
    return P_ReadScript(pParams, szScript, s_aRiseKeys);
}
int G_ParticleFountainScriptInit(void* pParams, const char* szScript) {
    return P_ReadScript(pParams, szScript, s_aFountainKeys);
}
int G_ParticleStarsScriptInit(void* pParams, const char* szScript) {
    return P_ReadScript(pParams, szScript, s_aStarsKeys);
}
int G_ParticleShooterScriptInit(void* pParams, const char* szScript) {
    return P_ReadScript(pParams, szScript, s_aShooterKeys);
}

int G_ParticleExplodeGenDefScript(char* szBuffer, int nSize) { return P_CopyScript(szBuffer, nSize, s_szExplodeScript); }
int G_ParticleRiseGenDefScript(char* szBuffer, int nSize) { return P_CopyScript(szBuffer, nSize, s_szRiseScript); }
int G_ParticleFountainGenDefScript(char* szBuffer, int nSize) {
    return P_CopyScript(szBuffer, nSize, s_szFountainScript);
}
int G_ParticleStarsGenDefScript(char* szBuffer, int nSize) { return P_CopyScript(szBuffer, nSize, s_szStarsScript); }
int G_ParticleShooterGenDefScript(char* szBuffer, int nSize) { return P_CopyScript(szBuffer, nSize, s_szShooterScript); }

// ----- Registry of the built-in functions -----

namespace {

struct P_PARTICLE_FUNCTION_TYPE {
    const char* szName;
    uint16_t nParamsSize;
    int (*pfnScriptInit)(void*, const char*);
    int (*pfnGenDefScript)(char*, int);
    VX_PARTICLE_FUNC_TYPE pfnStart;
    VX_PARTICLE_FUNC_TYPE pfnProcess;
};

// The row position is the function id used by the G_Particle functions below: Explosion 0, Rise 1,
// Fountain 2, Stars 3, Shooter 4.
const P_PARTICLE_FUNCTION_TYPE s_aFunctions[] = {
    {"Explosion", sizeof(VX_PARTICLE_EXPLODE_PARAMS), G_ParticleExplodeScriptInit, G_ParticleExplodeGenDefScript,
     G_ParticleExplodeStart, G_ParticleExplodeProcess},
    {"Rise", sizeof(VX_PARTICLE_RISE_PARAMS), G_ParticleRiseScriptInit, G_ParticleRiseGenDefScript,
     G_ParticleRiseStart, G_ParticleRiseProcess},
    {"Fountain", sizeof(VX_PARTICLE_FOUNTAIN_PARAMS), G_ParticleFountainScriptInit, G_ParticleFountainGenDefScript,
     G_ParticleFountainStart, G_ParticleFountainProcess},
    {"Stars", sizeof(VX_PARTICLE_STARS_PARAMS), G_ParticleStarsScriptInit, G_ParticleStarsGenDefScript,
     G_ParticleStarsStart, G_ParticleStarsProcess},
    {"Shooter", sizeof(VX_PARTICLE_SHOOTER_PARAMS), G_ParticleShooterScriptInit, G_ParticleShooterGenDefScript,
     G_ParticleShooterStart, G_ParticleShooterProcess},
};

constexpr uint8_t P_FUNCTION_COUNT = sizeof(s_aFunctions) / sizeof(s_aFunctions[0]);

}  // namespace

// Any id past the table gets a fixed placeholder name rather than null.
const char* G_ParticleGetFunctionName(uint8_t nId) {
    return nId < P_FUNCTION_COUNT ? s_aFunctions[nId].szName : "Unknown Function";
}

// Both outputs are cleared right after the pointer check, so every later failure leaves null and
// 0. The size comes from the registry, and the block is meant to be filled by G_ParticleScriptInit
// for the same id, for example with the text from G_ParticleGenerateDefScript.
int G_ParticleAllocParams(uint8_t nId, void** ppParams, uint16_t* pSize) {
    if (!ppParams || !pSize) return VXC_RESULT_BAD_PARAMS;
    *ppParams = nullptr;
    *pSize = 0;
    if (nId >= P_FUNCTION_COUNT) return VXC_RESULT_BAD_PARAMS;
    *ppParams = G_GetMemoryManager()->Alloc(s_aFunctions[nId].nParamsSize);
    if (!*ppParams) return VXC_RESULT_OUT_OF_MEMORY;
    *pSize = s_aFunctions[nId].nParamsSize;
    return VXC_RESULT_OK;
}

int G_ParticleScriptInit(uint8_t nId, void* pParams, const char* szScript) {
    if (!pParams || !szScript || nId >= P_FUNCTION_COUNT) return VXC_RESULT_BAD_PARAMS;
    return s_aFunctions[nId].pfnScriptInit(pParams, szScript);
}

int G_ParticleGenerateDefScript(uint8_t nId, char* szBuffer, int nSize) {
    if (nId >= P_FUNCTION_COUNT) return VXC_RESULT_BAD_PARAMS;
    return s_aFunctions[nId].pfnGenDefScript(szBuffer, nSize);
}

int G_ParticleBindToSystem(uint8_t nId, CParticleSystem* pSystem) {
    if (!pSystem) return VXC_RESULT_BAD_PARAMS;
    // An unknown id clears both functions, so Reset and Process on that system return 0 until it
    // is bound again.
    if (nId >= P_FUNCTION_COUNT) {
        pSystem->SetResetFunc(nullptr);
        pSystem->SetProcessFunc(nullptr);
        return VXC_RESULT_BAD_PARAMS;
    }
    pSystem->SetResetFunc(s_aFunctions[nId].pfnStart);
    pSystem->SetProcessFunc(s_aFunctions[nId].pfnProcess);
    return VXC_RESULT_OK;
}

// ----- Drawing -----

int CParticleSystem::Draw(const CVector3& position) {
    // When a recorder is set, the draw is recorded with this system and the position instead of
    // being drawn. The same not-initialised result is still returned.
    if (G_IsDrawRecorderSet()) {
        VX_DRAW_RECORD_TYPE record = P_MakeDrawRecord(VX_DRAW_RECORD_PARTICLES);
        record.pParticles = this;
        record.position = position;
        P_RecordDraw(record);
        return (!M_bInit || (M_bSpriteMode && !M_ppSpriteList)) ? VXC_RESULT_NOT_INITIALIZED : VXC_RESULT_OK;
    }
    if (!M_bInit || (M_bSpriteMode && !M_ppSpriteList)) return VXC_RESULT_NOT_INITIALIZED;
    // In sprite mode the sprite is M_ppSpriteList[M_nSpriteIndex]. The index is used as it stands,
    // and the list pointer was checked above.
    VX_DRAW_PARAMETERS_PARTICLE_TYPE params = {
        position,  M_fSize, M_nCount, M_pParticles, M_bSpriteMode ? M_ppSpriteList[M_nSpriteIndex] : nullptr,
        M_nBlendMode, M_bSpriteMode};
    return G_DrawParticles(&params);
}
