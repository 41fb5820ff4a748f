#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

namespace quillbrook::testing {

/// A real folder tree in a temporary folder; paths are given relative to its root.
class ScanTree final {
public:
    ScanTree();

    /// The root without a trailing "/".
    QString root() const { return m_dir.path(); }
    QString path(const QString& relative) const { return root() + QLatin1Char('/') + relative; }
    /// The folder path as the walk writes it: ending with one "/".
    QString entry(const QString& relative) const;

    void folders(const QStringList& relatives) const;
    void files(const QStringList& relatives) const;
    void file(const QString& relative, const QByteArray& content = "x") const;
    void link(const QString& relative, const QString& target) const;
    void fifo(const QString& relative) const;
    void socket(const QString& relative) const;
    void permissions(const QString& relative, mode_t mode) const;

private:
    QTemporaryDir m_dir;
};

/// Real permissions stop nothing for root.
bool RunningAsRoot();

}  // namespace quillbrook::testing
