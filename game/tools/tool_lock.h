// The map edit lock: the file "do_not_edit.lock" in a map's folder (map_dir\<title>\) protects a finished
// map against the console commands that would rewrite its files. Its presence is the lock; its content
// ("This map has been locked by Ostrovel", no line break) is never read. Main thread only.
#ifndef TOOL_LOCK_H
#define TOOL_LOCK_H

// True when the lock file of the map with that title exists. Needs no loaded map. False for a null
// title and for a title that is not a plain name (a separator, a drive or ".."), without touching any
// file.
bool G_IsMapLocked(const char* szTitle);
// Writes the lock file of the current map (an existing one is rewritten): true when written; false when
// no map is loaded or the file cannot be opened or written (its text, also the last bytes at the close; a
// lock file made by this call is then removed again).
bool G_LockMap();
// Deletes the lock file of the current map: true when deleted; false when no map is loaded or the
// delete fails (also when the map is not locked).
bool G_UnlockMap();

#endif
