// Trigger script: loading "triggers.txt", firing binds and running events; the world's busy bracket with
// its queue of map-changing command lines.
#include "game/world/world_triggers.h"

#include <cstring>
#include <new>

#include "core/vxc_cfunc.h"
#include "core/vxc_console.h"
#include "core/vxc_file.h"
#include "core/vxc_log.h"
#include "core/vxc_memory.h"
#include "core/vxc_strfunc.h"
#include "core/vxc_string.h"

// The program's console and command manager (owned by the shell).
extern CConsole* g_pConsole;
extern CFuncManager* g_pFuncManager;

namespace {

CMemoryManager* Mem() { return G_GetMemoryManager(); }

CLog* WorldLog() { return g_pConsole ? g_pConsole->GetLog() : nullptr; }

// Bytes asked for per read. Buffers keep one extra byte so the terminating zero always fits.
constexpr int kReadChunk = 1024;
// CR and LF each end a line; the count 2 is passed to SetSpaces with them.
constexpr char kLineSeparators[] = "\r\n";

// ----- Line classification, shared by both passes of the loader -----

enum LINE_KIND_ENUM {
    // Lines of this kind are counted and reported by SCRIPT_DAMAGE_TYPE; comment lines are not.
    LINE_IGNORED,  // not understood: does nothing
    LINE_COMMENT,  // a comment, a closing "}" or a blank line
    LINE_BINDS_HEADER,
    LINE_EVENTS_HEADER,
    LINE_BLOCK_OPEN,
    LINE_BIND,
    LINE_EVENT,
};

enum SECTION_ENUM { SECTION_NONE, SECTION_BINDS, SECTION_EVENTS };

// Splits one line into words (default separators) and says what it is in the given section.
LINE_KIND_ENUM ClassifyLine(CParser& words, const char* szLine, SECTION_ENUM nSection) {
    // A line that the parser cannot take is treated as not understood.
    if (words.SetTarget(szLine) != 1) return LINE_IGNORED;
    const int nWords = words.GetTokenCount();
    const char* szFirst = words.GetTokenCStr(0);
    // A blank line has no first word and counts as a comment.
    if (!szFirst || szFirst[0] == '\0') return LINE_COMMENT;
    if (std::strcmp(szFirst, "binds:") == 0) return LINE_BINDS_HEADER;
    if (std::strcmp(szFirst, "events:") == 0) return LINE_EVENTS_HEADER;
    // Headers and "{" are tested before the section, so a block may open in any section.
    if (std::strcmp(szFirst, "{") == 0) return LINE_BLOCK_OPEN;
    // Any first word starting with '/' is a comment, for example "//" or "/note".
    if (std::strcmp(szFirst, "}") == 0 || szFirst[0] == '/') return LINE_COMMENT;
    // A bind needs an object, a kind and an event word; further words are ignored.
    if (nSection == SECTION_BINDS && nWords >= 3) return LINE_BIND;
    // An event line is the word "event" followed by its name.
    if (nSection == SECTION_EVENTS && nWords >= 2 && std::strcmp(szFirst, "event") == 0) return LINE_EVENT;
    return LINE_IGNORED;
}

// Copies at most 127 characters of a word into a name field.
void CopyName(char* szDest, const char* szSource) {
    // The name stays empty when the word is null.
    szDest[0] = '\0';
    if (szSource) G_StrCopy(szSource, szDest, TRIGGER_NAME_SIZE - 1);
}

// Matching is exact and case-sensitive, so "onpickup" gives TRIGGER_KIND_NONE.
uint32_t KindFromWord(const char* szWord) {
    if (!szWord) return TRIGGER_KIND_NONE;
    if (std::strcmp(szWord, "OnPickup") == 0) return TRIGGER_KIND_PICKUP;
    if (std::strcmp(szWord, "OnKill") == 0) return TRIGGER_KIND_KILL;
    if (std::strcmp(szWord, "OnDestroy") == 0) return TRIGGER_KIND_DESTROY;
    return TRIGGER_KIND_NONE;
}

// Reads the whole file as text; null when it cannot be read. The caller frees the block; *pSize gets the
// count of bytes read.
char* ReadWholeFile(const char* szPath, int* pResult, uint32_t* pSize) {
    CFile file;
    // Returns 23 when the file cannot be opened and 17 when an allocation fails.
    if (!file.Open(szPath, "rt")) {
        *pResult = 23;
        return nullptr;
    }
    uint32_t nSize = 0;
    // The buffer starts at 1025 bytes.
    uint32_t nCapacity = kReadChunk + 1;
    char* pText = static_cast<char*>(Mem()->Alloc(nCapacity));
    if (!pText) {
        *pResult = 17;
        return nullptr;
    }
    for (;;) {
        // The buffer doubles before any read that might not fit. After the first full read nSize
        // is 1024, and 1024 + 1025 exceeds 1025, so it grows to 2050. After the next, 2048 + 1025
        // exceeds 2050, so it grows to 4100.
        if (nSize + kReadChunk + 1 > nCapacity) {
            const uint32_t nNew = nCapacity * 2;
            char* pGrown = static_cast<char*>(Mem()->Alloc(nNew));
            if (!pGrown) {
                Mem()->Free(pText);
                *pResult = 17;
                return nullptr;
            }
            std::memcpy(pGrown, pText, nSize);
            Mem()->Free(pText);
            pText = pGrown;
            nCapacity = nNew;
        }
        const uint64_t nRead = file.Read(pText + nSize, 1, kReadChunk);
        nSize += static_cast<uint32_t>(nRead);
        // A short read, whether at the end of the file or from a failed read, ends the loop.
        if (nRead < static_cast<uint64_t>(kReadChunk)) break;
    }
    file.Close();
    // The zero always fits, because capacity was at least nSize + 1025 before the last read.
    pText[nSize] = '\0';
    *pResult = 1;
    *pSize = nSize;
    return pText;
}

// What a damaged script holds that does nothing (the loader skips it as the format says), told in the log.
struct SCRIPT_DAMAGE_TYPE {
    // Counts every such line; only the first is kept as text in szFirst.
    int nNotUnderstood = 0;
    char szFirst[64] = {};  // the first such line, cut, with unprintable bytes as "?"
    bool bUnclosedBlock = false;
    bool bZeroByte = false;

    void Note(const char* szLine) {
        if (nNotUnderstood++ > 0) return;
        constexpr size_t kShown = 48;
        size_t n = 0;
        // At most 48 characters plus "..." and the zero, which is 52 bytes, fit the 64-byte field.
        for (; szLine[n] && n < kShown; ++n) {
            const unsigned char c = static_cast<unsigned char>(szLine[n]);
            szFirst[n] = c >= 32 && c < 127 ? static_cast<char>(c) : '?';
        }
        szFirst[n] = '\0';
        if (szLine[n]) std::memcpy(szFirst + n, "...", 4);
    }
    // Each problem gets its own log line, and nothing is printed without a log.
    void Tell(const char* szPath) const {
        CLog* pLog = WorldLog();
        if (!pLog) return;
        if (bZeroByte)
            pLog->PrintF("Trigger script \"%s\": the file holds a zero byte; the text after it was not read.\r\n",
                         szPath);
        if (nNotUnderstood > 0)
            pLog->PrintF("Trigger script \"%s\": %n line(s) not understood, which do nothing; the first: \"%s\".\r\n",
                         szPath, nNotUnderstood, szFirst);
        if (bUnclosedBlock)
            pLog->PrintF("Trigger script \"%s\": a block has no closing \"}\" line; it takes every line to the end of "
                         "the file.\r\n",
                         szPath);
    }
};

// ----- The busy bracket and its queue -----

struct QUEUED_COMMAND_TYPE {
    // Owned copies made by CopyText; DrainQueue frees them after running them.
    char* szCommand;
    char* szParams;  // null when the line had none
};

// Nesting depth of the busy brackets; the queue runs when the depth returns to 0.
int g_nBusyDepth = 0;
// Keeps DrainQueue from starting again from inside a command that it runs.
bool g_bDraining = false;
QUEUED_COMMAND_TYPE* g_pQueue = nullptr;
int g_nQueueCount = 0;
int g_nQueueCapacity = 0;

char* CopyText(const char* szText) {
    // Null comes back both for null input and for a failed allocation, so callers compare it with
    // the input.
    if (!szText) return nullptr;
    const size_t n = std::strlen(szText);
    char* p = static_cast<char*>(Mem()->Alloc(static_cast<uint32_t>(n + 1)));
    if (p) std::memcpy(p, szText, n + 1);
    return p;
}

int QueueCommand(const char* szCommand, const char* szParams) {
    if (g_nQueueCount == g_nQueueCapacity) {
        // Capacity grows 8, 16, 32 and so on. Entries are moved shallowly, so their string
        // pointers go to the new array.
        const int nNew = g_nQueueCapacity ? g_nQueueCapacity * 2 : 8;
        auto* pGrown = static_cast<QUEUED_COMMAND_TYPE*>(
            Mem()->AllocArray(sizeof(QUEUED_COMMAND_TYPE), static_cast<uint32_t>(nNew)));
        if (!pGrown) return 17;
        if (g_pQueue) std::memcpy(pGrown, g_pQueue, sizeof(QUEUED_COMMAND_TYPE) * static_cast<size_t>(g_nQueueCount));
        Mem()->Free(g_pQueue);
        g_pQueue = pGrown;
        g_nQueueCapacity = nNew;
    }
    QUEUED_COMMAND_TYPE item = {CopyText(szCommand), CopyText(szParams)};
    // A null copy of the params counts as a failure only when params were given. On failure the
    // grown array is kept.
    if (!item.szCommand || (szParams && !item.szParams)) {
        Mem()->Free(item.szCommand);
        Mem()->Free(item.szParams);
        return 17;
    }
    g_pQueue[g_nQueueCount++] = item;
    return 1;
}

// Only the array is freed; its strings must already be freed or moved out, which DrainQueue does.
void ReleaseQueueStorage() {
    Mem()->Free(g_pQueue);
    g_pQueue = nullptr;
    g_nQueueCount = 0;
    g_nQueueCapacity = 0;
}

// Runs the queued lines in order, also those queued while it runs.
void DrainQueue() {
    if (g_bDraining) return;
    g_bDraining = true;
    // g_nQueueCount is read again on each round, so lines queued while a command runs are run in
    // the same drain.
    for (int i = 0; i < g_nQueueCount; ++i) {
        QUEUED_COMMAND_TYPE item = g_pQueue[i];
        // The entry is taken out and its slot cleared before Execute, because Execute can reach
        // QueueCommand, which may move g_pQueue.
        g_pQueue[i].szCommand = nullptr;
        g_pQueue[i].szParams = nullptr;
        // Without a command manager the lines are dropped, though their copies are still freed.
        if (g_pFuncManager) g_pFuncManager->Execute(item.szCommand, item.szParams);
        Mem()->Free(item.szCommand);
        Mem()->Free(item.szParams);
    }
    ReleaseQueueStorage();
    g_bDraining = false;
}

}  // namespace

// ----- Busy bracket -----

void G_BeginWorldBusy() { ++g_nBusyDepth; }

void G_EndWorldBusy() {
    // An End without a Begin is ignored. Begin, Begin, End leaves depth 1 and runs nothing; the
    // second End reaches 0 and runs the queue.
    if (g_nBusyDepth <= 0) return;
    if (--g_nBusyDepth == 0) DrainQueue();
}

bool G_IsWorldBusy() { return g_nBusyDepth > 0; }

bool G_IsMapChangingCommand(const char* szCommand) {
    // Names must match exactly, case included.
    static const char* const kCommands[] = {"mapplay", "mapedit", "mapclose", "mapreset"};
    if (!szCommand) return false;
    for (const char* szName : kCommands) {
        if (std::strcmp(szCommand, szName) == 0) return true;
    }
    return false;
}

int G_RunWorldCommand(const char* szCommand, const char* szParams) {
    // Returns 3 for a null command and 10 when there is no command manager.
    if (!szCommand) return 3;
    if (!g_pFuncManager) return 10;
    // Queued only while busy; otherwise the command runs at once.
    if (g_nBusyDepth > 0 && G_IsMapChangingCommand(szCommand)) {
        // An unregistered command gets 4 at once rather than failing later in the drain.
        if (!g_pFuncManager->IsRegistered(szCommand)) return 4;
        const int nResult = QueueCommand(szCommand, szParams);
        if (nResult != 1) {
            if (CLog* pLog = WorldLog()) pLog->PrintF("Cannot queue command \"%s\": out of memory.\r\n", szCommand);
        }
        // 1 here means queued, not run; the command's own result never reaches this caller.
        return nResult;
    }
    return g_pFuncManager->Execute(szCommand, szParams);
}

int G_GetQueuedWorldCommandCount() { return g_nQueueCount; }

// ----- Events -----

void TRIGGER_EVENT_TYPE::Free() {
    if (pLines) {
        // Destructors are called by hand because AllocLines built the strings in place in raw
        // memory.
        for (int32_t i = 0; i < nCount; ++i) pLines[i].~CString();
        Mem()->Free(pLines);
    }
    // The event is left empty and can take new lines.
    pLines = nullptr;
    nCount = 0;
}

namespace {

// nCount constructed, empty strings in one block; null when memory runs out.
CString* AllocLines(int32_t nCount) {
    // Must be released through TRIGGER_EVENT_TYPE::Free, which destroys each string before freeing
    // the block.
    auto* p = static_cast<CString*>(Mem()->AllocArray(sizeof(CString), static_cast<uint32_t>(nCount)));
    if (!p) return nullptr;
    for (int32_t i = 0; i < nCount; ++i) new (&p[i]) CString();
    return p;
}

}  // namespace

// ----- Script -----

CTriggerScript::CTriggerScript()
    : m_bLoaded(0), m_pEntities(nullptr), m_pBinds(nullptr), m_pEvents(nullptr), m_nBindCount(0), m_nEventCount(0) {}

// Delegates to the default constructor first, so the Clear inside the assignment sees null
// pointers.
CTriggerScript::CTriggerScript(const CTriggerScript& other) : CTriggerScript() { *this = other; }

CTriggerScript::~CTriggerScript() { Clear(); }

void CTriggerScript::Clear() {
    if (m_pEvents) {
        for (int32_t i = 0; i < m_nEventCount; ++i) m_pEvents[i].Free();
    }
    Mem()->Free(m_pEvents);
    Mem()->Free(m_pBinds);
    m_pEvents = nullptr;
    m_pBinds = nullptr;
    m_nEventCount = 0;
    m_nBindCount = 0;
    // The entity set is not owned: only the pointer is dropped.
    m_pEntities = nullptr;
    m_bLoaded = 0;
    // The parser itself is kept; only its target is dropped.
    m_Parser.ClearTarget();
}

CTriggerScript& CTriggerScript::operator=(const CTriggerScript& other) {
    if (this == &other) return *this;
    Clear();
    m_Parser = other.m_Parser;
    // Parser settings are copied, but the target is dropped so it does not refer to the other
    // script's text.
    m_Parser.ClearTarget();
    if (other.m_nBindCount > 0 && other.m_pBinds) {
        m_pBinds = static_cast<TRIGGER_BIND_TYPE*>(
            Mem()->AllocArray(sizeof(TRIGGER_BIND_TYPE), static_cast<uint32_t>(other.m_nBindCount)));
        // A failed bind allocation leaves this script empty and not loaded.
        if (!m_pBinds) return *this;
        // Binds are copied byte for byte.
        std::memcpy(m_pBinds, other.m_pBinds, sizeof(TRIGGER_BIND_TYPE) * static_cast<size_t>(other.m_nBindCount));
        m_nBindCount = other.m_nBindCount;
    }
    if (other.m_nEventCount > 0 && other.m_pEvents) {
        m_pEvents = static_cast<TRIGGER_EVENT_TYPE*>(
            Mem()->AllocArray(sizeof(TRIGGER_EVENT_TYPE), static_cast<uint32_t>(other.m_nEventCount)));
        if (!m_pEvents) {
            // Any failed allocation clears everything, so no half-made copy stays loaded.
            Clear();
            return *this;
        }
        m_nEventCount = other.m_nEventCount;
        for (int32_t i = 0; i < m_nEventCount; ++i) {
            const TRIGGER_EVENT_TYPE& src = other.m_pEvents[i];
            std::memcpy(m_pEvents[i].szName, src.szName, TRIGGER_NAME_SIZE);
            if (src.nCount > 0 && src.pLines) {
                m_pEvents[i].pLines = AllocLines(src.nCount);
                if (!m_pEvents[i].pLines) {
                    Clear();
                    return *this;
                }
                m_pEvents[i].nCount = src.nCount;
                // Each line is copied by CString assignment.
                for (int32_t j = 0; j < src.nCount; ++j) m_pEvents[i].pLines[j] = src.pLines[j];
            }
        }
    }
    // The entity set is shared, not copied.
    m_pEntities = other.m_pEntities;
    m_bLoaded = other.m_bLoaded;
    return *this;
}

const TRIGGER_BIND_TYPE* CTriggerScript::GetBind(int32_t i) const {
    if (!m_pBinds || i < 0 || i >= m_nBindCount) return nullptr;
    return &m_pBinds[i];
}

const TRIGGER_EVENT_TYPE* CTriggerScript::GetEvent(int32_t i) const {
    if (!m_pEvents || i < 0 || i >= m_nEventCount) return nullptr;
    return &m_pEvents[i];
}

int CTriggerScript::Load(CEntitySet* pEntities, const char* szPath) {
    // Returns 3 for a null entity set or path.
    if (!pEntities || !szPath) return 3;
    // Cleared first, so any failure below leaves the script empty and not loaded.
    Clear();
    bool bExists = false;
    // Returns 23 when the file does not exist.
    if (G_QueryFile(szPath, &bExists, nullptr) != 1 || !bExists) return 23;
    int nResult = 1;
    uint32_t nSize = 0;
    char* pText = ReadWholeFile(szPath, &nResult, &nSize);
    if (!pText) return nResult;
    SCRIPT_DAMAGE_TYPE damage;
    // A zero byte ends the text as a C string, so strlen then comes out shorter than the bytes
    // read, and everything after it is never parsed.
    damage.bZeroByte = std::strlen(pText) != nSize;

    CParser lines;
    lines.SetMemoryMode(0);
    lines.SetSpaces(kLineSeparators, 2);
    // Each line becomes one token.
    lines.SetTarget(pText);
    const int nLines = lines.GetTokenCount();
    CParser words;

    // Pass 0 counts, pass 1 fills; both walk the lines with the same classifier and skip block lines alike.
    int32_t nBinds = 0;
    int32_t nEvents = 0;
    // Pass 1 runs only when the allocations of pass 0 succeeded.
    for (int nPass = 0; nPass < 2 && nResult == 1; ++nPass) {
        SECTION_ENUM nSection = SECTION_NONE;
        int32_t nBind = 0;
        // nEvent is -1 until the first event line. Both passes count event lines in the same way,
        // so the indices match the arrays.
        int32_t nEvent = -1;
        for (int i = 0; i < nLines && nResult == 1; ++i) {
            const char* szLine = lines.GetTokenCStr(i);
            switch (ClassifyLine(words, szLine, nSection)) {
                case LINE_BINDS_HEADER: nSection = SECTION_BINDS; break;
                case LINE_EVENTS_HEADER: nSection = SECTION_EVENTS; break;
                case LINE_BIND:
                    if (nPass == 0) {
                        ++nBinds;
                        // Loaded, but a bind of no known kind never fires.
                        if (KindFromWord(words.GetTokenCStr(1)) == TRIGGER_KIND_NONE) damage.Note(szLine);
                    } else {
                        // Binds fill in the order their lines appear.
                        TRIGGER_BIND_TYPE& bind = m_pBinds[nBind++];
                        CopyName(bind.szObject, words.GetTokenCStr(0));
                        bind.nKind = KindFromWord(words.GetTokenCStr(1));
                        CopyName(bind.szEvent, words.GetTokenCStr(2));
                    }
                    break;
                case LINE_EVENT:
                    ++nEvent;
                    if (nPass == 0) {
                        ++nEvents;
                    } else {
                        char szName[TRIGGER_NAME_SIZE];
                        CopyName(szName, words.GetTokenCStr(1));
                        // The name is trimmed of blanks before it is stored.
                        G_StrTrim(szName, " \t\r\n", nullptr);
                        std::memcpy(m_pEvents[nEvent].szName, szName, TRIGGER_NAME_SIZE);
                    }
                    break;
                case LINE_BLOCK_OPEN: {
                    // The closing line is the first later line whose very first character is '}'.
                    // The lines between are kept as written, indentation included.
                    int nEnd = i + 1;
                    while (nEnd < nLines && lines.GetTokenCStr(nEnd)[0] != '}') ++nEnd;
                    const int32_t nBlock = nEnd - (i + 1);
                    // Without a closing line nEnd is nLines, and the block takes every line to the
                    // end.
                    if (nPass == 0 && nEnd >= nLines) damage.bUnclosedBlock = true;
                    if (nPass == 0 && nEvent < 0) damage.Note(szLine);  // a block of no event
                    if (nPass == 1 && nEvent >= 0) {
                        TRIGGER_EVENT_TYPE& event = m_pEvents[nEvent];
                        event.Free();  // a later block replaces an earlier one
                        if (nBlock > 0) {
                            // An empty block leaves the event with no lines.
                            event.pLines = AllocLines(nBlock);
                            if (!event.pLines) {
                                nResult = 17;
                                // This break only leaves the switch; the nResult checks then end
                                // both loops.
                                break;
                            }
                            event.nCount = nBlock;
                            for (int32_t j = 0; j < nBlock; ++j) event.pLines[j] = lines.GetTokenCStr(i + 1 + j);
                        }
                    }
                    // The loop's ++i then steps past the closing line.
                    i = nEnd;  // continues after the closing line
                    break;
                }
                case LINE_IGNORED:
                    // Noted in pass 0 only, so each line is counted once.
                    if (nPass == 0) damage.Note(szLine);
                    break;
                case LINE_COMMENT: break;
            }
        }
        // The arrays are sized from the counts of pass 0 and filled by pass 1.
        if (nPass == 0) {
            if (nBinds > 0) {
                m_pBinds = static_cast<TRIGGER_BIND_TYPE*>(
                    Mem()->AllocArray(sizeof(TRIGGER_BIND_TYPE), static_cast<uint32_t>(nBinds)));
                if (!m_pBinds) nResult = 17;
                else m_nBindCount = nBinds;
            }
            if (nResult == 1 && nEvents > 0) {
                m_pEvents = static_cast<TRIGGER_EVENT_TYPE*>(
                    Mem()->AllocArray(sizeof(TRIGGER_EVENT_TYPE), static_cast<uint32_t>(nEvents)));
                if (!m_pEvents) nResult = 17;
                else m_nEventCount = nEvents;
            }
        }
    }
    // Problems are reported only for a script that loaded.
    if (nResult == 1) damage.Tell(szPath);
    lines.ClearTarget();
    words.ClearTarget();
    Mem()->Free(pText);
    // On failure m_bLoaded stays 0, so Fire and RunEvent do nothing.
    if (nResult != 1) return nResult;
    m_pEntities = pEntities;
    m_bLoaded = 1;
    return 1;
}

void CTriggerScript::Fire(const char* szObject, uint32_t nKind) {
    // Needs a loaded script with an entity set; TRIGGER_KIND_NONE never fires.
    if (!szObject || nKind == TRIGGER_KIND_NONE || !m_pEntities || !m_bLoaded) return;
    for (int32_t i = 0; i < m_nBindCount; ++i) {
        // Only the first bind with this object and kind fires; later duplicates never do.
        if (m_pBinds[i].nKind == nKind && std::strcmp(m_pBinds[i].szObject, szObject) == 0) {
            char szEvent[TRIGGER_NAME_SIZE];
            // The event name is copied out, because the event's commands may clear the script and
            // free m_pBinds.
            std::memcpy(szEvent, m_pBinds[i].szEvent, TRIGGER_NAME_SIZE);
            RunEvent(szEvent);
            return;
        }
    }
}

void CTriggerScript::RunEvent(const char* szEvent) {
    if (!szEvent || !m_bLoaded || m_nEventCount <= 0 || !m_pEvents) return;
    int32_t nFound = -1;
    // When names repeat, the first event with the name wins.
    for (int32_t i = 0; i < m_nEventCount; ++i) {
        if (std::strcmp(m_pEvents[i].szName, szEvent) == 0) {
            nFound = i;
            break;
        }
    }
    if (nFound < 0) return;
    char szName[TRIGGER_NAME_SIZE];
    // The name is kept for the log, since a command may free the event array.
    std::memcpy(szName, m_pEvents[nFound].szName, TRIGGER_NAME_SIZE);

    // Map-changing lines wait until the event is done: the lines below stay valid while they run.
    CWorldBusyScope busy;
    // The count is read from the array again on every round.
    for (int32_t i = 0; i < m_pEvents[nFound].nCount; ++i) {
        // If the command manager disappears, the remaining lines are not run.
        if (!g_pFuncManager) return;
        // Default spaces are set again for each line before it is split.
        m_Parser.UseDefaultSpaces();
        if (m_Parser.SetTarget(m_pEvents[nFound].pLines[i].CStr()) != 1) continue;
        // One extra byte holds the terminating zero.
        char szCommand[TRIGGER_PARAMS_SIZE + 1];
        char szParams[TRIGGER_PARAMS_SIZE + 1];
        szParams[0] = '\0';
        const int nWords = m_Parser.GetTokenCount();
        bool bFits = m_Parser.CopyToken(0, szCommand, sizeof(szCommand)) == 1;
        // The parameters are the text after the first word, limited to TRIGGER_PARAMS_SIZE
        // characters.
        if (bFits && nWords > 1) bFits = m_Parser.GetRestOfString(0, szParams, TRIGGER_PARAMS_SIZE) == 1;
        // The target is dropped before the command runs, so the parser holds no line text while
        // the script may be cleared.
        m_Parser.ClearTarget();
        if (!bFits) {
            if (CLog* pLog = WorldLog())
                pLog->PrintF("RunEvent: Command line %n of event \"%s\" is too long; not run.\r\n", i + 1, szName);
            continue;
        }
        // A line without a command word is skipped.
        if (szCommand[0] == '\0') continue;
        // Map-changing commands wait in the queue until this event's busy scope ends; others run
        // at once. The result is not checked.
        G_RunWorldCommand(szCommand, szParams);
        // A command may have cleared the script itself (it is then not loaded any more).
        if (!m_bLoaded || nFound >= m_nEventCount) return;
    }
}
