// Files of the generated tree: paths in the engine's form, plain file writes, the data folders and the
// manifest.
#ifndef DATAGEN_FILES_H
#define DATAGEN_FILES_H

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// The folders of the data tree, in the order the manifest lists them.
extern const char* const g_aDataFolders[7];

// The engine's form of a POSIX path: drive Z: and backslashes.
std::string SysPath(const std::string& sPosix);

// Creates the folder and its parents; true when it exists afterwards.
bool MakeFolders(const std::string& sPath);

// Writes the bytes to the file (replacing it); true on success. The file counts as part of the tree.
bool WriteFile(const std::string& sPath, const std::string& sBytes);

// Adds a file written by other means (the engine's writers) to the tree, or takes one out of it.
void RecordFile(const std::string& sPath);
void ForgetFile(const std::string& sPath);

// CRC-32 (the zip polynomial) of the bytes.
uint32_t Crc32(const std::string& sBytes);

// One manifest line per file of the tree written by this run, sorted by path:
// "path<TAB>size<TAB>crc32 in 8 hex digits", paths relative to the root with "/" separators.
std::string BuildManifest(const std::string& sRoot);

// Removes the files that the manifest of an earlier run lists, so that a file this run no longer makes
// does not stay behind. Only plain relative paths inside the data folders are touched.
void RemoveEarlierTree(const std::string& sRoot);

// The name of the manifest file at the top of the tree.
constexpr const char* kManifestName = "data_manifest.txt";

}  // namespace datagen

#endif
