// Making the folders that a file is to be written into.
#pragma once

#include <QString>

namespace tv {

// Creates every missing level of the folder from the top down; true when the folder exists at the end. An empty
// path, or a level that cannot be made (say, because a file of that name is in the way), gives false.
bool CreateFolderTree(const QString& folder);

// True at once when the path is an existing file; otherwise makes the folder that the file is to go into. A bare
// file name goes into the current folder, which exists.
bool EnsureFileFolder(const QString& filePath);

}  // namespace tv
