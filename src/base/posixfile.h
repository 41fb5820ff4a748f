#pragma once

#include <sys/types.h>

#include <cstddef>

namespace quillbrook::base {

/**
 * Opens name (relative to the folder descriptor, or AT_FDCWD) without ever waiting: O_NONBLOCK, so a FIFO
 * without a partner or a device cannot hang the program; O_CLOEXEC and O_NOCTTY, so no child inherits it and
 * no terminal becomes ours. An interrupted call is retried. Returns the descriptor, or -1 with errno set.
 */
int OpenWithoutBlocking(int folder, const char* name, int flags, mode_t mode = 0);

/// Writes all of data, resuming after an interruption or a short write. Returns 0, or the errno of the write
/// that failed.
int WriteAll(int descriptor, const char* data, std::size_t size);

}  // namespace quillbrook::base
