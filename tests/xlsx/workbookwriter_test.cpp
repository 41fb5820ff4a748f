/*
 * Tests WorkbookWriter against its limits, its call order and its failures, reading the written
 * zip back with minizip. A table of refused calls drives each invalid call through a fresh writer
 * and checks its error code; expectEveryCallThrows then checks that the failure sticks for every
 * later call. Other tests compare output across thread counts and write cells at each maximum.
 * They also make the disk seem full through a file size limit, and abandon a writer mid-sheet to
 * see that it writes nothing more and leaves the caller's descriptor open.
 */
#include "xlsx/workbookwriter.h"
#include "outputfile.h"
#include "xlsx/error.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

namespace quillbrook::xlsx {
namespace {

using testing::OutputFile;
using testing::TemporaryFolder;

TEST(DateSerial, CountsDaysOfThe1900DateSystem) {
    struct Case {
        int year, month, day;
        std::int64_t serial;
    };
    // Serial 60 is the 29 February 1900 that the 1900 date system counts, so 28 February is 59 and
    // 1 March is 61.
    for (const Case& date : {Case{1900, 1, 1, 1}, Case{1900, 2, 28, 59}, Case{1900, 3, 1, 61},
                             Case{2024, 1, 31, 45322}, Case{9999, 12, 31, 2958465}}) {
        EXPECT_EQ(DateSerial(date.year, date.month, date.day), date.serial) << date.year << "-" << date.month;
    }
}

TEST(XlsxError, KeepsTheSystemErrorAndAddsItsText) {
    const Error error(ErrorCode::WriteFailed, ENOSPC);
    EXPECT_EQ(error.code(), ErrorCode::WriteFailed);
    EXPECT_EQ(error.systemError(), ENOSPC);
    // With a system error, what() is the code's text, a colon and strerror's text; without one, it
    // is the code's text alone.
    EXPECT_EQ(std::string(error.what()),
              std::string(ErrorText(ErrorCode::WriteFailed)) + ": " + std::strerror(ENOSPC));
    EXPECT_STREQ(Error(ErrorCode::CallOrder).what(), ErrorText(ErrorCode::CallOrder));
}

/// One part of the zip, inflated and checked against its CRC, or "" when it cannot be read.
std::string readPart(const std::string& path, const char* name) {
    unzFile zip = unzOpen64(path.c_str());
    if (zip == nullptr) {
        return {};
    }
    std::string content;
    // The 1 asks for a case-sensitive name match.
    bool intact = unzLocateFile(zip, name, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK;
    char buffer[65536];
    // unzReadCurrentFile returns the byte count, 0 at the end and a negative code on error, which
    // stops the loop.
    for (int got = 0; intact && (got = unzReadCurrentFile(zip, buffer, sizeof buffer)) != 0;) {
        intact = got > 0;
        content.append(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    // Closing after a full read is where minizip reports a CRC mismatch, so the part counts only
    // if this step succeeds too.
    intact = unzCloseCurrentFile(zip) == UNZ_OK && intact;
    unzClose(zip);
    return intact ? content : std::string();
}

void writeRows(WorkbookWriter& writer, std::int64_t rows) {
    for (std::int64_t row = 0; row < rows; ++row) {
        writer.beginRow(row);
        writer.text(0, "row " + std::to_string(row) + (row % 7 == 0 ? " <&> _x0041_ \r" : ""));
        writer.number(1, static_cast<double>(row) / 4, 2);
        writer.date(2, 2000 + static_cast<int>(row % 50), 1 + static_cast<int>(row % 12), 1);
        writer.endRow();
    }
}

std::string writeSample(const TemporaryFolder& folder, const char* name, unsigned threads) {
    const OutputFile file(folder.file(name));
    // The options are the zip64 flag and the thread count.
    WorkbookWriter writer(file.fd(), {false, threads});
    writer.beginSheet({"Data", 30000, 3, true, 0});
    writeRows(writer, 30000);
    writer.endSheet();
    writer.finish();
    // The file is read while the descriptor is still open, after finish has written everything.
    return file.contents();
}

TEST(WorkbookWriter, SameCallsGiveTheSameBytesWhateverTheThreads) {
    TemporaryFolder folder;
    const std::string one = writeSample(folder, "one.xlsx", 1);
    EXPECT_GT(one.size(), 0u);
    // The bytes must be equal for 1 and for 4 threads, so block splitting and compression cannot
    // depend on the thread count.
    EXPECT_TRUE(one == writeSample(folder, "four.xlsx", 4));
}

TEST(WorkbookWriter, CellsAtEveryLimitAreWritten) {
    TemporaryFolder folder;
    const OutputFile file(folder.file("limits.xlsx"));
    std::string longest;
    for (int pair = 0; pair < 16383; ++pair) {
        longest += "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
    }
    longest += "a";  // 32,767 units in all
    WorkbookWriter writer(file.fd(), {false, 2});
    writer.beginSheet({"Limits", MaxRows, MaxColumns, true, 0});
    writer.beginRow(0);
    // The number string goes into <v> as written, as the check for -1.5E-07 below shows.
    writer.number(0, "-1.5E-07", 0);
    // Thirty decimals is written with MaxDecimals, and the styles must then carry a format of "0."
    // followed by MaxDecimals zeros.
    writer.number(1, "1.000000000000000000000000000000", MaxDecimals);
    writer.date(2, 1900, 1, 1);
    writer.date(3, 2024, 2, 29);
    // 9999-12-31 becomes serial 2958465, which is checked below.
    writer.date(4, 9999, 12, 31);
    // Column MaxColumns − 1 must appear as XFD, and row MaxRows − 1 as the 1-based 1048576.
    writer.text(MaxColumns - 1, longest);
    writer.endRow();
    writer.beginRow(MaxRows - 1);
    writer.text(0, "last");
    writer.endRow();
    writer.endSheet();
    writer.finish();

    const std::string sheet = readPart(file.path(), "xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<c r=\"XFD1\" t=\"inlineStr\"><is><t>" + longest + "</t>"), std::string::npos);
    EXPECT_NE(sheet.find("<row r=\"1048576\"><c r=\"A1048576\""), std::string::npos);
    EXPECT_NE(sheet.find("<v>-1.5E-07</v>"), std::string::npos);
    EXPECT_NE(sheet.find("<v>2958465</v>"), std::string::npos);
    const std::string styles = readPart(file.path(), "xl/styles.xml");
    EXPECT_NE(styles.find("formatCode=\"0." + std::string(MaxDecimals, '0') + "\""), std::string::npos);
}

using Calls = std::function<void(WorkbookWriter&)>;

/// Each public call, made where it would be in order, so that only a failure can refuse it.
const std::vector<std::pair<const char*, Calls>>& everyCall() {
    // A static table, built on first use and shared by every test that calls
    // expectEveryCallThrows.
    static const std::vector<std::pair<const char*, Calls>> calls = {
        {"beginSheet",
         [](WorkbookWriter& writer) {
             writer.beginSheet({"Later", 1, 1, false, 0});
         }},
        {"beginRow", [](WorkbookWriter& writer) { writer.beginRow(MaxRows - 1); }},
        {"text", [](WorkbookWriter& writer) { writer.text(MaxColumns - 1, "x"); }},
        {"number", [](WorkbookWriter& writer) { writer.number(MaxColumns - 1, "1", 0); }},
        {"number of a double", [](WorkbookWriter& writer) { writer.number(MaxColumns - 1, 1.0, 0); }},
        {"date", [](WorkbookWriter& writer) { writer.date(MaxColumns - 1, 2000, 1, 1); }},
        {"endRow", [](WorkbookWriter& writer) { writer.endRow(); }},
        {"endSheet", [](WorkbookWriter& writer) { writer.endSheet(); }},
        {"finish", [](WorkbookWriter& writer) { writer.finish(); }},
    };
    return calls;
}

void expectEveryCallThrows(WorkbookWriter& writer, ErrorCode code, int systemError) {
    for (const auto& [name, call] : everyCall()) {
        // Each call must throw the stored error with the same system error; a call that returns
        // normally counts as a failure.
        try {
            call(writer);
            ADD_FAILURE() << name << " was taken after a failure";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), code) << name << ": " << error.what();
            EXPECT_EQ(error.systemError(), systemError) << name;
        }
    }
}

void openSheet(WorkbookWriter& writer) {
    writer.beginSheet({"Sheet1", 4, 4, true, 0});
}

void openRow(WorkbookWriter& writer) {
    openSheet(writer);
    writer.beginRow(0);
}

std::string repeated(const char* text, int times) {
    std::string out;
    for (int index = 0; index < times; ++index) {
        out += text;
    }
    return out;
}

struct RefusedCase {
    const char* name;
    Calls calls;  ///< the last call is refused
    ErrorCode error;
};

class WorkbookWriterRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(WorkbookWriterRefuses, TheCallWithItsErrorAndEveryCallAfterIt) {
    TemporaryFolder folder;
    const OutputFile file(folder.file("refused.xlsx"));
    WorkbookWriter writer(file.fd(), {false, 1});
    try {
        GetParam().calls(writer);
        ADD_FAILURE() << "no call was refused";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), GetParam().error) << error.what();
        // A refusal carries no system error, so what() is exactly the code's text, and the later
        // calls expect 0.
        EXPECT_STREQ(error.what(), ErrorText(GetParam().error));
    }
    expectEveryCallThrows(writer, GetParam().error, 0);
}

std::vector<RefusedCase> refusedCases() {
    using W = WorkbookWriter;
    // Calls are chained with the comma operator, so each setup call runs before the refused one.
    // Text length counts UTF-16 units: 16384 four-byte characters make 32768 units, one past the
    // 32767 that the limits test writes. A number string holding markup, an empty one, "nan", an
    // infinity and a NaN must all be refused rather than written into <v>.
    return {
        {"CellBeforeBeginSheet", [](W& w) { w.text(0, "x"); }, ErrorCode::CallOrder},
        {"RowBeforeBeginSheet", [](W& w) { w.beginRow(0); }, ErrorCode::CallOrder},
        {"CellOutsideARow", [](W& w) { openSheet(w), w.number(0, "1", 0); }, ErrorCode::CallOrder},
        {"EndRowOutsideARow", [](W& w) { openSheet(w), w.endRow(); }, ErrorCode::CallOrder},
        {"RowWithinARow", [](W& w) { openRow(w), w.beginRow(1); }, ErrorCode::CallOrder},
        {"SheetWithinASheet", [](W& w) { openSheet(w), openSheet(w); }, ErrorCode::CallOrder},
        {"EndSheetWithoutASheet", [](W& w) { w.endSheet(); }, ErrorCode::CallOrder},
        {"EndSheetWithinARow", [](W& w) { openRow(w), w.endSheet(); }, ErrorCode::CallOrder},
        {"FinishWithinASheet", [](W& w) { openSheet(w), w.finish(); }, ErrorCode::CallOrder},
        {"FinishWithoutASheet", [](W& w) { w.finish(); }, ErrorCode::CallOrder},
        {"SheetAfterFinish", [](W& w) { openSheet(w), w.endSheet(), w.finish(), openSheet(w); },
         ErrorCode::CallOrder},
        {"NegativeRow", [](W& w) { openSheet(w), w.beginRow(-1); }, ErrorCode::RowOutOfRange},
        {"RowBeyondTheSheet", [](W& w) { openSheet(w), w.beginRow(MaxRows); }, ErrorCode::RowOutOfRange},
        {"SheetOfTooManyRows",
         [](W& w) {
             // One row past MaxRows in the declared size is refused at beginSheet, before any row
             // is written.
             w.beginSheet({"S", MaxRows + 1, 1, true, 0});
         },
         ErrorCode::RowOutOfRange},
        {"RowRepeated", [](W& w) { openRow(w), w.endRow(), w.beginRow(0); }, ErrorCode::RowNotAscending},
        {"RowBackwards", [](W& w) { openSheet(w), w.beginRow(3), w.endRow(), w.beginRow(2); },
         ErrorCode::RowNotAscending},
        {"NegativeColumn", [](W& w) { openRow(w), w.text(-1, "x"); }, ErrorCode::ColumnOutOfRange},
        {"ColumnBeyondTheSheet", [](W& w) { openRow(w), w.date(MaxColumns, 2000, 1, 1); },
         ErrorCode::ColumnOutOfRange},
        {"SheetOfTooManyColumns",
         [](W& w) {
             // Likewise, one column past MaxColumns is refused.
             w.beginSheet({"S", 1, MaxColumns + 1, true, 0});
         },
         ErrorCode::ColumnOutOfRange},
        {"ColumnRepeated", [](W& w) { openRow(w), w.text(1, "x"), w.number(1, "1", 0); },
         ErrorCode::ColumnNotAscending},
        {"ColumnBackwards", [](W& w) { openRow(w), w.text(2, "x"), w.text(1, "x"); },
         ErrorCode::ColumnNotAscending},
        {"TextOverTheLimit", [](W& w) { openRow(w), w.text(0, std::string(MaxTextUnits + 1, 'a')); },
         ErrorCode::TextTooLong},
        {"TextOverTheLimitInUtf16Units",
         [](W& w) { openRow(w), w.text(0, repeated("\xF0\x9F\x98\x80", 16384)); }, ErrorCode::TextTooLong},
        {"NegativeDecimals", [](W& w) { openRow(w), w.number(0, "1", -1); }, ErrorCode::DecimalsOutOfRange},
        {"DecimalsOverTheLimit", [](W& w) { openRow(w), w.number(0, 1.5, MaxDecimals + 1); },
         ErrorCode::DecimalsOutOfRange},
        {"NumberHoldingMarkup", [](W& w) { openRow(w), w.number(0, "1</v><f>2", 0); }, ErrorCode::NotANumber},
        {"EmptyNumber", [](W& w) { openRow(w), w.number(0, "", 0); }, ErrorCode::NotANumber},
        {"NumberInWords", [](W& w) { openRow(w), w.number(0, "nan", 0); }, ErrorCode::NotANumber},
        {"InfiniteNumber", [](W& w) { openRow(w), w.number(0, HUGE_VAL, 0); }, ErrorCode::NotANumber},
        {"NotANumber", [](W& w) { openRow(w), w.number(0, std::nan(""), 0); }, ErrorCode::NotANumber},
        {"DateBefore1900", [](W& w) { openRow(w), w.date(0, 1899, 12, 31); }, ErrorCode::DateOutOfRange},
        {"DateAfter9999", [](W& w) { openRow(w), w.date(0, 10000, 1, 1); }, ErrorCode::DateOutOfRange},
        {"DayItsMonthLacks", [](W& w) { openRow(w), w.date(0, 2023, 2, 29); }, ErrorCode::DateOutOfRange},
        {"ThirteenthMonth", [](W& w) { openRow(w), w.date(0, 2023, 13, 1); }, ErrorCode::DateOutOfRange},
        {"EmptySheetName",
         [](W& w) {
             w.beginSheet({"", 1, 1, true, 0});
         },
         ErrorCode::SheetNameEmpty},
        {"SheetNameWithATab",
         [](W& w) {
             // A tab is refused as a character, even though the name is valid UTF-8.
             w.beginSheet({"a\tb", 1, 1, true, 0});
         },
         ErrorCode::SheetNameCharacter},
        {"SheetNameNotUtf8",
         [](W& w) {
             // 0xFF never occurs in UTF-8, so this name fails the encoding check and gets the same
             // code as the tab.
             w.beginSheet({"a\xFF", 1, 1, true, 0});
         },
         ErrorCode::SheetNameCharacter},
        {"SheetNameOverTheLimit",
         [](W& w) {
             // The name limit is counted in units, so MaxSheetNameUnits + 1 ASCII characters is
             // one too many.
             w.beginSheet({std::string(MaxSheetNameUnits + 1, 'x'), 1, 1, true, 0});
         },
         ErrorCode::SheetNameTooLong},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkbookWriterRefuses, ::testing::ValuesIn(refusedCases()),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) {
                             return std::string(info.param.name);
                         });

/// Rows of hexadecimal noise, which deflate shrinks by half at most, so the file grows with every block.
void writeNoise(WorkbookWriter& writer, std::int64_t rows) {
    std::uint64_t state = 88172645463325252u;
    char text[65];
    for (std::int64_t row = 0; row < rows; ++row) {
        // All 65 characters are filled and the view is given its size, so no terminator is needed.
        for (char& digit : text) {
            // One xorshift step per character; the low four bits pick a hexadecimal digit.
            state ^= state << 13, state ^= state >> 7, state ^= state << 17;
            digit = "0123456789abcdef"[state & 15];
        }
        writer.beginRow(row);
        writer.text(0, std::string_view(text, sizeof text));
        writer.endRow();
    }
}

/// Holds the process's largest file size low, so that writes past it fail with EFBIG as on a full disk.
class FileSizeLimit final {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the
        // process.
        m_handler = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        // Only the soft limit is lowered; if setrlimit refuses, isSet() reports false and the test
        // stops at its ASSERT.
        limit.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        ::signal(SIGXFSZ, m_handler);
    }
    bool isSet() const { return m_set; }

private:
    rlimit m_saved{};
    sighandler_t m_handler;
    bool m_set = false;
};

TEST(WorkbookWriter, FailingWriteWithBlocksInFlightSticksWithItsErrno) {
    TemporaryFolder folder;
    const OutputFile file(folder.file("full.xlsx"));
    // At 256 KiB, the limit is reached long before the sheet ends.
    const FileSizeLimit limit(256 * 1024);
    ASSERT_TRUE(limit.isSet());
    WorkbookWriter writer(file.fd(), {false, 2});
    std::optional<Error> failure;
    try {
        writer.beginSheet({"Noise", 400000, 1, true, 0});
        writeNoise(writer, 400000);  // about 40 MB of XML: the limit is met with blocks still in flight
        writer.endSheet();
        writer.finish();
    } catch (const Error& error) {
        // The first error thrown, from whichever call met it, is kept for the checks below.
        failure = error;
    }
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->code(), ErrorCode::WriteFailed);
    EXPECT_EQ(failure->systemError(), EFBIG);
    // Every later call must report WriteFailed with EFBIG, not a fresh error of its own.
    expectEveryCallThrows(writer, ErrorCode::WriteFailed, EFBIG);
}

TEST(WorkbookWriter, AbandonedWithBlocksInFlightWritesNothingMoreAndLeavesTheDescriptorOpen) {
    TemporaryFolder folder;
    const OutputFile file(folder.file("cancelled.xlsx"));
    off_t written = 0;
    {
        WorkbookWriter writer(file.fd(), {false, 2});
        writer.beginSheet({"Noise", 100000, 1, true, 0});
        writeNoise(writer, 100000);  // the caller cancels here, between two rows
        // The size is taken after the last row and before destruction; the writer's destructor
        // must add nothing to it.
        written = file.size();
    }
    EXPECT_EQ(file.size(), written);
    // F_GETFD succeeds only on an open descriptor, so the writer must not have closed the caller's
    // file, which OutputFile closes later.
    EXPECT_NE(::fcntl(file.fd(), F_GETFD), -1);
}

}  // namespace
}  // namespace quillbrook::xlsx
