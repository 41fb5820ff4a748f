/*
 * Provides the shared fuzz helpers. Fail prints to stderr and aborts. DescriptorGuard counts the
 * entries in /proc/self/fd when built and again when destroyed. WriteInput puts each input into
 * one temporary folder, made on first use and kept for the whole process. LLVMFuzzerInitialize
 * makes the Qt application object before any input runs.
 */
#include "fuzzsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <dirent.h>

#include <cstdio>
#include <cstdlib>

namespace quillbrook::fuzz {

namespace {

// Counts every entry readdir returns, including "." and ".." and the descriptor opendir itself
// holds. These extras are the same in both counts, so only the difference matters. Without /proc
// both counts are 0 and the guard never fails.
int openDescriptors() {
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr) {
        return 0;
    }
    int count = 0;
    while (::readdir(folder) != nullptr) {
        ++count;
    }
    ::closedir(folder);
    return count;
}

}  // namespace

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

DescriptorGuard::DescriptorGuard() : m_before(openDescriptors()) {}

DescriptorGuard::~DescriptorGuard() {
    // Only a rise fails the check; an input that closed descriptors open before the guard still
    // passes.
    if (openDescriptors() > m_before) {
        Fail("a file descriptor was left open");
    }
}

QString WorkFolder() {
    // A function-local static, so the folder is made on the first call and stays until the process
    // exits; QTemporaryDir replaces XXXXXX with a unique suffix.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quillbrook-fuzz-XXXXXX"));
    return folder.path();
}

QString WriteInput(const QString& name, const QByteArray& bytes) {
    const QString path = WorkFolder() + QLatin1Char('/') + name;
    QFile file(path);
    // Truncate makes each input replace the last one written under the same name.
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the input file");
    Check(file.write(bytes) == bytes.size(), "cannot write the input file");
    return path;
}

}  // namespace quillbrook::fuzz

// Qt wants an application object before text conversion and the spreadsheet component are used.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Static so the application object lives for every input of the run, not just this call.
    static QCoreApplication application(*argc, *argv);
    return 0;
}
