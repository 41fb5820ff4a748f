#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace quillbrook::platform {

/// Attribute flags of a path, compared as whole values by the folder rules.
namespace Attribute {
inline constexpr int ReadOnly = 1;
inline constexpr int Hidden = 2;
inline constexpr int System = 4;
inline constexpr int Directory = 16;
inline constexpr int Archive = 32;
inline constexpr int ReparsePoint = 1024;
}  // namespace Attribute

/// How a text stream lays characters out in its file.
enum class TextFormat {
    Ascii,    ///< Windows-1252, one byte per character, all 256 byte values both ways
    Unicode,  ///< writes UTF-16 LE with its mark (BE when the text starts with U+0000); reads by the file's
              ///< real mark (UTF-16/32, LE/BE), LE without one
    Utf8,     ///< writes UTF-8 with its mark; reads UTF-8, skipping a mark
};

enum class IoMode { ForReading = 1, ForWriting = 2, ForAppending = 8 };

/// A text stream over one file; characters are UTF-16 code units, as QString counts them.
class TextStream {
public:
    virtual ~TextStream() = default;
    /// True when no character is left to read.
    virtual bool atEndOfStream() = 0;
    /// The next characters, at most count of them, fewer only at the end of the file.
    virtual QString read(qsizetype count) = 0;
    /// Writes the text as it is, no line break added. Characters Ascii cannot hold are written as "?".
    virtual void write(const QString& text) = 0;
    /// Closes the file; everything written is in it. Throws Failure when that cannot be done.
    virtual void close() = 0;
};

/// A folder object as the walk sees it.
struct Folder {
    QString path;
    int attributes = 0;
    bool isRootFolder = false;
    std::uint64_t device = 0;  ///< with inode, identifies the folder so that a walk enters it once
    std::uint64_t inode = 0;
};

/// What one read of a folder gives: its subfolders and, where the same read yields them, its files.
struct FolderEntries {
    QStringList subFolders;
    std::optional<QStringList> fileNames;  ///< as fileNames() would give them; absent when not read
};

/**
 * The file-system object: folders, attribute values, listings, text streams and deletion.
 * Every failing call throws Failure with code 70 (permission denied), 76 (path not found), 53 (file not
 * found) or 75 (any other), carrying the platform's own text. Listings are sorted as Windows' file system
 * returns them: by name ignoring letter case, ties by exact name.
 */
class FileSystemObject {
public:
    virtual ~FileSystemObject() = default;

    virtual Folder getFolder(const QString& path) = 0;
    /// The bare names of the immediate subfolders (symbolic links to folders included).
    virtual QStringList subFolders(const Folder& folder) = 0;
    /// The attribute value of a path (a symbolic link reports its target's flags plus ReparsePoint).
    virtual int attributes(const QString& path) = 0;
    /// True when path names an existing folder (symbolic links followed); never fails. The default asks
    /// attributes(); the real object makes one stat call.
    virtual bool isFolder(const QString& path);
    /// The bare names of the regular files of a folder (hidden ones included, symbolic links followed).
    virtual QStringList fileNames(const QString& folder) = 0;
    /// subFolders(), and the file names too where one read gives both, so that a walk followed by listings
    /// reads each folder once. The default reads the subfolders only.
    virtual FolderEntries folderEntries(const Folder& folder) { return {subFolders(folder), std::nullopt}; }

    /// GetFile + OpenAsTextStream(ForReading): fails when there is no such file.
    virtual std::unique_ptr<TextStream> openAsTextStream(const QString& path, TextFormat format) = 0;
    /// OpenTextFile(path, ForWriting or ForAppending, create = true, format).
    virtual std::unique_ptr<TextStream> openTextFile(const QString& path, IoMode mode, TextFormat format) = 0;
    /// DeleteFile(path, force): read-only files go too.
    virtual void deleteFile(const QString& path, bool force) = 0;
};

/// The real file-system object over POSIX.
std::unique_ptr<FileSystemObject> CreateFileSystemObject();

/// True when a file or folder exists at path; never fails.
bool PathExists(const QString& path);

}  // namespace quillbrook::platform
