/*
 * Test helpers for file output. TemporaryFolder makes a uniquely named folder under TMPDIR, or
 * under /tmp when TMPDIR is unset or empty, and deletes it with its contents on destruction.
 * OutputFile creates or truncates a file at a given path and keeps its descriptor open for a
 * writer, while the test reads the bytes back by path.
 */
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace quillbrook::xlsx::testing {

/// A private folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder final {
public:
    TemporaryFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/xlsx-XXXXXX";
        // mkdtemp fills in the six X's in place; when it fails, m_path stays empty.
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    ~TemporaryFolder() {
        // The error_code form keeps the destructor from throwing.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    std::string file(const char* name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

/// A file created for writing, whose descriptor is handed to a writer as the output's owner does.
class OutputFile final {
public:
    explicit OutputFile(std::string path)
        : m_path(std::move(path)),
          m_fd(::open(m_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {}
    ~OutputFile() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    int fd() const { return m_fd; }
    const std::string& path() const { return m_path; }
    std::string contents() const {
        // Reads by path through a separate stream, so it sees what went through the descriptor; an
        // unreadable file gives an empty string.
        std::ifstream in(m_path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    off_t size() const {
        struct stat status {};
        return ::fstat(m_fd, &status) == 0 ? status.st_size : -1;
    }

private:
    std::string m_path;
    int m_fd;
};

}  // namespace quillbrook::xlsx::testing
