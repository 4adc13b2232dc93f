/*
 * Saves the rows of a DataStore to a file in a chosen format and reads the report format back. The
 * table in exporters() ties a SaveAsType to the function that writes it and, for formats that can
 * follow a retrieval, to a RowWriter factory. A buffered save runs from saveAs or writeReportFile
 * through save(), which opens a SafeFile, lets the format write into it and commits. StreamedSave
 * drives the same row writers one row at a time and needs begin, row and finish in that order. A
 * failed write is remembered by the SafeFile and comes out at the commit.
 */
#include "platform/layout/saveas.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <type_traits>

#include "platform/db/text.h"
#include "platform/layout/format.h"
#include "platform/layout/safefile.h"
#include "platform/runtime/registry.h"

namespace tavo::layout {

namespace {

// A label's {Name} stands for the retrieval argument of that name (a year heading a column): the
// argument's value, a list's values joined by commas, nothing for null.
std::string filledLabel(const DataStore& s, const std::string& label) {
    // Needs a store with a layout; save() and StreamedSave::begin check that before a heading is
    // asked for.
    const Layout& l = *s.layout();
    std::string out;
    for (size_t i = 0; i < label.size();) {
        // With "Sales {Year}", open is 6 and close is 11, so the name is the 4 characters from 7
        // on and the scan goes on at 12. A brace that is never closed sends the rest of the label
        // out as it stands.
        const size_t open = label.find('{', i), close = open == std::string::npos ? open : label.find('}', open);
        if (close == std::string::npos) {
            out += label.substr(i);
            break;
        }
        out += label.substr(i, open - i);
        const std::string name = text::lower(label.substr(open + 1, close - open - 1));
        std::optional<std::string> value;
        for (size_t a = 0; a < l.arguments.size(); ++a)
            if (text::lower(l.arguments[a].name) == name) {
                // Set before the value is looked up, so an argument that is declared but has no
                // value yet counts as found and fills in as nothing. The loop does not stop at a
                // match: of two arguments with the same name the later one is used.
                value = "";
                if (a < s.arguments().size()) {
                    const ArgValue& v = s.arguments()[a];
                    if (v.list)
                        for (const auto& x : *v.list) *value += (value->empty() ? "" : ",") + x.toString();
                    else if (!v.value.isNull())
                        value = v.value.toString();
                }
            }
        // A name that matches no argument is put back with its braces, so text in braces that was
        // never meant as a place survives.
        out += value ? *value : label.substr(open, close - open + 1);
        i = close + 1;
    }
    // a place left empty leaves no double blank
    std::string squeezed;
    // Works on the whole label: blanks at the start go too, and so do double blanks typed by hand.
    // "Sales {Year} net" with a null year becomes "Sales net".
    for (char c : out)
        if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed += c;
    while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
    return squeezed;
}

// One heading per layout column, in column order, which is the order of the values in a row; the
// writers pair the two by position.
std::vector<std::string> headersOf(const DataStore& s) {
    std::vector<std::string> h;
    for (const auto& c : s.layout()->columns) h.push_back(c.label.empty() ? c.name : filledLabel(s, c.label));
    return h;
}

// The progress display of the save running on this thread, if it has one.
thread_local const SaveProgress* tProgress = nullptr;

// How a save writes a column of codes that the page shows as texts (a code table): as the text
// the page shows (the spreadsheet and text formats of a report), or as the stored code (SQL
// inserts, the report file and every save of an entry grid, which has an update table: data to be
// read back).
enum class Codes { AsShown, AsStored };

// A row's values as a save writes them: the coded columns shown by their texts where the format
// writes texts (a code the table has no text for stays the code).
class ShownValues {
public:
    // Picks out the coded columns once for the whole save. With none, operator() hands the
    // caller's row straight back without copying it. The store is kept by reference and has to
    // outlive this object.
    ShownValues(const DataStore& s, Codes codes) : s_(s) {
        const Layout& l = *s.layout();
        if (codes == Codes::AsShown && !l.update)
            for (size_t i = 0; i < l.columns.size(); ++i)
                if (l.codeTables.count(l.columns[i].name)) coded_.push_back(i);
    }
    // The result is either the caller's own row or shown_, which the next call overwrites, so it
    // must be used up before the next row is asked for.
    const db::Values& operator()(const db::Values& values) {
        if (coded_.empty()) return values;
        const Layout& l = *s_.layout();
        shown_ = values;
        for (size_t i : coded_) {
            // A row with fewer values than the layout has columns is tolerated, and a null stays
            // null instead of being looked up.
            if (i >= shown_.size() || shown_[i].isNull()) continue;
            const std::string text = s_.valueText(l.columns[i].name, shown_[i]);
            // The value is replaced only when the text differs from its plain formatted form.
            // Otherwise it keeps its type, so a number without a text in the table is still
            // written as a number.
            if (text != formatValue(shown_[i], l.columns[i].format)) shown_[i] = db::Value(text);
        }
        return shown_;
    }

private:
    const DataStore& s_;
    std::vector<size_t> coded_;
    db::Values shown_;
};

// Hands each row of the primary buffer to f in turn; an f that returns a bool stops the rows with
// false (a write that failed: the writer stops and the save's commit reports the problem).
template <typename F>
void eachRow(const DataStore& s, F f, Codes codes = Codes::AsShown) {
    // One ShownValues serves the whole pass, so its copy of the row is reused from row to row.
    ShownValues shown(s, codes);
    const long long total = s.rowCount();
    for (long long r = 1; r <= total; ++r) {
        // 1200 rows report at 500, 1000 and 1200; a store without rows reports nothing. A format
        // that passes over the rows twice, as writeDbase3 does, runs the count through twice.
        if (tProgress && (r % 500 == 0 || r == total)) (*tProgress)(r, total);
        const db::Values& values = shown(s.row(r).values);
        if constexpr (std::is_void_v<std::invoke_result_t<F&, const db::Values&>>)
            f(values);
        else if (!f(values))
            return;
    }
}

// Only text is quoted, and only when it holds a comma, a quote or a line break; quotes inside are
// doubled, so a"b becomes "a""b". Null gives an empty field, which looks the same as an empty
// text.
std::string csvField(const db::Value& v) {
    if (v.isNull()) return {};
    const std::string s = v.toString();
    if (!v.isText()) return s;
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

// The tab-separated form has no quoting, so a tab or line break inside a value would start a new
// field or line; each becomes one blank.
std::string textField(const db::Value& v) {
    std::string s = v.toString();
    for (char& c : s)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return s;
}

// Escapes the quote as well as the angle brackets and the ampersand. It goes character by
// character, so the ampersands it adds itself are not escaped again.
std::string html(const std::string& s) {
    std::string o;
    for (char c : s) {
        switch (c) {
            case '<':
                o += "&lt;";
                break;
            case '>':
                o += "&gt;";
                break;
            case '&':
                o += "&amp;";
                break;
            case '"':
                o += "&quot;";
                break;
            default:
                o += c;
        }
    }
    return o;
}

// Numbers go out bare; any other value that is not null becomes a quoted literal with its single
// quotes doubled: it's turns into 'it''s'.
std::string sqlLiteral(const db::Value& v) {
    if (v.isNull()) return "NULL";
    if (v.isNumber()) return v.toString();
    std::string q = "'";
    for (char c : v.toString()) q += c == '\'' ? std::string("''") : std::string(1, c);
    return q + "'";
}

// In SYLK a semicolon separates the fields of a record and a line break ends the record. So a;b is
// written a;;b, and each CR or LF becomes a blank, a CR LF pair giving two.
std::string sylkText(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == ';')
            o += ";;";
        else if (c == '\r' || c == '\n')
            o += ' ';
        else
            o += c;
    }
    return o;
}

}  // namespace

// A format whose bytes follow the rows in order: its head, then each row as it comes, then its
// tail. Such a format is written the same whether the rows are held (the buffered save) or handed
// over one by one as a retrieval reads them (a streamed save).
class RowWriter {
public:
    // Keeps references to the store, the exporter entry and the SafeFile; all three must outlive
    // the writer. The SafeFile has to be open before head() is called.
    RowWriter(const DataStore& s, const Exporter& e, SafeFile& out, Codes codes = Codes::AsShown)
        : s_(s), e_(e), out_(out), codes_(codes) {}
    virtual ~RowWriter() = default;
    // False once a write failed (the commit reports it).
    virtual bool head() { return true; }
    // One row, its codes already as the format writes them.
    virtual bool row(const db::Values& r) = 0;
    // A failure is the writer's own problem (a write that failed is the commit's to report).
    virtual Status tail() { return Status::success(); }
    // The writer only states which form it wants. Whoever drives it (writeThrough,
    // StreamedSave::begin) builds a ShownValues from this and converts each row before calling
    // row().
    Codes codes() const { return codes_; }

protected:
    const DataStore& s_;
    const Exporter& e_;
    SafeFile& out_;
    // Scratch text for the piece being built. Keeping it as a member lets its memory be reused
    // from row to row.
    std::string o_;

private:
    Codes codes_;
};

namespace {

// Comma- or tab-separated lines, CR LF.
class DelimitedWriter : public RowWriter {
public:
    DelimitedWriter(const DataStore& s, const Exporter& e, SafeFile& out, bool csv)
        : RowWriter(s, e, out), csv_(csv), sep_(csv ? "," : "\t") {}
    bool head() override {
        if (!e_.headers) return true;
        const auto h = headersOf(s_);
        o_.clear();
        // Headings take the same path as text values, so a heading with a comma is quoted in CSV
        // and one with a tab is flattened in the text format.
        for (size_t i = 0; i < h.size(); ++i) o_ += (i ? sep_ : "") + field(db::Value(h[i]));
        o_ += "\r\n";
        return out_.write(o_);
    }
    bool row(const db::Values& r) override {
        o_.clear();
        for (size_t i = 0; i < r.size(); ++i) o_ += (i ? sep_ : "") + field(r[i]);
        o_ += "\r\n";
        return out_.write(o_);
    }

private:
    std::string field(const db::Value& v) const { return csv_ ? csvField(v) : textField(v); }
    bool csv_;
    const char* sep_;
};

// Writes one HTML table, opened by head() and closed by tail(). The heading row does not depend on
// the exporter's headers flag: the format has a single entry in the table, with headers on.
// Headings, values and the title all go through html().
class HtmlWriter : public RowWriter {
public:
    using RowWriter::RowWriter;
    bool head() override {
        o_ = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + html(s_.layout()->name) +
             "</title></head><body>\n<table border=\"1\">\n<tr>";
        for (const auto& h : headersOf(s_)) o_ += "<th>" + html(h) + "</th>";
        o_ += "</tr>\n";
        return out_.write(o_);
    }
    bool row(const db::Values& r) override {
        o_ = "<tr>";
        // Only numbers are aligned to the right. Coded columns that were replaced by their texts
        // are text by now and stay on the left.
        for (const auto& v : r)
            o_ += std::string(v.isNumber() ? "<td align=\"right\">" : "<td>") + html(v.toString()) + "</td>";
        o_ += "</tr>\n";
        return out_.write(o_);
    }
    Status tail() override {
        (void)out_.write("</table>\n</body></html>\n");  // a failure is the commit's to report
        return Status::success();
    }
};

class SqlWriter : public RowWriter {
public:
    // Builds the fixed start of the statement once, since it is the same for each row. The table
    // is the layout's update table, or the layout's own name when it has none. With columns id and
    // name of table t, a row comes out as INSERT INTO t (id, name) VALUES (1, 'abc'); and codes
    // are written as stored.
    SqlWriter(const DataStore& s, const Exporter& e, SafeFile& out) : RowWriter(s, e, out, Codes::AsStored) {
        const Layout& l = *s.layout();
        const std::string table = l.update ? l.update->table : l.name;
        std::string names;
        for (size_t i = 0; i < l.columns.size(); ++i) names += (i ? ", " : "") + l.columns[i].name;
        head_ = "INSERT INTO " + table + " (" + names + ") VALUES (";
    }
    bool row(const db::Values& r) override {
        o_ = head_;
        for (size_t i = 0; i < r.size(); ++i) o_ += (i ? ", " : "") + sqlLiteral(r[i]);
        o_ += ");\r\n";
        return out_.write(o_);
    }

private:
    std::string head_;
};

// Writes the held rows through a row writer: the buffered save of a format that also streams.
template <typename W, typename... Extra>
Status writeThrough(const DataStore& s, const Exporter& e, SafeFile& out, Extra... extra) {
    // Success is returned even after a failed head or row, because the SafeFile already holds the
    // reason and commit() reports it. The tail is skipped then, so this suits only writers whose
    // failures are all SafeFile write failures.
    W w(s, e, out, extra...);
    if (!w.head()) return Status::success();
    bool failed = false;
    // The flag is needed because eachRow returns nothing: it only stops, without saying whether it
    // reached the last row.
    eachRow(
        s, [&](const db::Values& r) { return !(failed = !w.row(r)); }, w.codes());
    if (failed) return Status::success();  // the commit reports the failed write
    return w.tail();
}

Status writeCsv(const DataStore& s, const Exporter& e, SafeFile& out) {
    return writeThrough<DelimitedWriter>(s, e, out, true);
}
Status writeText(const DataStore& s, const Exporter& e, SafeFile& out) {
    return writeThrough<DelimitedWriter>(s, e, out, false);
}
Status writeHtml(const DataStore& s, const Exporter& e, SafeFile& out) { return writeThrough<HtmlWriter>(s, e, out); }
Status writeSql(const DataStore& s, const Exporter& e, SafeFile& out) { return writeThrough<SqlWriter>(s, e, out); }

Status writeSylk(const DataStore& s, const Exporter& e, SafeFile& out) {
    const auto h = headersOf(s);
    std::string o = "ID;PTAVO\r\n";
    // Rows and columns count from 1, and y is raised before the cells of a row are written. With
    // headers the headings are row 1 and the data starts at row 2.
    int y = 0;
    auto cell = [&](int x, const db::Value& v) {
        // A null writes no record at all. The other cells stay in place because each one carries
        // its own position: the number 5 in row 2, column 3 is C;Y2;X3;K5.
        if (v.isNull()) return;
        o += "C;Y" + std::to_string(y) + ";X" + std::to_string(x) + ";K";
        o += v.isNumber() ? v.toString() : "\"" + sylkText(v.toString()) + "\"";
        o += "\r\n";
    };
    // The size of the sheet comes before the cells, so the row count must be known at the start.
    // That is why this format has no row writer and cannot be streamed.
    o += "B;Y" + std::to_string(s.rowCount() + (e.headers ? 1 : 0)) + ";X" + std::to_string(h.size()) + "\r\n";
    if (e.headers) {
        ++y;
        for (size_t i = 0; i < h.size(); ++i) cell(static_cast<int>(i) + 1, db::Value(h[i]));
    }
    if (!out.write(o)) return Status::success();
    eachRow(s, [&](const db::Values& r) {
        ++y;
        o.clear();
        for (size_t i = 0; i < r.size(); ++i) cell(static_cast<int>(i) + 1, r[i]);
        return out.write(o);
    });
    (void)out.write("E\r\n");  // a failure is the commit's to report
    return Status::success();
}

// DIF also gives its column and row counts ahead of the data and so works on held rows only.
// Headings are not written.
Status writeDif(const DataStore& s, const Exporter&, SafeFile& out) {
    // DIF is read line by line, so a line break inside a text would break the structure; it
    // becomes a blank, and quotes are doubled.
    auto quoted = [](const std::string& t) {
        std::string q = "\"";
        for (char c : t)
            q += c == '"' ? std::string("\"\"") : (c == '\r' || c == '\n') ? std::string(" ") : std::string(1, c);
        return q + "\"";
    };
    std::string o = "TABLE\r\n0,1\r\n\"\"\r\n";
    o += "VECTORS\r\n0," + std::to_string(s.layout()->columns.size()) + "\r\n\"\"\r\n";
    o += "TUPLES\r\n0," + std::to_string(s.rowCount()) + "\r\n\"\"\r\n";
    o += "DATA\r\n0,0\r\n\"\"\r\n";
    if (!out.write(o)) return Status::success();
    eachRow(s, [&](const db::Values& r) {
        // Each row opens with its BOT mark. A value then takes two lines: a number 5 is "0,5"
        // followed by "V", a text is "1,0" followed by the quoted text.
        o = "-1,0\r\nBOT\r\n";
        for (const auto& v : r) {
            if (v.isNumber())
                o += "0," + v.toString() + "\r\nV\r\n";
            else
                o += "1,0\r\n" + quoted(v.toString()) + "\r\n";
        }
        return out.write(o);
    });
    (void)out.write("-1,0\r\nEOD\r\n");  // a failure is the commit's to report
    return Status::success();
}

// dBase III: 32-byte header, 32 bytes per field, 0x0D, records of fixed width, 0x1A.
Status writeDbase3(const DataStore& s, const Exporter&, SafeFile& out) {
    // Takes two passes over the rows, because the header with the type and width of each field
    // stands before the first record: the first pass measures, the second writes.
    const auto headers = headersOf(s);
    const size_t nf = headers.size();
    if (nf == 0 || nf > 255) return Status::failure("dBase III takes 1 to 255 columns");
    struct Field {
        std::string name;
        char type = 'C';
        int len = 1, dec = 0;
        bool numeric = true, any = false;
        int intDigits = 1;
        size_t textLen = 1;
    };
    std::vector<Field> fields(nf);
    std::set<std::string> used;
    for (size_t i = 0; i < nf; ++i) {
        std::string n;
        // Field names keep only letters, digits and underscores, in capitals, and may not start
        // with a digit: "2024" becomes F2024. They are cut to 10 characters, so "Total amount
        // 2024" becomes TOTALAMOUN.
        for (char c : headers[i])
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') n += text::upper(c);
        if (n.empty() || std::isdigit(static_cast<unsigned char>(n[0]))) n = "F" + n;
        n = n.substr(0, 10);
        // Makes a repeated name unique by putting a number at its end within the 10 characters: a
        // second TOTALAMOUN becomes TOTALAMOU1. The suffix is added to the name tried last, so a
        // third AMOUNT ends as AMOUNT12, after AMOUNT1 was found taken.
        for (int k = 1; used.count(n); ++k) {
            const std::string suf = std::to_string(k);
            n = n.substr(0, 10 - suf.size()) + suf;
        }
        used.insert(n);
        fields[i].name = n;
    }
    eachRow(s, [&](const db::Values& r) {
        for (size_t i = 0; i < nf; ++i) {
            Field& f = fields[i];
            const db::Value& v = r[i];
            if (v.isNull()) continue;
            f.any = true;
            // One text value makes the whole column a character field. The text length is
            // therefore measured for numbers too, as it is not known until the last row which of
            // the two widths is needed.
            if (v.isText()) f.numeric = false;
            f.textLen = std::max(f.textLen, v.toString().size());
            if (v.isDouble() && v.toDouble() != std::floor(v.toDouble())) f.dec = 4;
            const long long ip = static_cast<long long>(std::fabs(v.toDouble()));
            f.intDigits = std::max<int>(f.intDigits, static_cast<int>(std::to_string(ip).size()) + (v.toDouble() < 0));
        }
    });
    for (Field& f : fields) {
        // A column with nothing but nulls has no evidence of numbers and becomes a character field
        // of width 1. For a numeric one, -12.5 counts 2 digits and a sign, then 4 decimals and the
        // point: width 8, which is exactly "-12.5000".
        if (f.numeric && f.any) {
            f.type = 'N';
            f.len = std::min(19, f.intDigits + (f.dec ? f.dec + 1 : 0));
        } else {
            f.dec = 0;
            // The width is stored in a single byte of the field entry, and character fields stop
            // at 254; longer text is cut when the records are written.
            f.len = static_cast<int>(std::min<size_t>(254, f.textLen));
        }
    }
    // Starts at 1 for the deletion mark, the blank each record begins with below.
    size_t recLen = 1;
    for (const auto& f : fields) recLen += static_cast<size_t>(f.len);
    // Three columns give 32 + 96 + 1 = 129 bytes. The string starts out filled with zeros, so
    // bytes not set below are zero.
    const size_t headerLen = 32 + 32 * nf + 1;
    std::string o(headerLen, '\0');
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    o[0] = 0x03;
    o[1] = static_cast<char>(std::min(tm.tm_year, 255));  // years since 1900
    o[2] = static_cast<char>(tm.tm_mon + 1);
    o[3] = static_cast<char>(tm.tm_mday);
    const uint32_t nrec = static_cast<uint32_t>(s.rowCount());
    // Numbers in the header are stored with the low byte first: 300 rows give the bytes 2C 01 00
    // 00. The header length and record length after it follow the same order in two bytes each.
    for (int b = 0; b < 4; ++b) o[4 + b] = static_cast<char>((nrec >> (8 * b)) & 0xff);
    o[8] = static_cast<char>(headerLen & 0xff);
    o[9] = static_cast<char>((headerLen >> 8) & 0xff);
    o[10] = static_cast<char>(recLen & 0xff);
    o[11] = static_cast<char>((recLen >> 8) & 0xff);
    for (size_t i = 0; i < nf; ++i) {
        char* d = o.data() + 32 + 32 * i;
        // The name has 11 bytes before the type at 11. At most 10 are copied, so the zero already
        // there ends the name.
        std::memcpy(d, fields[i].name.data(), fields[i].name.size());
        d[11] = fields[i].type;
        d[16] = static_cast<char>(fields[i].len);
        d[17] = static_cast<char>(fields[i].dec);
    }
    o[headerLen - 1] = 0x0D;
    if (!out.write(o)) return Status::success();
    eachRow(s, [&](const db::Values& r) {
        o = " ";
        for (size_t i = 0; i < nf; ++i) {
            const Field& f = fields[i];
            std::string t;
            if (!r[i].isNull()) {
                if (f.type == 'N') {
                    char b[64];
                    std::snprintf(b, sizeof b, "%.*f", f.dec, r[i].toDouble());
                    t = b;
                } else {
                    t = r[i].toString();
                }
            }
            // Each record must be exactly recLen bytes, or the records after it would be read from
            // the wrong place. Cutting first also keeps the unsigned subtraction below from
            // wrapping round.
            if (t.size() > static_cast<size_t>(f.len)) t = t.substr(0, static_cast<size_t>(f.len));
            // Numbers are padded on the left and text on the right. A null leaves t empty and so
            // becomes a field of blanks.
            if (f.type == 'N')
                o += std::string(static_cast<size_t>(f.len) - t.size(), ' ') + t;
            else
                o += t + std::string(static_cast<size_t>(f.len) - t.size(), ' ');
        }
        return out.write(o);
    });
    (void)out.write("\x1A");  // a failure is the commit's to report
    return Status::success();
}

// XLSX through libxlsxwriter in its constant-memory mode: each row goes to the sheet's temporary
// file as soon as the next begins, so memory does not grow with the rows.
class XlsxWriter : public RowWriter {
public:
    using RowWriter::RowWriter;
    ~XlsxWriter() override {
        // tail() clears wb_ once the library has freed it, so this runs only for a workbook that
        // was never closed.
        if (wb_) lxw_workbook_free(wb_);  // a save that stopped early writes nothing more
    }
    bool head() override {
        lxw_workbook_options opt{};
        opt.constant_memory = LXW_TRUE;
        // The library writes the file by name, so it is given SafeFile's temporary path and
        // SafeFile's own buffer stays empty. The SafeFile must already be open, as workPath() is
        // set there.
        wb_ = workbook_new_opt(out_.workPath().c_str(), &opt);
        if (!wb_) {
            made_ = false;
            return true;  // the tail says why
        }
        // Excel allows 31 characters in a sheet name and forbids the ones replaced below. If the
        // library still refuses the name, the second attempt passes none and the sheet gets the
        // library's default name.
        std::string name = s_.layout()->name.substr(0, 31);
        for (char& c : name)
            if (std::strchr("[]:*?/\\", c)) c = '_';
        ws_ = workbook_add_worksheet(wb_, name.empty() ? nullptr : name.c_str());
        if (!ws_) ws_ = workbook_add_worksheet(wb_, nullptr);
        failed_ = ws_ ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
        if (ws_ && e_.headers) {
            const auto h = headersOf(s_);
            for (size_t i = 0; i < h.size(); ++i)
                check(worksheet_write_string(ws_, row_, static_cast<lxw_col_t>(i), h[i].c_str(), nullptr));
            ++row_;
        }
        return true;
    }
    bool row(const db::Values& r) override {
        if (!ws_ || failed_ != LXW_NO_ERROR) return false;
        for (size_t i = 0; i < r.size(); ++i) {
            const auto c = static_cast<lxw_col_t>(i);
            // A null leaves its cell out, while the column number still comes from i, so the
            // values after it stay under their headings.
            if (r[i].isNull()) continue;
            if (r[i].isNumber())
                check(worksheet_write_number(ws_, row_, c, r[i].toDouble(), nullptr));
            else
                check(worksheet_write_string(ws_, row_, c, r[i].toString().c_str(), nullptr));
        }
        // Rows must be written in rising order: in constant-memory mode an earlier row cannot be
        // reached once a later one has begun.
        ++row_;
        return failed_ == LXW_NO_ERROR;
    }
    Status tail() override {
        if (!made_) return Status::failure("the workbook cannot be made");
        // Cleared first, so that an errno left over from an earlier call is not given as the
        // reason the close failed.
        errno = 0;
        const lxw_error closed = workbook_close(wb_);  // frees the workbook whatever happened
        // Without this the destructor would free the workbook a second time.
        wb_ = nullptr;
        const int closeErrno = errno;
        if (failed_ != LXW_NO_ERROR)
            return Status::failure("row " + std::to_string(row_ + 1) + ": " + lxw_strerror(failed_));
        // The library's own text for a failed write of the file is "Zip generic error ZIP_ERRNO":
        // the system's reason (a full disk) says what happened.
        if (closed != LXW_NO_ERROR)
            return Status::failure(std::string(lxw_strerror(closed)) +
                                   (closeErrno ? std::string(": ") + std::strerror(closeErrno) : ""));
        return Status::success();
    }

private:
    // Keeps the first error only. row() stops the save on it, and tail() turns it into the
    // message.
    void check(lxw_error err) {
        if (failed_ == LXW_NO_ERROR && err != LXW_NO_ERROR) failed_ = err;
    }
    lxw_workbook* wb_ = nullptr;
    lxw_worksheet* ws_ = nullptr;
    lxw_error failed_ = LXW_NO_ERROR;
    lxw_row_t row_ = 0;
    bool made_ = true;
};

Status writeXlsx(const DataStore& s, const Exporter& e, SafeFile& out) {
    // Does not go through writeThrough, because a row can fail here for the library's own reasons,
    // unknown to the SafeFile. tail() has to run after a stopped save as well, since only it
    // reports that error.
    XlsxWriter w(s, e, out);
    (void)w.head();
    eachRow(s, [&](const db::Values& r) { return w.row(r); });
    return w.tail();
}

// Declared ahead because the exporter table needs its address; the body stands with the rest of
// the report file code.
Status writeReport(const DataStore& s, const Exporter&, SafeFile& out);

// Gives the table plain function pointers that make a writer. Csv matters only for
// DelimitedWriter, where false selects the tab-separated form; the other writers take no such
// argument.
template <typename W, bool Csv = true>
std::unique_ptr<RowWriter> rowWriter(const DataStore& s, const Exporter& e, SafeFile& out) {
    if constexpr (std::is_same_v<W, DelimitedWriter>)
        return std::make_unique<W>(s, e, out, Csv);
    else
        return std::make_unique<W>(s, e, out);
}

using T = SaveAsType;

}  // namespace

// The order is binding: exporter() finds an entry by its type's number, the first entry being 1,
// so a new format goes in at the place of its enum value. Entries with a null writer are listed
// but refused by save(). A format without a header variant names itself as its twin.
const std::vector<Exporter>& exporters() {
    static const std::vector<Exporter> table = {
        {T::CSV, "csv", {".csv"}, false, false, T::CSVHeaders, writeCsv, rowWriter<DelimitedWriter>},
        {T::CSVHeaders, "csv with headers", {".csv"}, true, true, T::CSV, writeCsv, rowWriter<DelimitedWriter>},
        {T::Dbase2, "Dbase 2", {".dbf"}, false, false, T::Dbase2, nullptr},
        {T::Dbase3, "Dbase 3", {".dbf"}, true, false, T::Dbase3, writeDbase3},
        {T::DIF, "DIF", {".dif"}, true, false, T::DIF, writeDif},
        {T::Excel, "Excel", {".xlsx"}, false, false, T::ExcelHeaders, writeXlsx, rowWriter<XlsxWriter>},
        {T::ExcelHeaders,
         "Excel with headers",
         {".xlsx", ".xls"},
         true,
         true,
         T::Excel,
         writeXlsx,
         rowWriter<XlsxWriter>},
        {T::HTMLTable, "HTML Table", {".html", ".htm"}, true, true, T::HTMLTable, writeHtml, rowWriter<HtmlWriter>},
        {T::Report, "TAVO@K report", {".psr"}, true, false, T::Report, writeReport},
        {T::SQL, "SQL", {".sql"}, true, false, T::SQL, writeSql, rowWriter<SqlWriter>},
        {T::SYLK, "SYLK", {".slk"}, false, false, T::SYLKHeaders, writeSylk},
        {T::SYLKHeaders, "SYLK with headers", {".slk"}, true, true, T::SYLK, writeSylk},
        {T::Text, "Text", {".txt"}, false, false, T::TextHeaders, writeText, rowWriter<DelimitedWriter, false>},
        {T::TextHeaders,
         "Text with headers",
         {".txt"},
         true,
         true,
         T::Text,
         writeText,
         rowWriter<DelimitedWriter, false>},
        {T::WKS, "WKS", {".wks"}, true, false, T::WKSHeaders, nullptr},
        {T::WKSHeaders, "WKS with headers", {".wks"}, false, true, T::WKS, nullptr},
        {T::WK1, "WK1", {".wk1"}, true, false, T::WK1Headers, nullptr},
        {T::WK1Headers, "WK1 with headers", {".wk1"}, false, true, T::WK1, nullptr},
        {T::WindowsMetafile, "Windows metafile", {".wmf"}, true, false, T::WindowsMetafile, nullptr},
    };
    return table;
}

const Exporter& exporter(SaveAsType type) {
    const auto& all = exporters();
    const auto pos = static_cast<size_t>(type);
    // Type numbers start at 1. A negative number turns into a huge one in the cast, so the one
    // upper bound catches it too.
    if (pos < 1 || pos > all.size()) throw std::out_of_range("no save-as format " + std::to_string(pos));
    return all[pos - 1];
}

// The names stand in table order, so the name at index i belongs to the type numbered i + 1. The
// list is built once, on the first call.
const std::vector<std::string>& saveAsNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& e : exporters()) n.emplace_back(e.name);
        return n;
    }();
    return names;
}

std::optional<SaveAsType> saveAsByName(const std::string& name) {
    for (const auto& e : exporters())
        if (text::lower(e.name) == text::lower(name)) return e.type;
    return std::nullopt;
}

// Several formats share an extension; the fromExtension flag settles which one a path means. For
// .csv and .txt that is the variant with headers, for .dbf it is Dbase 3. The dot is part of the
// comparison, and a path without an extension finds nothing.
std::optional<SaveAsType> saveAsFromExtension(const std::string& path) {
    const std::string ext = text::lower(std::filesystem::path(path).extension().string());
    for (const auto& e : exporters())
        if (e.fromExtension)
            for (const char* x : e.extensions)
                if (ext == x) return e.type;
    return std::nullopt;
}

std::string saveAsExtension(SaveAsType type) { return exporter(type).extensions.front(); }

// Asking for headers in a format that has no such variant gives the same type back, since its twin
// is itself: Dbase3 stays Dbase3.
SaveAsType withHeaders(SaveAsType type, bool headers) {
    const Exporter& e = exporter(type);
    return e.headers == headers ? type : e.twin;
}

Status saveTargetProblem(const DataStore& store, const std::string& path) {
    return overwritesDatabase(store.transObject(), path);
}

// Without a transaction or a database file there is nothing to protect and any path passes.
Status overwritesDatabase(const db::Transaction* t, const std::string& path) {
    const std::string dbFile = t ? t->databaseFile() : std::string();
    if (dbFile.empty()) return Status::success();
    // The companions are the files SQLite keeps beside its database. The comparison asks whether
    // both paths lead to the same file, so a link or another spelling of the path is recognised; a
    // path that does not exist yet matches none.
    for (const char* companion : {"", "-wal", "-shm", "-journal"}) {
        std::error_code ec;
        if (std::filesystem::equivalent(path, dbFile + companion, ec))
            return Status::failure("cannot save over the open database file " + dbFile + ": choose another file name");
    }
    return Status::success();
}

namespace {

// The checks come before open(), so a refused save creates no temporary file and leaves the target
// untouched.
Status save(const DataStore& store, const std::string& path, const Exporter& e) {
    if (!store.layout()) return Status::failure("the report has no layout");
    if (!e.write)
        return Status::failure(
            "The format \"" + std::string(e.name) +
            "\" is not supported: no library of today writes it, so nothing was saved. Choose another format.");
    if (Status s = saveTargetProblem(store, path); !s.ok()) return s;
    SafeFile out(path);
    if (Status s = out.open(); !s.ok()) return s;
    // fail() keeps an error that is already there, so a failed write keeps its own reason.
    // commit() is called in either case: with an error set it closes the file and returns the
    // problem without renaming.
    if (const Status s = e.write(store, e, out); !s.ok()) out.fail("cannot write " + path + ": " + s.error());
    return out.commit();
}

}  // namespace

Status saveAs(const DataStore& store, const std::string& path, SaveAsType type) {
    // Checked here because exporter() throws for a number outside the table, while callers of
    // saveAs expect a Status.
    const auto pos = static_cast<size_t>(type);
    if (pos < 1 || pos > exporters().size()) return Status::failure("unknown save-as format");
    return save(store, path, exporter(type));
}

Status saveAs(const DataStore& store, const std::string& path, SaveAsType type, const SaveProgress& progress) {
    // Sets the progress display for this thread and clears it on the way out, also when the save
    // throws; otherwise the pointer would outlive the caller's function object. An empty function
    // counts as no display.
    struct Scope {
        explicit Scope(const SaveProgress* p) { tProgress = p; }
        ~Scope() { tProgress = nullptr; }
    } scope(progress ? &progress : nullptr);
    return saveAs(store, path, type);
}

// ---- saves written as the rows are read ----

struct StreamedSave::Impl {
    std::string path;
    // Refers to an entry of the static table in exporters(), which lives as long as the program.
    const Exporter& format;
    // The order of these members matters: they are destroyed from the last to the first, so the
    // writer, which holds a reference to the SafeFile, goes before it.
    std::unique_ptr<SafeFile> out;
    std::unique_ptr<RowWriter> writer;
    std::unique_ptr<ShownValues> shown;
    Status problem = Status::success();
    long long rows = 0;
    bool writing = true;  // no write has failed
};

StreamedSave::StreamedSave(std::string path, SaveAsType type)
    : impl_(new Impl{std::move(path), exporter(type), nullptr, nullptr, nullptr, Status::success()}) {}

StreamedSave::~StreamedSave() = default;

// True only for formats with a row writer. It also answers false for an unknown type, for which
// the constructor would throw.
bool StreamedSave::streams(SaveAsType type) {
    const auto pos = static_cast<size_t>(type);
    return pos >= 1 && pos <= exporters().size() && exporter(type).rowWriter;
}

bool StreamedSave::started() const { return impl_->writer != nullptr; }
long long StreamedSave::rows() const { return impl_->rows; }

bool StreamedSave::begin(const DataStore& store) {
    Impl& m = *impl_;
    // A second retrieval into the store starts the file again: the last one's rows are saved.
    m.writer.reset();
    // The writer refers to the SafeFile and so is dropped before it. Dropping an uncommitted
    // SafeFile removes the temporary file of the earlier run.
    m.shown.reset();
    m.out.reset();
    m.rows = 0;
    m.writing = true;
    m.problem = Status::success();
    if (!m.format.rowWriter || !store.layout()) return false;
    if (Status s = saveTargetProblem(store, m.path); !s.ok()) {
        m.problem = s;
        return false;
    }
    m.out = std::make_unique<SafeFile>(m.path);
    if (Status s = m.out->open(); !s.ok()) {
        // The problem is kept for finish(), which returns it even though no writer was made.
        m.problem = s;
        m.out.reset();
        return false;
    }
    m.writer = m.format.rowWriter(store, m.format, *m.out);
    m.shown = std::make_unique<ShownValues>(store, m.writer->codes());
    // A failed head still lets begin() return true: row() then refuses the rows, and finish()
    // brings out the reason.
    m.writing = m.writer->head();
    return true;
}

bool StreamedSave::row(const DataStore&, const db::Values& values) {
    Impl& m = *impl_;
    if (!m.writer || !m.writing) return false;
    // Rows arrive with their stored codes and are converted here, as eachRow does for a buffered
    // save. Only rows the writer accepted are counted.
    m.writing = m.writer->row((*m.shown)(values));
    if (m.writing) ++m.rows;
    return m.writing;
}

Status StreamedSave::finish() {
    Impl& m = *impl_;
    if (!m.problem.ok()) return m.problem;
    // Reached when begin() was not called or found no row writer or layout, and also on a second
    // finish(), as the first one gives the writer up.
    if (!m.writer) return Status::failure("nothing was written to " + m.path);
    // After a failed write the tail adds nothing; a library's own failure (the workbook's) is
    // reported by it.
    if (const Status s = m.writer->tail(); !s.ok()) m.out->fail("cannot write " + m.path + ": " + s.error());
    // The writer has to be finished before the commit: the workbook writes its file in tail(), and
    // the commit then renames that file over the target.
    m.writer.reset();
    return m.out->commit();
}

// ---- report files ----
// Text header "TAVO@K report" and "version 1", then sections, each value length-prefixed so
// any text survives: N (null), I<int>;, D<double>;, T<len>:<bytes>, L<count>; (a list).

namespace {

// Examples: null is N, -5 is I-5; and the text abc is T3:abc. A kind other than null, int and
// double is stored as its text and comes back as text.
void putValue(std::string& o, const db::Value& v) {
    if (v.isNull())
        o += 'N';
    else if (v.isInt())
        o += "I" + std::to_string(v.toInt()) + ";";
    else if (v.isDouble()) {
        char b[40];
        // 17 significant digits are enough to get exactly the same double back: 0.1 is written
        // D0.10000000000000001;
        std::snprintf(b, sizeof b, "%.17g", v.toDouble());
        o += std::string("D") + b + ";";
    } else {
        const std::string s = v.toString();
        o += "T" + std::to_string(s.size()) + ":" + s;
    }
}

// Reads the sections from front to back; i_ is the next unread byte. Whatever does not fit throws,
// and readReportText turns that into a Status. The content is held by reference and must outlive
// the reader.
class ReportReader {
public:
    ReportReader(const std::string& s) : s_(s) {}
    void expect(const std::string& lit) {
        if (s_.compare(i_, lit.size(), lit) != 0)
            throw std::runtime_error("expected \"" + lit + "\" at byte " + std::to_string(i_));
        i_ += lit.size();
    }
    long long number(char end) {
        const size_t e = s_.find(end, i_);
        // The longest 64-bit number, the lowest one with its minus sign, has 20 characters. The
        // position moves on only after the number is accepted, so the messages give the byte where
        // it starts.
        if (e == std::string::npos || e == i_ || e - i_ > 20)
            throw std::runtime_error("bad number at byte " + std::to_string(i_));
        const std::string t = s_.substr(i_, e - i_);
        char* stop = nullptr;
        const long long v = std::strtoll(t.c_str(), &stop, 10);
        if (*stop) throw std::runtime_error("bad number at byte " + std::to_string(i_));
        i_ = e + 1;
        return v;
    }
    // A count that cannot exceed what is left of the file (every element takes a byte at least).
    size_t count(char end) {
        const long long n = number(end);
        if (n < 0 || static_cast<size_t>(n) > s_.size() - i_)
            throw std::runtime_error("bad count at byte " + std::to_string(i_));
        return static_cast<size_t>(n);
    }
    std::string bytes() {
        const size_t n = count(':');
        if (n > s_.size() - i_) throw std::runtime_error("text runs past the end");
        std::string out = s_.substr(i_, n);
        i_ += n;
        return out;
    }
    db::Value value() {
        if (i_ >= s_.size()) throw std::runtime_error("unexpected end of file");
        const char k = s_[i_++];
        switch (k) {
            case 'N':
                return {};
            case 'I':
                return db::Value(number(';'));
            case 'D': {
                const size_t e = s_.find(';', i_);
                if (e == std::string::npos || e - i_ > 40) throw std::runtime_error("bad number");
                const std::string t = s_.substr(i_, e - i_);
                char* stop = nullptr;
                const double d = std::strtod(t.c_str(), &stop);
                if (t.empty() || *stop) throw std::runtime_error("bad number");
                i_ = e + 1;
                return db::Value(d);
            }
            case 'T':
                return db::Value(bytes());
            default:
                throw std::runtime_error("bad value at byte " + std::to_string(i_ - 1));
        }
    }
    ArgValue arg() {
        // A list is allowed only here, at the level of an argument. value() does not know L, so
        // lists cannot be nested.
        if (i_ < s_.size() && s_[i_] == 'L') {
            ++i_;
            const size_t n = count(';');
            std::vector<db::Value> l;
            for (size_t k = 0; k < n; ++k) l.push_back(value());
            return ArgValue(std::move(l));
        }
        return ArgValue(value());
    }
    bool atEnd() const { return i_ == s_.size(); }

private:
    const std::string& s_;
    size_t i_ = 0;
};

// readReportText spells out the same header in pieces, so a change here has to be made there as
// well.
const char kMagic[] = "TAVO@K report\nversion 1\n";

}  // namespace

namespace {

Status writeReport(const DataStore& store, const Exporter&, SafeFile& out) {
    const Layout* l = store.layout();
    // The layout goes in as its source text, which is parsed again on reading, so the file can be
    // opened without the original layout at hand.
    std::string o = kMagic;
    o += "layout ";
    putValue(o, db::Value(l->source));
    o += "\narguments " + std::to_string(store.arguments().size()) + ";";
    for (const auto& a : store.arguments()) {
        if (a.isList()) {
            o += "L" + std::to_string(a.list->size()) + ";";
            for (const auto& v : *a.list) putValue(o, v);
        } else {
            putValue(o, a.value);
        }
    }
    // Texts changed at run time (a table number, the chosen managements) travel with the report.
    std::vector<std::pair<std::string, std::string>> texts;
    // Only named texts are stored, since the reader finds them again by name.
    for (const auto& b : l->bands)
        for (const auto& ob : b.objects)
            if (ob.kind == ObjectKind::Text && !ob.name.empty()) texts.emplace_back(ob.name, ob.text);
    o += "\ntexts " + std::to_string(texts.size()) + ";";
    for (const auto& [n, t] : texts) {
        putValue(o, db::Value(n));
        putValue(o, db::Value(t));
    }
    const size_t nc = l->columns.size();
    // The counts of rows and columns come first and tell the reader how many values to take, so
    // each row must hold exactly nc values.
    o += "\nrows " + std::to_string(store.rowCount()) + ";" + std::to_string(nc) + ";";
    if (!out.write(o)) return Status::success();
    eachRow(
        store,
        [&](const db::Values& r) {
            o = "\n";
            for (const auto& v : r) putValue(o, v);
            return out.write(o);
        },
        Codes::AsStored);
    (void)out.write("\nend\n");  // a failure is the commit's to report
    return Status::success();
}

}  // namespace

Status writeReportFile(const DataStore& store, const std::string& path) {
    return save(store, path, exporter(SaveAsType::Report));
}

namespace {
std::set<std::string>& reportFileTables() {
    static std::set<std::string> tables;
    return tables;
}
}  // namespace

// Replaces the whole list. Names are lowered here and when asked for, so their case does not
// matter. Until this is called the list is empty and no report file keeps its update table.
void setReportFileTables(const std::vector<std::string>& tables) {
    auto& own = reportFileTables();
    own.clear();
    for (const auto& t : tables) own.insert(text::lower(t));
}

bool reportFileMayUpdate(const std::string& table) { return reportFileTables().count(text::lower(table)) > 0; }

Status readReportText(const std::string& content, DataStore& store, const std::string& file) {
    try {
        // Everything is read into local values and given to the store only at the very end, so a
        // file that turns out damaged halfway leaves the store as it was.
        ReportReader rd(content);
        if (content.rfind("TAVO@K report\n", 0) != 0) return Status::failure(file + ": not a report file");
        rd.expect("TAVO@K report\nversion ");
        const long long version = rd.number('\n');
        if (version != 1)
            return Status::failure(file + ": report file version " + std::to_string(version) + " is not supported");
        rd.expect("layout ");
        const db::Value src = rd.value();
        if (!src.isText()) return Status::failure(file + ": the report file holds no layout");
        Layout l = parseLayout(src.toString(), file);
        // The layout comes out of the file itself, so the update table it names is kept only when
        // the program has listed that table. Otherwise the rows can be shown but have no table to
        // be written back to.
        if (l.update && !reportFileMayUpdate(l.update->table)) l.update.reset();
        rd.expect("\narguments ");
        const size_t na = rd.count(';');
        ArgValues args;
        for (size_t i = 0; i < na; ++i) args.push_back(rd.arg());
        rd.expect("\ntexts ");
        const size_t nt = rd.count(';');
        for (size_t i = 0; i < nt; ++i) {
            const std::string n = rd.value().toString();
            const std::string t = rd.value().toString();
            // A stored text whose object the layout does not have is passed over without an error.
            if (Object* o = l.findObject(n)) o->text = t;
        }
        rd.expect("\nrows ");
        const size_t nr = rd.count(';');
        const size_t nc = rd.count(';');
        if (nc != l.columns.size()) return Status::failure(file + ": the rows do not match the layout's columns");
        std::vector<db::Values> rows;
        // count() has already limited nr to the bytes left in the content, so a short file cannot
        // ask for room for billions of rows.
        rows.reserve(nr);
        for (size_t r = 0; r < nr; ++r) {
            rd.expect("\n");
            db::Values row;
            row.reserve(nc);
            for (size_t c = 0; c < nc; ++c) row.push_back(rd.value());
            rows.push_back(std::move(row));
        }
        rd.expect("\nend\n");
        if (!rd.atEnd()) return Status::failure(file + ": unexpected data after the end");
        store.loadSaved(std::move(l), std::move(args), std::move(rows));
        return Status::success();
    } catch (const LayoutError& e) {
        // The layout parser was given the file name and its message is passed on as it is, without
        // the words for a damaged file.
        return Status::failure(e.what());
    } catch (const std::exception& e) {
        return Status::failure(file + ": damaged report file: " + e.what());
    }
}

Status readReportFile(const std::string& path, DataStore& store) {
    std::string content;
    // The size limit and the refusal of folders, devices and pipes are readWholeFile's; from here
    // on the path serves only for messages.
    if (Status read = readWholeFile(path, kMaxReportFileBytes, "report file", content); !read.ok()) return read;
    return readReportText(content, store, path);
}

}  // namespace tavo::layout
