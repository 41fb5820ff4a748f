#pragma once

#include "platform/dialogs.h"
#include "platform/excel.h"

#include <QString>

#include <functional>

namespace quillbrook::import {

/// The numbered message shown when no spreadsheet instance can be created at start-up.
QString ExcelNotInstalledText();
/// The proceed-anyway question shown when an instance is already running.
QString ExcelOpenQuestionText();

/**
 * Start-up check that an instance can be created. When creation fails, shows ExcelNotInstalledText() and
 * calls endProgram. No failure escapes it. @return true when an instance could be created.
 */
bool CheckExcelInstalled(platform::ExcelAutomation& excel, platform::Dialogs& dialogs,
                         const std::function<void()>& endProgram);

/// True when a running instance answers "Microsoft Excel"; never raises.
bool IsExcelRunning(platform::ExcelAutomation& excel);

/// When an instance runs, asks whether to proceed. @return true means cancel the run.
bool WarnExcelOpen(platform::ExcelAutomation& excel, platform::Dialogs& dialogs);

/// The sheet name for a file name: "[" and "]" removed, then the first 30 characters.
QString SheetNameFromFile(const QString& fileName);

/// True when a sheet of the active workbook has this name, letter case aside, as the workbook compares
/// names.
bool SheetExists(const platform::ExcelApplication& workbook, const QString& name);

}  // namespace quillbrook::import
