#pragma once

#include <QString>

namespace quillbrook::platform {

/**
 * The private folder of one import run, holding its temporary file "1.csv". A fixed name in a shared folder
 * could be planted as a link by another user, and two running copies would overwrite each other's file, so
 * each run makes its own folder (mkdtemp, mode 0700) inside $TEMP, else $TMPDIR, else /tmp.
 *
 * The folder is made on the first call of filePath() and removed with everything in it when the object goes,
 * also when a run unwinds. Never copied.
 */
class TempFolder final {
public:
    TempFolder() = default;
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    /**
     * The path of a temporary file in the folder: "1.csv", or the given name, so that what the spreadsheet
     * says about its copy of a source names the source's file. Throws base::Failure with the platform's
     * text when the folder cannot be made; a later call tries again.
     */
    QString filePath(const QString& name = QString());

    /// The folder, or "" while none has been made.
    QString folder() const { return m_folder; }

    /// The folder that holds the run folders: $TEMP, else $TMPDIR, else /tmp.
    static QString parentFolder();

    /// Makes a new private folder (mkdtemp, mode 0700) inside parentFolder() and returns its path; the caller
    /// owns it. Throws base::Failure with the platform's text when it cannot.
    static QString makePrivateFolder();

private:
    QString m_folder;
};

}  // namespace quillbrook::platform
