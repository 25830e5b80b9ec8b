// CRandom: a seeded Mersenne-twister generator with the library's own output tempering; the sequence for a
// seed is part of the system's behaviour. CPrimeSearch: visits 0..n-1 once each in a scrambled order.
#ifndef VXC_RANDOM_H
#define VXC_RANDOM_H

#include "core/vxc_api.h"

class VXC_API CRandom {
public:
    static const int32_t STATE_SIZE = 624;

    // Seeded from the calendar clock.
    CRandom();

    void SetRandomSeed(uint32_t nSeed);
    // Seeds with the calendar time in seconds since 1 January 1970.
    void Randomize();
    uint32_t GetRandomSeed() const { return m_nSeed; }
    static uint32_t GetDefRandomSeed() { return 1; }
    // A value from 0 to n inclusive; 0 for n = 0 without advancing the sequence.
    uint32_t Random(uint32_t n);

private:
    void M_Regenerate();

    uint32_t m_nSeed;
    uint32_t m_aState[STATE_SIZE];
    int32_t m_nIndex;  // next state word; STATE_SIZE: regenerate first; STATE_SIZE + 1: never seeded
};

class VXC_API CPrimeSearch {
public:
    // The primes the walk can use, ascending, ending with 0.
    static const int32_t prime_array[134];

    CPrimeSearch();
    explicit CPrimeSearch(int n);
    CPrimeSearch(const CPrimeSearch& other) = default;
    CPrimeSearch& operator=(const CPrimeSearch& other) = default;
    virtual ~CPrimeSearch();

    static int MaxSearch() { return 24509; }
    // Starts a new pass over 0..n-1; false (and inactive) for n below 1 or above MaxSearch().
    bool Start(int n);
    // The next index, or -1 when inactive or done. bRestart starts an unfinished pass again first.
    int GetNext(bool bRestart = false);
    void Restart();
    bool IsDone() const;

private:
    int32_t m_nStep;
    int32_t m_nCurrent;
    int32_t m_nCount;
    int32_t m_nLargestCount;
    const int32_t* m_pPrime;
    int32_t m_nSteps;
    int32_t m_nReturned;
    CRandom m_Random;
    bool m_bActive;
};

#endif
