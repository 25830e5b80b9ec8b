// Trigger script of a map ("triggers.txt" in the map folder): binds entity names to events ("when the
// entity named X is picked up / killed / destroyed, run event E") and gives each event a block of console
// command lines, run through the program's command manager as if typed.
//
// The world's busy bracket also lives here. While a bracket is open (the world step, entity updates, the
// movers, a running event), command lines that free or replace the loaded map ("mapplay", "mapedit",
// "mapclose", "mapreset") are queued instead of run; closing the outermost bracket runs the queue in order.
// The command handlers never know.
//
// Text file format:
//     binds:
//     gem01%gv OnPickup open_gate       (object name, OnPickup / OnKill / OnDestroy, event name)
//     events:
//     event open_gate
//     {
//     startplat gate01%pf               (command lines, kept whole, up to a line starting with "}")
//     }
//     / a comment: any first word starting with "/"
#ifndef WORLD_TRIGGERS_H
#define WORLD_TRIGGERS_H

#include <cstdint>

#include "core/vxc_parser.h"

class CEntitySet;
class CString;

inline constexpr int32_t TRIGGER_NAME_SIZE = 128;       // names hold at most 127 characters
inline constexpr int32_t TRIGGER_PARAMS_SIZE = 255;     // room for a command line's parameter text

enum TRIGGER_KIND_ENUM : uint32_t {
    TRIGGER_KIND_NONE = 0,  // an unknown kind word; never fires
    TRIGGER_KIND_PICKUP = 1,
    TRIGGER_KIND_KILL = 2,
    TRIGGER_KIND_DESTROY = 3,
};

struct TRIGGER_BIND_TYPE {
    char szObject[TRIGGER_NAME_SIZE];
    char szEvent[TRIGGER_NAME_SIZE];
    uint32_t nKind;  // TRIGGER_KIND_ENUM
};

struct TRIGGER_EVENT_TYPE {
    char szName[TRIGGER_NAME_SIZE];
    CString* pLines;  // nCount command lines, owned
    int32_t nCount;

    // Releases the command lines; count 0.
    void Free();
};

class CTriggerScript {
public:
    CTriggerScript();
    // A deep copy: no two scripts share their records.
    CTriggerScript(const CTriggerScript& other);
    ~CTriggerScript();
    // Deep copy of a loaded script (the entity set pointer is shared, it is not owned); on a failed
    // allocation this script ends up cleared.
    CTriggerScript& operator=(const CTriggerScript& other);

    // Reads the file. 1; 3 null argument; 23 missing or not openable; 17 out of memory (the records made so
    // far stay until Clear). pEntities is kept, not owned.
    int Load(CEntitySet* pEntities, const char* szPath);
    // Releases every record; not loaded.
    void Clear();

    // Runs the event of the first bind of that kind whose object name equals szObject exactly.
    void Fire(const char* szObject, uint32_t nKind);
    // Runs each command line of the first event named szEvent, inside the busy bracket.
    void RunEvent(const char* szEvent);

    bool IsLoaded() const { return m_bLoaded != 0; }
    CEntitySet* GetEntitySet() const { return m_pEntities; }
    int32_t GetBindCount() const { return m_nBindCount; }
    int32_t GetEventCount() const { return m_nEventCount; }
    // Null for an index out of range.
    const TRIGGER_BIND_TYPE* GetBind(int32_t i) const;
    const TRIGGER_EVENT_TYPE* GetEvent(int32_t i) const;

private:
    uint8_t m_bLoaded;
    CParser m_Parser;
    CEntitySet* m_pEntities;  // not owned
    TRIGGER_BIND_TYPE* m_pBinds;
    TRIGGER_EVENT_TYPE* m_pEvents;
    int32_t m_nBindCount;
    int32_t m_nEventCount;
};

// The busy bracket; nestable. Begin and End must pair.
void G_BeginWorldBusy();
void G_EndWorldBusy();
bool G_IsWorldBusy();
// Opens the bracket for its lifetime.
class CWorldBusyScope {
public:
    CWorldBusyScope() { G_BeginWorldBusy(); }
    ~CWorldBusyScope() { G_EndWorldBusy(); }
    CWorldBusyScope(const CWorldBusyScope&) = delete;
    CWorldBusyScope& operator=(const CWorldBusyScope&) = delete;
};

// True for the commands that free or replace the loaded map.
bool G_IsMapChangingCommand(const char* szCommand);
// Runs a console command through the program's command manager, or queues it while the bracket is open and
// the command changes the map. szParams may be null. 1 run or queued; 4 unknown command; 10 no command
// manager; 17 the queue cannot grow (the command is dropped and logged).
int G_RunWorldCommand(const char* szCommand, const char* szParams);
// Number of queued command lines.
int G_GetQueuedWorldCommandCount();

#endif
