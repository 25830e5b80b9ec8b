// Placeholder of the entity set until the entity code lands (its own header replaces this one): an empty
// set.
#ifndef ENT_SET_H
#define ENT_SET_H

#include <cstdint>

class CEntity;

class CEntitySet {
public:
    int32_t GetCount() const { return 0; }
    CEntity* GetEntity(int32_t) const { return nullptr; }
};

#endif
