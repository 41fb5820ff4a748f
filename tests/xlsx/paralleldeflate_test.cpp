#include "xlsx/paralleldeflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

namespace quillbrook::xlsx {
namespace {

/// The raw deflate stream inflated by zlib, or a note of what zlib refused.
std::string inflateRaw(const std::string& compressed) {
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return "(inflateInit2 failed)";
    }
    std::string out;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    int result = Z_OK;
    char buffer[65536];
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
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
    for (const unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(threads);
        ParallelDeflate deflate(threads);
        std::string compressed;
        deflate.begin([&](std::string_view bytes) { compressed.append(bytes); });
        const auto& blocks = GetParam().blocks;
        for (std::size_t index = 0; index + 1 < blocks.size(); ++index) {
            deflate.push(std::string(blocks[index]));
        }
        const StreamSummary summary = deflate.finish(std::string(blocks.back()));
        EXPECT_EQ(summary.size, joined.size());
        EXPECT_EQ(summary.crc,
                  crc32(0, reinterpret_cast<const Bytef*>(joined.data()), static_cast<uInt>(joined.size())));
        EXPECT_TRUE(inflateRaw(compressed) == joined) << inflateRaw(compressed).substr(0, 80);
    }
}

std::vector<StreamCase> streamCases() {
    std::mt19937 random(3);
    std::vector<std::string> many;
    for (int index = 0; index < 40; ++index) {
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
    for (const std::string& text : {xmlLike(3000000), std::string("second"), xmlLike(10)}) {
        std::string compressed;
        deflate.begin([&](std::string_view bytes) { compressed.append(bytes); });
        deflate.push(text.substr(0, text.size() / 2));
        deflate.finish(text.substr(text.size() / 2));
        EXPECT_TRUE(inflateRaw(compressed) == text);
    }
}

}  // namespace
}  // namespace quillbrook::xlsx
