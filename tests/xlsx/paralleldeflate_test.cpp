/*
 * Tests the parallel deflate stream. Each case pushes blocks, finishes with the last one, and
 * checks that the sink's bytes inflate through zlib to the joined input, with matching size and
 * CRC, for one and for three threads. Other tests reuse one object for successive streams, count
 * threads through an injected starter, and make allocation, the sink or destruction interrupt a
 * stream. The replaced operator new lets a test fail large allocations on every thread by lowering
 * g_failAllocationsFrom, which the test must restore afterwards.
 */
#include "xlsx/paralleldeflate.h"

#include "xlsx/error.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <random>
#include <system_error>

namespace {

/// Allocations of this many bytes or more fail, on every thread, while a test holds it lower.
std::atomic<std::size_t> g_failAllocationsFrom{static_cast<std::size_t>(-1)};

}  // namespace

// Both forms of the plain operator new and delete are replaced, so that every such pair meets in malloc and
// free, whatever a library calls.
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // The threshold starts at SIZE_MAX, so nothing fails until a test lowers it.
    if (size >= g_failAllocationsFrom.load(std::memory_order_relaxed)) {
        return nullptr;
    }
    // A zero-byte request still gets its own non-null block.
    return std::malloc(size == 0 ? 1 : size);
}

[[gnu::noinline]] void* operator new(std::size_t size) {
    // The throwing form delegates, so one threshold governs both forms.
    if (void* memory = operator new(size, std::nothrow)) {
        return memory;
    }
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

// Not inlined, so that the compiler never sees free() meet memory from operator new.
[[gnu::noinline]] void operator delete(void* memory) noexcept {
    std::free(memory);
}

[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace quillbrook::xlsx {
namespace {

/// The raw deflate stream inflated by zlib, or a note of what zlib refused.
std::string inflateRaw(const std::string& compressed) {
    z_stream stream{};
    // Negative window bits select a raw deflate stream with no zlib header or trailer, the form
    // these tests expect from ParallelDeflate.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return "(inflateInit2 failed)";
    }
    std::string out;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    int result = Z_OK;
    char buffer[65536];
    // Inflate runs until it stops returning Z_OK: Z_STREAM_END at the end, or an error such as
    // Z_BUF_ERROR when the input runs out first.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    // A stream that ends early, or that leaves bytes after its end, yields the note instead of the
    // data.
    const bool complete = result == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    return complete ? out : "(incomplete stream: " + std::to_string(result) + ")";
}

std::string randomBytes(std::size_t size, std::mt19937& random) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random());
    }
    return bytes;
}

std::string xmlLike(std::size_t size) {
    std::string text;
    // Whole rows are appended until the size is reached, and the last one is then cut. Row 1, for
    // instance, is <row r="1"><c><v>919</v></c></row>, since 7919 mod 1000 is 919. Size 0 gives an
    // empty string.
    for (int row = 0; text.size() < size; ++row) {
        text += "<row r=\"" + std::to_string(row) + "\"><c><v>" + std::to_string(row * 7919 % 1000) +
                "</v></c></row>";
    }
    text.resize(size);
    return text;
}

struct StreamCase {
    const char* name;
    std::vector<std::string> blocks;  ///< the last one ends the stream
};

class ParallelDeflateStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(ParallelDeflateStreams, InflateToTheBlocksJoinedWithTheirCrc) {
    std::string joined;
    for (const std::string& block : GetParam().blocks) {
        joined += block;
    }
    // Every case runs once with one worker and once with three.
    for (const unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(threads);
        ParallelDeflate deflate(threads);
        std::string compressed;
        deflate.begin([&](std::string_view bytes) { compressed.append(bytes); });
        const auto& blocks = GetParam().blocks;
        // All blocks but the last go through push; finish takes the last one and ends the stream.
        for (std::size_t index = 0; index + 1 < blocks.size(); ++index) {
            deflate.push(std::string(blocks[index]));
        }
        const StreamSummary summary = deflate.finish(std::string(blocks.back()));
        EXPECT_EQ(summary.size, joined.size());
        EXPECT_EQ(summary.crc,
                  crc32(0, reinterpret_cast<const Bytef*>(joined.data()), static_cast<uInt>(joined.size())));
        // EXPECT_TRUE keeps megabytes out of the failure message, which shows only the first 80
        // characters of what inflated, or zlib's note.
        EXPECT_TRUE(inflateRaw(compressed) == joined) << inflateRaw(compressed).substr(0, 80);
    }
}

std::vector<StreamCase> streamCases() {
    std::mt19937 random(3);
    std::vector<std::string> many;
    for (int index = 0; index < 40; ++index) {
        // Forty blocks of index × 9973 bytes, the first of them empty, about 7.8 MB in all (780 ×
        // 9973 = 7,778,940).
        many.push_back(xmlLike(static_cast<std::size_t>(index) * 9973));
    }
    return {
        {"Empty", {""}},
        {"OneSmallBlock", {"<a>hello</a>"}},
        {"EmptyBlocksBetween", {"abc", "", "def", ""}},
        {"ManyBlocksMoreThanInFlight", many},
        {"Incompressible", {randomBytes(300000, random), randomBytes(70000, random), randomBytes(5, random)}},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, ParallelDeflateStreams, ::testing::ValuesIn(streamCases()),
                         [](const ::testing::TestParamInfo<StreamCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ParallelDeflate, StreamsFollowOneAnother) {
    ParallelDeflate deflate(2);
    // One object carries three streams in a row. The first is split into two 1.5 MB halves and
    // "second" into "sec" and "ond"; each stream must inflate on its own.
    for (const std::string& text : {xmlLike(3000000), std::string("second"), xmlLike(10)}) {
        std::string compressed;
        deflate.begin([&](std::string_view bytes) { compressed.append(bytes); });
        deflate.push(text.substr(0, text.size() / 2));
        deflate.finish(text.substr(text.size() / 2));
        EXPECT_TRUE(inflateRaw(compressed) == text);
    }
}

/// Starts real threads until the `failAt`th, which fails as the system does when it has no more; counts the
/// workers started and those that have returned.
struct CountingStarter {
    unsigned failAt = 0;  ///< 0: never
    // The counters sit behind shared pointers, so every copy of the starter and every thread it
    // starts count into the same atomics.
    std::shared_ptr<std::atomic<unsigned>> started = std::make_shared<std::atomic<unsigned>>(0);
    std::shared_ptr<std::atomic<unsigned>> returned = std::make_shared<std::atomic<unsigned>>(0);

    std::thread operator()(std::function<void()> work) const {
        // With failAt 3, the first two calls start threads and the third throws before counting,
        // which leaves started at 2.
        if (failAt != 0 && *started + 1 == failAt) {
            throw std::system_error(EAGAIN, std::generic_category(), "pthread_create");
        }
        ++*started;
        return std::thread([work = std::move(work), returned = returned] {
            work();
            ++*returned;
        });
    }
};

TEST(ParallelDeflate, ThreadThatCannotStartIsReportedAndTheStartedOnesStop) {
    // Four workers are requested and the third start fails. The constructor must report
    // ThreadNotStarted with EAGAIN, and both started workers must have returned by the time the
    // exception leaves it.
    const CountingStarter starter{3};
    try {
        ParallelDeflate deflate(4, starter);
        ADD_FAILURE() << "no failure";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), ErrorCode::ThreadNotStarted);
        EXPECT_EQ(error.systemError(), EAGAIN);
    }
    EXPECT_EQ(*starter.started, 2u);
    EXPECT_EQ(*starter.returned, 2u);
}

TEST(ParallelDeflate, StartsNoMoreThreadsThanBlocksCanBeInFlight) {
    const CountingStarter starter;
    {
        ParallelDeflate deflate(64, starter);
        std::string compressed;
        deflate.begin([&](std::string_view bytes) { compressed.append(bytes); });
        deflate.finish(xmlLike(1000));
        EXPECT_TRUE(inflateRaw(compressed) == xmlLike(1000));
    }
    EXPECT_GE(*starter.started, 1u);
    // 64 threads were requested for a single 1000-byte block, yet at most 16 may start.
    EXPECT_LE(*starter.started, 16u);
}

TEST(ParallelDeflate, WorkersOutOfMemoryArrivesAsBadAlloc) {
    ParallelDeflate deflate(2);
    deflate.begin([](std::string_view) {});
    // The 4 MiB block is allocated before the threshold drops, so only allocations made while
    // finishing can fail.
    std::string block = xmlLike(4 << 20);
    g_failAllocationsFrom = 1 << 20;  // the compressed block's buffer
    try {
        deflate.finish(std::move(block));
        ADD_FAILURE() << "no failure";
    } catch (const std::bad_alloc&) {
    } catch (const std::exception& error) {
        // Any other exception type means the worker's failure was turned into something else on
        // its way to the caller.
        ADD_FAILURE() << "changed into " << error.what();
    }
    // This is reached on every path, because the catches above take all standard exceptions; left
    // lowered, the threshold would make later tests fail to allocate.
    g_failAllocationsFrom = static_cast<std::size_t>(-1);
}

struct SinkFull {};

TEST(ParallelDeflate, FailingSinkStopsItsStreamAndTheNextOneIsWhole) {
    ParallelDeflate deflate(2);
    int calls = 0;
    deflate.begin([&](std::string_view) {
        // The second sink call throws, and SinkFull must come out of push or finish unchanged.
        if (++calls == 2) {
            throw SinkFull();
        }
    });
    EXPECT_THROW(
        {
            for (int block = 0; block < 12; ++block) {
                deflate.push(xmlLike(1 << 20));
            }
            deflate.finish(xmlLike(10));
        },
        SinkFull);

    const std::string text = xmlLike(3000000);
    std::string compressed;
    // A fresh begin on the same object must give a complete stream that holds nothing of the
    // abandoned one.
    deflate.begin([&](std::string_view bytes) { compressed.append(bytes); });
    deflate.push(text.substr(0, text.size() / 2));
    deflate.finish(text.substr(text.size() / 2));
    EXPECT_TRUE(inflateRaw(compressed) == text);
}

TEST(ParallelDeflate, DestroyedWithBlocksQueuedNeverCallsTheSinkAgain) {
    std::atomic<int> calls = 0;
    {
        ParallelDeflate deflate(1);
        deflate.begin([&](std::string_view) { ++calls; });
        std::vector<std::string> blocks(3, xmlLike(4 << 20));
        for (std::string& block : blocks) {
            deflate.push(std::move(block));  // the one worker is busy with the first while the others wait
        }
        // Sink calls made while pushing are forgotten; only calls made during destruction count,
        // and none may happen.
        calls = 0;
    }
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace quillbrook::xlsx
