#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace quillbrook::fuzz {

/// Stops the run with a message, so libFuzzer keeps the input that did it.
[[noreturn]] void Fail(const char* what);

inline void Check(bool condition, const char* what) {
    if (!condition) {
        Fail(what);
    }
}

/// Fails the run when an input leaves a file descriptor open (counted in /proc/self/fd).
class DescriptorGuard final {
public:
    DescriptorGuard();
    ~DescriptorGuard();
    DescriptorGuard(const DescriptorGuard&) = delete;
    DescriptorGuard& operator=(const DescriptorGuard&) = delete;

private:
    int m_before;
};

/// A private folder for the whole run; each input's files are written into it and replaced by the next.
QString WorkFolder();

/// Writes bytes to name in the work folder; returns the path.
QString WriteInput(const QString& name, const QByteArray& bytes);

/// The raw input as bytes.
inline QByteArray Bytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

}  // namespace quillbrook::fuzz
