#pragma once
// Save as: the store's columns and rows (the primary buffer) in one of the formats of the
// save-as list, by position (1-19) or by name, or guessed from a file's extension.
#include <optional>
#include <string>
#include <vector>

#include "platform/layout/store.h"

namespace tavo::layout {

enum class SaveAsType {
    CSV = 1, CSVHeaders, Dbase2, Dbase3, DIF, Excel, ExcelHeaders, HTMLTable, Report, SQL, SYLK,
    SYLKHeaders, Text, TextHeaders, WKS, WKSHeaders, WK1, WK1Headers, WindowsMetafile
};

// The list's names in position order ("csv", "csv with headers", ..., "Windows metafile").
const std::vector<std::string>& saveAsNames();
std::optional<SaveAsType> saveAsByName(const std::string& name);  // case-insensitive
std::optional<SaveAsType> saveAsFromExtension(const std::string& path);

// Writes the file; "" on success, else the problem (formats no library writes any more answer
// that they are not supported).
std::string saveAs(const DataStore& store, const std::string& path, SaveAsType type);

// Report files (.PSR): a version, the layout, its arguments, modified texts and the rows.
std::string writeReportFile(const DataStore& store, const std::string& path);
// Reads a report file into store (no database needed); "" on success, else the problem.
std::string readReportFile(const std::string& path, DataStore& store);
std::string readReportText(const std::string& content, DataStore& store, const std::string& file = "<report>");

}  // namespace tavo::layout
