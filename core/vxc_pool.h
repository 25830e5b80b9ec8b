// Fixed-capacity pool of equal-size elements, and a bounded integer cursor.
#ifndef VXC_POOL_H
#define VXC_POOL_H

#include "core/vxc_api.h"

// Hands out free elements one at a time and takes them back. Every element is its own zero-filled block
// of the element size from the memory manager; a freed element is zero-filled again and handed out first.
//
// Derived pools (textures, models) override Destroy and Delete to release what their elements hold and
// then call the base operation; the base operations call Destroy and Delete as virtual operations, so
// the overrides run (Init calls Destroy, Empty and DeleteByPtr call Delete). A base destructor cannot
// reach overrides, so a derived pool releases its contents in its own destructor (calling its Destroy).
class VXC_API CPool {
public:
    CPool(int nElementSize = 0, int nCount = 0);
    // A pool of the same element size and count, every element zero-filled and free; contents are not
    // copied.
    CPool(const CPool& other);
    virtual ~CPool();
    // Releases this pool's elements (Destroy), then becomes a pool like the copy constructor makes.
    virtual CPool& operator=(const CPool& other);
    // False for a size or count below 1 or when an allocation fails; otherwise Destroy first, then count
    // zero-filled free elements, cursor and previous index 0.
    virtual bool Init(int nElementSize, int nCount);
    // Releases every element, the element array and the flags; count 0.
    virtual void Destroy();
    // For an element in range that is in use: zero-fills it, marks it free and points the cursor at it.
    virtual void Delete(int nIndex);
    // Delete of the in-use element with that address; a null or foreign address does nothing.
    virtual void DeleteByPtr(void* pElement);

    bool IsInit() const { return M_aElements != nullptr; }
    int GetElementCount() const { return M_nCount; }
    // Null for an index out of range or a free element.
    void* Get(int nIndex) const;
    // The element's in-use flag; true for an index out of range.
    bool IsActive(int nIndex) const;
    // A free element, marked in use (the first free one at or after the cursor, else from the start);
    // null when every element is in use.
    void* GetNextItem();
    // Index of the element handed out last.
    int GetPrevIndex() const { return M_nPrevIndex; }
    // Delete of every index.
    void Empty();

protected:
    void** M_aElements = nullptr;
    int32_t M_nElementSize = 0;
    uint8_t* M_aActive = nullptr;  // 1 = handed out
    int32_t M_nCount = 0;
    int32_t M_nCursor = 0;  // the next element to hand out, or the count when none is known
    int32_t M_nPrevIndex = 0;
};

// Integer cursor kept between two inclusive bounds; stepping past a bound stops at it, or with wrap on
// jumps to the other bound (whatever the overshoot).
class VXC_API CIndexer {
public:
    CIndexer() = default;
    CIndexer(int nLower, int nUpper);

    // Stores both bounds and clamps the index: raised to the lower, then lowered to the upper.
    void SetBounds(int nLower, int nUpper);
    void SetIndex(int nIndex);
    int GetIndex() const { return M_nIndex; }
    void LReset() { M_nIndex = M_nLower; }
    void UReset() { M_nIndex = M_nUpper; }
    void WrapMode(bool bWrap) { M_bWrap = bWrap; }
    void GoUp(int nStep);
    void GoDown(int nStep);

private:
    void M_Move(int64_t nDelta);

    int32_t M_nLower = 0;
    int32_t M_nUpper = 0;
    int32_t M_nIndex = 0;
    bool M_bWrap = false;
};

#endif
