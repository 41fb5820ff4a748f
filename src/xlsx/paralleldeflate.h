#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quillbrook::xlsx {

/// What a finished deflate stream needs in its zip entry.
struct StreamSummary {
    std::uint64_t size = 0;  ///< uncompressed bytes
    std::uint32_t crc = 0;   ///< CRC-32 of the uncompressed bytes
};

/**
 * Raw deflate (ISA-L, level 1) of a stream given in blocks, the blocks compressed on worker threads while the
 * caller produces the next ones. Every block but the last ends with a full flush, so each is compressed on
 * its own and the outputs join into one valid stream; the CRCs of the blocks are combined in order. The
 * output depends only on the blocks, never on the number of threads or their timing.
 *
 * The compressed bytes are handed to the sink in order, on the caller's thread, so the sink may throw. At
 * most a fixed number of blocks are in flight, which bounds the memory used whatever the stream's size, and
 * no more threads are started than blocks can be in flight.
 *
 * Failures throw: Error (DeflateFailed, ThreadNotStarted with the system's errno), or whatever a worker or
 * the sink threw, unchanged (std::bad_alloc stays std::bad_alloc). After a throw the stream is lost: the next
 * call is begin() or the destructor, which drops the blocks still waiting and waits for those being
 * compressed.
 */
class ParallelDeflate final {
public:
    using Sink = std::function<void(std::string_view compressed)>;
    /// Starts a thread running `work`; tests give one that fails as the system can.
    using ThreadStarter = std::function<std::thread(std::function<void()> work)>;

    /// `threads` 0 means one per core. Throws Error(ThreadNotStarted) with the errno when a thread cannot
    /// be started, after stopping those that were.
    explicit ParallelDeflate(unsigned threads = 0, const ThreadStarter& startThread = {});
    ~ParallelDeflate();
    ParallelDeflate(const ParallelDeflate&) = delete;
    ParallelDeflate& operator=(const ParallelDeflate&) = delete;

    /// Starts a new stream whose compressed bytes go to `sink`.
    void begin(Sink sink);
    /// Adds the first `used` bytes of `block` to the stream; waits only when too many blocks are in flight.
    /// (A buffer is handed over whole, so that it can be reused without being cleared.)
    void push(std::string&& block, std::size_t used);
    void push(std::string&& block) { push(std::move(block), block.size()); }
    /// Adds the last block, waits for every block and returns the stream's size and CRC.
    StreamSummary finish(std::string&& lastBlock, std::size_t used);
    StreamSummary finish(std::string&& lastBlock) { return finish(std::move(lastBlock), lastBlock.size()); }
    /// A buffer to write the next block into, reused from finished blocks where possible; its content is
    /// left over from earlier blocks.
    std::string takeBuffer();

private:
    struct Job;

    void startWorkers(unsigned threads, const ThreadStarter& startThread);
    void stopWorkers() noexcept;
    void submit(std::string&& block, std::size_t used, bool last);
    void writeFinished(bool waitForOne);
    void work();
    void run(Job& job);

    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<std::shared_ptr<Job>> m_queue;  ///< waiting for a worker
    bool m_stopping = false;

    // The caller's side only.
    std::deque<std::shared_ptr<Job>> m_inFlight;  ///< in stream order
    std::vector<std::string> m_spare;
    std::size_t m_maxInFlight = 0;
    Sink m_sink;
    StreamSummary m_summary;
};

}  // namespace quillbrook::xlsx
