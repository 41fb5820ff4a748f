#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quillbrook::csv {

using Rows = std::vector<std::vector<std::string>>;

/// A splitter's sink that keeps every field of every row as the splitter hands it over.
struct RecordingSink {
    Rows rows;
    std::vector<std::string> row;
    std::string field;

    void addText(const char* data, std::size_t size) { field.append(data, size); }
    void endField(char) { row.push_back(std::exchange(field, {})); }
    void endRow() { rows.push_back(std::exchange(row, {})); }
};

}  // namespace quillbrook::csv
