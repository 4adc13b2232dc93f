#pragma once
// Save as: the store's columns and rows (the primary buffer) in one of the formats of the
// save-as list, by position (1-19) or by name, or guessed from a file's extension. One table of
// exporters holds each format's name, extensions, headers choice and writer.
//
// Every save is whole or nothing (SafeFile): a failed save reports its problem and leaves the file
// that stood at the path as it was. A save over the open database file is refused.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/status.h"
#include "platform/layout/store.h"

namespace tavo::layout {

class SafeFile;

enum class SaveAsType {
    CSV = 1,
    CSVHeaders,
    Dbase2,
    Dbase3,
    DIF,
    Excel,
    ExcelHeaders,
    HTMLTable,
    Report,
    SQL,
    SYLK,
    SYLKHeaders,
    Text,
    TextHeaders,
    WKS,
    WKSHeaders,
    WK1,
    WK1Headers,
    WindowsMetafile
};

class RowWriter;

struct Exporter {
    SaveAsType type;
    const char* name;                     // as the save-as list shows it
    std::vector<const char*> extensions;  // the first is proposed for a new file
    bool fromExtension;                   // the format a file name with one of them is saved in
    bool headers;                         // a line of column headings first
    SaveAsType twin;                      // the same format with the other headers choice, or itself
    // Writes the store's rows; a failure says why. Null for a format no library writes any more.
    Status (*write)(const DataStore& store, const Exporter& self, SafeFile& out);
    // The same format written row by row as the rows come (StreamedSave); null for a format that
    // needs every row before its first byte.
    std::unique_ptr<RowWriter> (*rowWriter)(const DataStore& store, const Exporter& self, SafeFile& out) = nullptr;
};

// The save-as list in position order (position = SaveAsType's value).
const std::vector<Exporter>& exporters();
const Exporter& exporter(SaveAsType type);

// The list's names in position order ("csv", "csv with headers", ..., "Windows metafile").
const std::vector<std::string>& saveAsNames();
std::optional<SaveAsType> saveAsByName(const std::string& name);  // case-insensitive
std::optional<SaveAsType> saveAsFromExtension(const std::string& path);
// The extension a file of the type is given (".csv").
std::string saveAsExtension(SaveAsType type);
// The same format with or without a line of headers.
SaveAsType withHeaders(SaveAsType type, bool headers);

// A failure saying why the store must not be saved at path (the open database file).
Status saveTargetProblem(const DataStore& store, const std::string& path);
// The same for any file written while the transaction is connected (a picture, a log).
Status overwritesDatabase(const db::Transaction* tran, const std::string& path);

// Writes the file; a failure says why (formats no library writes any more answer that they are
// not supported).
Status saveAs(const DataStore& store, const std::string& path, SaveAsType type);
// The same, telling `progress` how many of the rows are written: every few hundred rows and once
// the last is (a progress bar of a long save).
using SaveProgress = std::function<void(long long done, long long total)>;
Status saveAs(const DataStore& store, const std::string& path, SaveAsType type, const SaveProgress& progress);

// A save written while the store's retrieval reads the rows, for a store that no window shows
// (the command line's --save, a batch of saved reports): memory stays flat whatever the number of rows, and the file is
// the same, byte for byte, as saveAs() writes from the held rows. Set it as the store's sink (DataStore::streamRowsTo)
// before the retrieval; finish() once the retrieval has succeeded. It stays whole or nothing: a save not finished (a
// failed retrieval, no rows, a failed write) leaves what stood at the path as it was.
//
// The formats whose bytes follow the rows in order stream: CSV, Text, HTML Table, SQL and Excel
// (libxlsxwriter's constant-memory mode), each with or without headers. dBase III (its field
// widths come from every row), SYLK, DIF and the report file (each writes the number of rows
// before the first) need every row first, as does any layout with a filter or a sort by a
// computed field: those keep their rows and are saved by saveAs() as before. A layout sorted by
// its columns streams, its rows sorted in bounded runs on disk (DataStore::setSortRunBytes).
class StreamedSave : public RowSink {
public:
    StreamedSave(std::string path, SaveAsType type);
    ~StreamedSave() override;
    StreamedSave(const StreamedSave&) = delete;
    StreamedSave& operator=(const StreamedSave&) = delete;
    static bool streams(SaveAsType type);
    // The last retrieval's rows came here (and the store holds none of them).
    bool started() const;
    // The rows written.
    long long rows() const;
    // Writes the end of the file and puts it in place; a failure says why.
    Status finish();

    bool begin(const DataStore& store) override;
    bool row(const DataStore& store, const db::Values& values) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Report files (.PSR): a version, the layout, its arguments, modified texts and the rows.
Status writeReportFile(const DataStore& store, const std::string& path);
// The largest report file read: one of 200,000 rows takes some tens of MB.
constexpr size_t kMaxReportFileBytes = size_t{256} << 20;
// Reads a report file into store (no database needed); a failure says why. Only a regular file
// of at most kMaxReportFileBytes is read.
Status readReportFile(const std::string& path, DataStore& store);
Status readReportText(const std::string& content, DataStore& store, const std::string& file = "<report>");
// The tables a report file read from disk may keep as its update table: the program's own result
// tables, given once at start-up (case-insensitive). A report file that names any other table is
// read without its update table: it can be shown and saved, not written back.
void setReportFileTables(const std::vector<std::string>& tables);
bool reportFileMayUpdate(const std::string& table);

}  // namespace tavo::layout
