#include "paralleldeflate.h"

#include "error.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <system_error>

namespace quillbrook::xlsx {

namespace {

/// Blocks in flight per thread: enough to keep every core busy while the caller writes the finished ones.
constexpr std::size_t BlocksPerThread = 4;
/// Blocks in flight at most, whatever the number of cores, so the memory used stays bounded.
constexpr std::size_t MaxBlocksInFlight = 16;

/// The largest output of a block: stored blocks of 65,535 bytes with a 5-byte header each, plus the flush.
std::size_t worstCompressedSize(std::size_t input) {
    return input + (input / 65535 + 2) * 5 + 64;
}

/// Compresses one block into `output` (grown as needed, never shrunk); `last` ends the deflate stream,
/// otherwise the block ends on a full flush. @return the compressed size.
std::size_t compressBlock(std::string_view input, bool last, std::string& output) {
    thread_local std::vector<std::uint8_t> levelBuffer(ISAL_DEF_LVL1_DEFAULT);
    if (output.size() < worstCompressedSize(input.size())) {
        output.resize(worstCompressedSize(input.size()));
    }
    isal_zstream stream{};
    isal_deflate_stateless_init(&stream);
    stream.level = 1;
    stream.level_buf = levelBuffer.data();
    stream.level_buf_size = static_cast<std::uint32_t>(levelBuffer.size());
    stream.flush = FULL_FLUSH;
    stream.end_of_stream = last ? 1 : 0;
    stream.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<std::uint32_t>(input.size());
    stream.next_out = reinterpret_cast<std::uint8_t*>(output.data());
    stream.avail_out = static_cast<std::uint32_t>(output.size());
    const int result = isal_deflate_stateless(&stream);
    if (result != COMP_OK) {
        throw Error(ErrorCode::DeflateFailed);
    }
    return stream.total_out;
}

std::uint32_t crcOf(std::string_view data) {
    return crc32_gzip_refl(0, reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

}  // namespace

struct ParallelDeflate::Job {
    std::string input;
    std::size_t inputSize = 0;
    bool last = false;
    std::string output;
    std::size_t outputSize = 0;
    std::uint32_t crc = 0;
    std::exception_ptr error;
    bool done = false;
};

ParallelDeflate::ParallelDeflate(unsigned threads, const ThreadStarter& startThread) {
    if (threads == 0) {
        threads = std::max(1u, std::thread::hardware_concurrency());
    }
    m_maxInFlight = std::min(MaxBlocksInFlight, BlocksPerThread * threads);
    // A thread beyond the blocks that can be in flight would never get one.
    startWorkers(static_cast<unsigned>(std::min<std::size_t>(threads, m_maxInFlight)), startThread);
}

ParallelDeflate::~ParallelDeflate() {
    stopWorkers();
}

void ParallelDeflate::startWorkers(unsigned threads, const ThreadStarter& startThread) {
    m_workers.reserve(threads);
    try {
        for (unsigned index = 0; index < threads; ++index) {
            m_workers.push_back(startThread ? startThread([this] { work(); })
                                            : std::thread([this] { work(); }));
        }
    } catch (const std::system_error& error) {
        stopWorkers();
        throw Error(ErrorCode::ThreadNotStarted, error.code().value());
    } catch (...) {
        stopWorkers();
        throw;
    }
}

/// Drops the blocks still waiting and joins every worker once it has finished the block in its hands.
void ParallelDeflate::stopWorkers() noexcept {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers) {
        if (worker.joinable()) {
            worker.join();
        }
    }
    m_workers.clear();
}

void ParallelDeflate::begin(Sink sink) {
    m_sink = std::move(sink);
    m_summary = {};
    m_inFlight.clear();
    // What a failed stream left waiting would only keep the workers from the new one.
    std::lock_guard lock(m_mutex);
    m_queue.clear();
}

void ParallelDeflate::push(std::string&& block, std::size_t used) {
    submit(std::move(block), used, false);
    writeFinished(m_inFlight.size() >= m_maxInFlight);
}

StreamSummary ParallelDeflate::finish(std::string&& lastBlock, std::size_t used) {
    submit(std::move(lastBlock), used, true);
    while (!m_inFlight.empty()) {
        writeFinished(true);
    }
    return m_summary;
}

std::string ParallelDeflate::takeBuffer() {
    if (m_spare.empty()) {
        return {};
    }
    std::string buffer = std::move(m_spare.back());
    m_spare.pop_back();
    return buffer;
}

void ParallelDeflate::submit(std::string&& block, std::size_t used, bool last) {
    auto job = std::make_shared<Job>();
    job->input = std::move(block);
    job->inputSize = used;
    job->last = last;
    if (!m_spare.empty()) {
        job->output = std::move(m_spare.back());
        m_spare.pop_back();
    }
    m_inFlight.push_back(job);
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_one();
}

/// Hands every finished block at the head of the stream to the sink; with `waitForOne`, waits for the head
/// first.
void ParallelDeflate::writeFinished(bool waitForOne) {
    while (!m_inFlight.empty()) {
        const std::shared_ptr<Job> head = m_inFlight.front();
        {
            std::unique_lock lock(m_mutex);
            while (!head->done) {
                if (!waitForOne) {
                    return;
                }
                // Rather than wait idle, the caller compresses a waiting block itself: on a busy machine the
                // workers may not get a core at once.
                if (!m_queue.empty()) {
                    std::shared_ptr<Job> job = std::move(m_queue.front());
                    m_queue.pop_front();
                    lock.unlock();
                    run(*job);
                    lock.lock();
                } else {
                    m_done.wait(lock);
                }
            }
        }
        waitForOne = false;
        m_inFlight.pop_front();
        if (head->error) {
            std::rethrow_exception(head->error);
        }
        m_summary.crc = static_cast<std::uint32_t>(
            crc32_combine64(m_summary.crc, head->crc, static_cast<z_off64_t>(head->inputSize)));
        m_summary.size += head->inputSize;
        m_sink(std::string_view(head->output.data(), head->outputSize));
        if (m_spare.size() < 2 * m_maxInFlight) {
            m_spare.push_back(std::move(head->input));
            m_spare.push_back(std::move(head->output));
        }
    }
}

void ParallelDeflate::work() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_stopping) {
                return;
            }
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        run(*job);
    }
}

void ParallelDeflate::run(Job& job) {
    try {
        const std::string_view input(job.input.data(), job.inputSize);
        job.crc = crcOf(input);
        job.outputSize = compressBlock(input, job.last, job.output);
    } catch (...) {
        job.error = std::current_exception();
    }
    {
        std::lock_guard lock(m_mutex);
        job.done = true;
    }
    m_done.notify_all();
}

}  // namespace quillbrook::xlsx
