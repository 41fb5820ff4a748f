// Writes a CSV corpus for the workbook benchmark: a header and rows of 12 mixed fields (numbers with and
// without decimals, dates, identifiers with leading zeros, words, quoted fields with commas and doubled
// quotes). The seed is fixed, so every run of the benchmark reads the same bytes.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// 18 words, so every pick(18) gives an index from 0 to 17.
const char* const Words[] = {"alpha", "bravo",    "charlie", "delta",  "echo",   "foxtrot",
                             "golf",  "hotel",    "india",   "juliet", "kilo",   "lima",
                             "mike",  "november", "oscar",   "papa",   "quebec", "romeo"};

// Returns the text of one field by column number; columns 11 and above use the default case.
std::string field(int column, std::mt19937& random) {
    // pick(below) takes the next draw modulo below, giving 0 to below - 1.
    auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    char buffer[64];
    switch (column) {
        case 0:
            return std::to_string(pick(10000000));
        case 1:
            return std::string(Words[pick(18)]) + ' ' + Words[pick(18)];
        case 7:
            return Words[pick(18)];
        case 2:
            // Two draws of 123 and 5 give "123.05".
            std::snprintf(buffer, sizeof buffer, "%d.%02d", pick(100000), pick(100));
            return buffer;
        case 3:
            // Days go up to 28 only, so every month gets a real date, such as "2005-03-17".
            std::snprintf(buffer, sizeof buffer, "20%02d-%02d-%02d", pick(30), 1 + pick(12), 1 + pick(28));
            return buffer;
        case 4:
            // Zero-padded to five digits: 42 becomes "00042".
            std::snprintf(buffer, sizeof buffer, "%05d", pick(100000));
            return buffer;
        case 5:
            // One field in ten is quoted and holds a comma and doubled quotes, for example "alpha,
            // ""bravo""", which a CSV reader turns into alpha, "bravo".
            return pick(10) == 0 ? std::string("\"") + Words[pick(18)] + ", \"\"" + Words[pick(18)] + "\"\"\""
                                 : std::string(Words[pick(18)]);
        case 6:
            std::snprintf(buffer, sizeof buffer, "-%d.%d", pick(1000), pick(10));
            return buffer;
        case 8:
            // One field in four is left empty.
            return pick(4) == 0 ? std::string() : std::to_string(pick(1000));
        case 9:
            return std::string(Words[pick(18)]) + '-' + std::to_string(pick(100000));
        case 10:
            return pick(2) == 0 ? "confirmed" : "pending";
        default:
            std::snprintf(buffer, sizeof buffer, "%d", pick(100000000));
            return buffer;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <out.csv> [rows=1000000]\n", argv[0]);
        return 2;
    }
    // A row count that is not a number gives 0 rows and a file with only the header.
    const long rows = argc > 2 ? std::atol(argv[2]) : 1000000;
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::mt19937 random(20240131);
    // The header names 12 columns, one per field, with CRLF line ends like the rows.
    std::string line = "id,word,amount,date,code,phrase,delta,other,count,tag,flag,value\r\n";
    std::fwrite(line.data(), 1, line.size(), out);
    for (long row = 0; row < rows; ++row) {
        line.clear();
        for (int column = 0; column < 12; ++column) {
            if (column > 0) {
                line += ',';
            }
            line += field(column, random);
        }
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), out);
    }
    // fclose flushes the buffered rows, so a failed write shows up here as exit code 1.
    return std::fclose(out) == 0 ? 0 : 1;
}
