#pragma once

#include <QString>

namespace quillbrook::platform {

/// The process-wide title that every box and prompt without a title of its own shows.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

}  // namespace quillbrook::platform
