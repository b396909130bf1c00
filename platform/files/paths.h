// File names as users type them and stored projects hold them, turned into paths of this system.
#pragma once

#include <QString>

namespace tv {

// The one place that reads a typed or stored name as a path: `\` and `/` both separate, runs of separators become
// one, and a drive form such as "C:\data" is taken from the root ("/data"). The case is never changed.
QString NativePath(const QString& name);

// A name that starts at the root once read by NativePath: "/...", "\..." or a drive form.
bool IsAbsolutePath(const QString& name);

// The folder and the name with exactly one separator between them; an absolute name stands for itself.
QString JoinPath(const QString& folder, const QString& name);

// The folder that relative names are read against: the open project's, or the process's working folder while no
// project has set one. Without a trailing separator except at the root; empty when it cannot be read.
QString CurrentFolder();

// Sets the folder that CurrentFolder gives; an empty one returns to the process's working folder, which is never
// changed itself. Safe from any thread.
void SetCurrentFolder(const QString& folder);

// True when the path names something that exists and is not a folder.
bool FileExists(const QString& path);

// Resolves a name typed into a file-name property against the current folder: a name from the root ("/...", a drive
// form) stays, and so does a network name (\\server\share, kept with its two leading separators); a bare name and
// one that begins with a single backslash go into the current folder, each leading "..\" climbs one folder (never
// above the root), and a name with a folder inside but no leading "..\" stays relative. An empty name stays empty.
QString MakeFullPath(const QString& name);

// MakeFullPath, then ".dtu" appended unless the
// resolved path already holds ".dtu" somewhere, folders included (case-sensitive).
QString MakeResultFilePath(const QString& name);

// The same for gramma files, with ".gru".
QString MakeGrammaFilePath(const QString& name);

// The same for text files (an event log's journal), with ".txt".
QString MakeTextFilePath(const QString& name);

}  // namespace tv
