#pragma once

#include <QIcon>

namespace quillbrook::app {

/// The window icon: a small spreadsheet with a quill, drawn here so the program ships no image file.
QIcon ApplicationIcon();

}  // namespace quillbrook::app
