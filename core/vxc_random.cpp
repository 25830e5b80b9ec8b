/*
 * Two generators. CRandom produces 32-bit values from a table of STATE_SIZE words, which is seeded
 * by a multiplicative recurrence, regenerated in one pass once every word is used, and tempered on
 * output. CPrimeSearch uses it to visit 0 to n-1 in a shuffled order with no repeats: it picks the
 * smallest listed prime not below n and a step not divisible by it, then adds the step modulo that
 * prime and returns only values below n.
 */
#include "core/vxc_random.h"

#include <ctime>

namespace {

const int s_nM = 397;
const uint32_t s_nUpperMask = 0x80000000u;
const uint32_t s_nLowerMask = 0x7fffffffu;
const uint32_t s_nMatrix = 0x9908b0dfu;
// Seed of a generator that is asked for a value before it was ever seeded.
const uint32_t s_nUnseededSeed = 4537;

}  // namespace

// The index STATE_SIZE + 1 marks a never-seeded table; Randomize then seeds it from the clock at
// once.
CRandom::CRandom() : m_nSeed(1), m_aState{}, m_nIndex(STATE_SIZE + 1) { Randomize(); }

void CRandom::SetRandomSeed(uint32_t nSeed) {
    m_nSeed = nSeed;
    m_aState[0] = nSeed;
    for (int i = 1; i < STATE_SIZE; ++i) m_aState[i] = m_aState[i - 1] * 69069u;
    // An index of STATE_SIZE makes the next Random regenerate the table before reading from it.
    m_nIndex = STATE_SIZE;
}

void CRandom::Randomize() { SetRandomSeed(static_cast<uint32_t>(time(nullptr))); }

void CRandom::M_Regenerate() {
    for (int k = 0; k < STATE_SIZE; ++k) {
        uint32_t y = (m_aState[k] & s_nUpperMask) | (m_aState[(k + 1) % STATE_SIZE] & s_nLowerMask);
        // The table is updated in place, so through the wrapped index a later entry can read one
        // already updated in this pass.
        m_aState[k] = m_aState[(k + s_nM) % STATE_SIZE] ^ (y >> 1) ^ ((y & 1u) ? s_nMatrix : 0u);
    }
    m_nIndex = 0;
}

uint32_t CRandom::Random(uint32_t n) {
    // n of 0 returns 0 without using a table word.
    if (n == 0) return 0;
    if (m_nIndex == STATE_SIZE + 1) SetRandomSeed(s_nUnseededSeed);
    if (m_nIndex >= STATE_SIZE) M_Regenerate();
    uint32_t y = m_aState[m_nIndex++];
    y ^= y >> 11;
    y ^= (y >> 7) & 0x9d2c5680u;
    y ^= (y >> 15) & 0xefc60000u;
    y ^= y >> 8;
    // n + 1 would be 0 for the largest n: every value is in range then.
    if (n == 0xffffffffu) return y;
    // Results run from 0 through n inclusive, so Random(13) gives 0 to 13.
    return y % (n + 1);
}

// Ascending primes ending with 0. Start keeps n at most the largest entry, so its search always
// stops on a prime.
const int32_t CPrimeSearch::prime_array[134] = {
    2,     3,     5,     7,     11,    13,    17,    19,    23,    29,    31,    37,    41,    43,    47,
    53,    59,    61,    67,    71,    73,    79,    83,    89,    97,    101,   103,   107,   109,   113,
    127,   131,   137,   139,   149,   151,   157,   163,   167,   173,   179,   181,   191,   193,   197,
    199,   211,   223,   227,   229,   233,   239,   241,   5003,  5101,  5209,  5303,  5407,  5501,  5623,
    5701,  5801,  5903,  6007,  6101,  6211,  6301,  6421,  6521,  6607,  6701,  6803,  6907,  7001,  7103,
    7207,  7307,  7411,  7507,  7603,  7703,  7817,  7901,  8009,  8101,  8209,  8311,  8419,  8501,  8609,
    8707,  8803,  8923,  9001,  9103,  9203,  9311,  9403,  9511,  9601,  9719,  9803,  9901,  10007, 10501,
    11003, 11503, 12007, 12503, 13001, 13513, 14009, 14503, 15013, 15511, 16033, 16519, 17011, 17509, 18013,
    18503, 19001, 19501, 20011, 20507, 21001, 21503, 22003, 22501, 23003, 23509, 24001, 24509, 0,
};

CPrimeSearch::CPrimeSearch()
    : m_nStep(0),
      m_nCurrent(0),
      m_nCount(0),
      m_nLargestCount(24509),
      m_pPrime(&prime_array[0]),
      m_nSteps(0),
      m_nReturned(0),
      m_bActive(false) {}

CPrimeSearch::CPrimeSearch(int n) : CPrimeSearch() { Start(n); }

CPrimeSearch::~CPrimeSearch() = default;

bool CPrimeSearch::Start(int n) {
    if (n < 1 || n > m_nLargestCount) {
        m_bActive = false;
        return false;
    }
    m_bActive = true;
    m_nReturned = 0;
    m_nCount = n;

    m_Random.Randomize();
    // a, b and c lie in 1 to 14, 1 to 8 and 1 to 6.
    const uint32_t a = m_Random.Random(13) + 1;
    const uint32_t b = m_Random.Random(7) + 1;
    const uint32_t c = m_Random.Random(5) + 1;
    const uint32_t un = static_cast<uint32_t>(n);
    // Unsigned arithmetic wraps and the mask keeps 30 bits, so the step is never negative.
    m_nStep = static_cast<int32_t>((a * un * un + b * un * c) & 0x3fffffffu);

    m_nSteps = 0;
    m_nCurrent = 0;
    m_pPrime = &prime_array[0];
    while (*m_pPrime != 0 && *m_pPrime < n) ++m_pPrime;
    // With a prime modulus, any step that is not a multiple of it visits every residue once in
    // prime steps; a step of 0 becomes 1. Example: n of 10 picks 11, and a step of 110 becomes
    // 111, which is 1 modulo 11, so GetNext gives 1 to 9, skips 10, then gives 0.
    if (m_nStep % *m_pPrime == 0) ++m_nStep;
    return true;
}

int CPrimeSearch::GetNext(bool bRestart) {
    // A restart happens only while the search is still running.
    if (bRestart && !IsDone()) Restart();
    if (IsDone()) return -1;
    const int64_t nPrime = *m_pPrime;
    int64_t x = m_nCurrent;
    // Values not below the count are stepped over within one call; after prime steps in all, the
    // search ends and IsDone holds.
    while (m_nSteps < nPrime) {
        x = (x + m_nStep) % nPrime;
        ++m_nSteps;
        if (x < m_nCount) {
            m_nCurrent = static_cast<int32_t>(x);
            ++m_nReturned;
            return m_nCurrent;
        }
    }
    return -1;
}

void CPrimeSearch::Restart() {
    if (!m_bActive) return;
    m_nCurrent = 0;
    m_nSteps = 0;
    m_nReturned = 0;
}

bool CPrimeSearch::IsDone() const {
    // Done when inactive, when all n values have come out, or when a full cycle of prime steps has
    // been taken.
    return !m_bActive || m_nReturned >= m_nCount || m_nSteps >= *m_pPrime;
}
