// Placeholder of the entity base class until the entity code lands (its own header replaces this one):
// only what the shell's platform commands use, for a map without entities.
#ifndef ENT_BASE_H
#define ENT_BASE_H

#include <cstdint>

class CModel;

enum ENTITY_TYPE_ENUM : uint8_t {
    ENTITY_TYPE_PLATFORM = 1,
};

class CEntity {
public:
    virtual ~CEntity() = default;
    uint8_t GetType() const { return 0; }
    CModel* GetModel() const { return nullptr; }
    int32_t GetObjectIndex() const { return -1; }
};

#endif
