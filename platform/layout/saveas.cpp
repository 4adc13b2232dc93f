#include "platform/layout/saveas.h"

#include <xlsxwriter.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/runtime/registry.h"

namespace tavo::layout {

const std::vector<std::string>& saveAsNames() {
    static const std::vector<std::string> names = {
        "csv",  "csv with headers", "Dbase 2", "Dbase 3", "DIF",  "Excel", "Excel with headers",
        "HTML Table", "TAVO@K report", "SQL", "SYLK", "SYLK with headers", "Text", "Text with headers",
        "WKS", "WKS with headers", "WK1", "WK1 with headers", "Windows metafile"};
    return names;
}

std::optional<SaveAsType> saveAsByName(const std::string& name) {
    const auto& names = saveAsNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (rt::lowerName(names[i]) == rt::lowerName(name)) return static_cast<SaveAsType>(i + 1);
    return std::nullopt;
}

std::optional<SaveAsType> saveAsFromExtension(const std::string& path) {
    const std::string ext = rt::lowerName(std::filesystem::path(path).extension().string());
    const std::pair<const char*, SaveAsType> map[] = {
        {".csv", SaveAsType::CSVHeaders}, {".xlsx", SaveAsType::ExcelHeaders}, {".xls", SaveAsType::ExcelHeaders},
        {".htm", SaveAsType::HTMLTable},  {".html", SaveAsType::HTMLTable},    {".psr", SaveAsType::Report},
        {".sql", SaveAsType::SQL},        {".slk", SaveAsType::SYLKHeaders},   {".txt", SaveAsType::TextHeaders},
        {".dif", SaveAsType::DIF},        {".dbf", SaveAsType::Dbase3},        {".wks", SaveAsType::WKS},
        {".wk1", SaveAsType::WK1},        {".wmf", SaveAsType::WindowsMetafile}};
    for (const auto& [e, t] : map)
        if (ext == e) return t;
    return std::nullopt;
}

namespace {

struct Table {
    std::vector<std::string> headers;
    std::vector<db::Values> rows;
};

Table tableOf(const DataStore& s) {
    Table t;
    if (!s.layout()) return t;
    for (const auto& c : s.layout()->columns) t.headers.push_back(c.label.empty() ? c.name : c.label);
    for (long long r = 1; r <= s.rowCount(); ++r) t.rows.push_back(s.row(r).values);
    return t;
}

std::string csvField(const db::Value& v) {
    if (v.isNull()) return {};
    const std::string s = v.toString();
    if (!v.isText()) return s;
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

std::string textField(const db::Value& v) {
    std::string s = v.toString();
    for (char& c : s)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return s;
}

std::string html(const std::string& s) {
    std::string o;
    for (char c : s) {
        switch (c) {
            case '<': o += "&lt;"; break;
            case '>': o += "&gt;"; break;
            case '&': o += "&amp;"; break;
            case '"': o += "&quot;"; break;
            default: o += c;
        }
    }
    return o;
}

std::string sqlLiteral(const db::Value& v) {
    if (v.isNull()) return "NULL";
    if (v.isNumber()) return v.toString();
    std::string q = "'";
    for (char c : v.toString()) q += c == '\'' ? std::string("''") : std::string(1, c);
    return q + "'";
}

std::string sylkText(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == ';') o += ";;";
        else if (c == '\r' || c == '\n') o += ' ';
        else o += c;
    }
    return o;
}

bool writeFile(const std::string& path, const std::string& content, std::string& err) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        err = "cannot write " + path;
        return false;
    }
    out << content;
    if (!out) err = "cannot write " + path;
    return static_cast<bool>(out);
}

std::string delimited(const Table& t, bool headers, bool csv) {
    std::string out;
    const char* sep = csv ? "," : "\t";
    if (headers) {
        for (size_t i = 0; i < t.headers.size(); ++i)
            out += (i ? sep : "") + (csv ? csvField(db::Value(t.headers[i])) : textField(db::Value(t.headers[i])));
        out += "\r\n";
    }
    for (const auto& r : t.rows) {
        for (size_t i = 0; i < r.size(); ++i) out += (i ? sep : "") + (csv ? csvField(r[i]) : textField(r[i]));
        out += "\r\n";
    }
    return out;
}

std::string htmlTable(const Table& t, const std::string& title) {
    std::string o = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + html(title) +
                    "</title></head><body>\n<table border=\"1\">\n<tr>";
    for (const auto& h : t.headers) o += "<th>" + html(h) + "</th>";
    o += "</tr>\n";
    for (const auto& r : t.rows) {
        o += "<tr>";
        for (const auto& v : r) o += std::string(v.isNumber() ? "<td align=\"right\">" : "<td>") + html(v.toString()) + "</td>";
        o += "</tr>\n";
    }
    return o + "</table>\n</body></html>\n";
}

std::string sqlInserts(const Table& t, const std::string& table, const std::vector<std::string>& cols) {
    std::string o;
    std::string names;
    for (size_t i = 0; i < cols.size(); ++i) names += (i ? ", " : "") + cols[i];
    for (const auto& r : t.rows) {
        o += "INSERT INTO " + table + " (" + names + ") VALUES (";
        for (size_t i = 0; i < r.size(); ++i) o += (i ? ", " : "") + sqlLiteral(r[i]);
        o += ");\r\n";
    }
    return o;
}

std::string sylk(const Table& t, bool headers) {
    std::string o = "ID;PTAVO\r\n";
    int y = 0;
    auto cell = [&](int x, const db::Value& v) {
        if (v.isNull()) return;
        o += "C;Y" + std::to_string(y) + ";X" + std::to_string(x) + ";K";
        o += v.isNumber() ? v.toString() : "\"" + sylkText(v.toString()) + "\"";
        o += "\r\n";
    };
    o += "B;Y" + std::to_string(t.rows.size() + (headers ? 1 : 0)) + ";X" + std::to_string(t.headers.size()) + "\r\n";
    if (headers) {
        ++y;
        for (size_t i = 0; i < t.headers.size(); ++i) cell(static_cast<int>(i) + 1, db::Value(t.headers[i]));
    }
    for (const auto& r : t.rows) {
        ++y;
        for (size_t i = 0; i < r.size(); ++i) cell(static_cast<int>(i) + 1, r[i]);
    }
    return o + "E\r\n";
}

std::string dif(const Table& t) {
    std::string o;
    auto quoted = [](const std::string& s) {
        std::string q = "\"";
        for (char c : s) q += c == '"' ? std::string("\"\"") : (c == '\r' || c == '\n') ? std::string(" ") : std::string(1, c);
        return q + "\"";
    };
    o += "TABLE\r\n0,1\r\n\"\"\r\n";
    o += "VECTORS\r\n0," + std::to_string(t.headers.size()) + "\r\n\"\"\r\n";
    o += "TUPLES\r\n0," + std::to_string(t.rows.size()) + "\r\n\"\"\r\n";
    o += "DATA\r\n0,0\r\n\"\"\r\n";
    for (const auto& r : t.rows) {
        o += "-1,0\r\nBOT\r\n";
        for (const auto& v : r) {
            if (v.isNumber()) o += "0," + v.toString() + "\r\nV\r\n";
            else o += "1,0\r\n" + quoted(v.toString()) + "\r\n";
        }
    }
    return o + "-1,0\r\nEOD\r\n";
}

// dBase III: 32-byte header, 32 bytes per field, 0x0D, records of fixed width, 0x1A.
std::string dbase3(const Table& t, std::string& err) {
    const size_t nf = t.headers.size();
    struct Field {
        std::string name;
        char type = 'C';
        int len = 1, dec = 0;
    };
    std::vector<Field> fields(nf);
    std::set<std::string> used;
    for (size_t i = 0; i < nf; ++i) {
        std::string n;
        for (char c : t.headers[i])
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (n.empty() || std::isdigit(static_cast<unsigned char>(n[0]))) n = "F" + n;
        n = n.substr(0, 10);
        for (int k = 1; used.count(n); ++k) {
            const std::string suf = std::to_string(k);
            n = n.substr(0, 10 - suf.size()) + suf;
        }
        used.insert(n);
        fields[i].name = n;
        bool numeric = true, any = false;
        int intDigits = 1, dec = 0;
        size_t textLen = 1;
        for (const auto& r : t.rows) {
            const db::Value& v = r[i];
            if (v.isNull()) continue;
            any = true;
            if (v.isText()) numeric = false;
            textLen = std::max(textLen, v.toString().size());
            if (v.isDouble()) {
                double d = v.toDouble();
                if (d != std::floor(d)) dec = std::max(dec, 4);
            }
            const long long ip = static_cast<long long>(std::fabs(v.toDouble()));
            intDigits = std::max<int>(intDigits, static_cast<int>(std::to_string(ip).size()) + (v.toDouble() < 0));
        }
        if (!any) numeric = false;
        if (numeric) {
            fields[i].type = 'N';
            fields[i].dec = dec;
            fields[i].len = std::min(19, intDigits + (dec ? dec + 1 : 0));
        } else {
            fields[i].len = static_cast<int>(std::min<size_t>(254, textLen));
        }
    }
    if (nf == 0 || nf > 255) {
        err = "dBase III takes 1 to 255 columns";
        return {};
    }
    size_t recLen = 1;
    for (const auto& f : fields) recLen += static_cast<size_t>(f.len);
    const size_t headerLen = 32 + 32 * nf + 1;
    std::string o(headerLen, '\0');
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    o[0] = 0x03;
    o[1] = static_cast<char>(std::min(tm.tm_year, 255));  // years since 1900
    o[2] = static_cast<char>(tm.tm_mon + 1);
    o[3] = static_cast<char>(tm.tm_mday);
    const uint32_t nrec = static_cast<uint32_t>(t.rows.size());
    for (int b = 0; b < 4; ++b) o[4 + b] = static_cast<char>((nrec >> (8 * b)) & 0xff);
    o[8] = static_cast<char>(headerLen & 0xff);
    o[9] = static_cast<char>((headerLen >> 8) & 0xff);
    o[10] = static_cast<char>(recLen & 0xff);
    o[11] = static_cast<char>((recLen >> 8) & 0xff);
    for (size_t i = 0; i < nf; ++i) {
        char* d = o.data() + 32 + 32 * i;
        std::memcpy(d, fields[i].name.data(), fields[i].name.size());
        d[11] = fields[i].type;
        d[16] = static_cast<char>(fields[i].len);
        d[17] = static_cast<char>(fields[i].dec);
    }
    o[headerLen - 1] = 0x0D;
    for (const auto& r : t.rows) {
        o += ' ';
        for (size_t i = 0; i < nf; ++i) {
            const Field& f = fields[i];
            std::string s;
            if (!r[i].isNull()) {
                if (f.type == 'N') {
                    char b[64];
                    std::snprintf(b, sizeof b, "%.*f", f.dec, r[i].toDouble());
                    s = b;
                } else {
                    s = r[i].toString();
                }
            }
            if (s.size() > static_cast<size_t>(f.len)) s = s.substr(0, static_cast<size_t>(f.len));
            if (f.type == 'N') o += std::string(static_cast<size_t>(f.len) - s.size(), ' ') + s;
            else o += s + std::string(static_cast<size_t>(f.len) - s.size(), ' ');
        }
    }
    o += '\x1A';
    return o;
}

std::string xlsx(const Table& t, const std::string& path, bool headers, const std::string& sheetName) {
    lxw_workbook* wb = workbook_new(path.c_str());
    if (!wb) return "cannot write " + path;
    std::string name = sheetName.substr(0, 31);
    for (char& c : name)
        if (std::strchr("[]:*?/\\", c)) c = '_';
    lxw_worksheet* ws = workbook_add_worksheet(wb, name.empty() ? nullptr : name.c_str());
    if (!ws) ws = workbook_add_worksheet(wb, nullptr);
    lxw_row_t row = 0;
    if (headers) {
        for (size_t i = 0; i < t.headers.size(); ++i)
            worksheet_write_string(ws, row, static_cast<lxw_col_t>(i), t.headers[i].c_str(), nullptr);
        ++row;
    }
    for (const auto& r : t.rows) {
        for (size_t i = 0; i < r.size(); ++i) {
            const auto c = static_cast<lxw_col_t>(i);
            if (r[i].isNull()) continue;
            if (r[i].isNumber()) worksheet_write_number(ws, row, c, r[i].toDouble(), nullptr);
            else worksheet_write_string(ws, row, c, r[i].toString().c_str(), nullptr);
        }
        ++row;
    }
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR) return std::string("cannot write ") + path + ": " + lxw_strerror(e);
    return {};
}

}  // namespace

std::string saveAs(const DataStore& store, const std::string& path, SaveAsType type) {
    if (!store.layout()) return "the report has no layout";
    const int pos = static_cast<int>(type);
    if (pos < 1 || pos > static_cast<int>(saveAsNames().size())) return "unknown save-as format";
    const std::string& fname = saveAsNames()[static_cast<size_t>(pos - 1)];
    const Table t = tableOf(store);
    std::string err;
    switch (type) {
        case SaveAsType::CSV:
        case SaveAsType::CSVHeaders:
            writeFile(path, delimited(t, type == SaveAsType::CSVHeaders, true), err);
            return err;
        case SaveAsType::Text:
        case SaveAsType::TextHeaders:
            writeFile(path, delimited(t, type == SaveAsType::TextHeaders, false), err);
            return err;
        case SaveAsType::HTMLTable:
            writeFile(path, htmlTable(t, store.layout()->name), err);
            return err;
        case SaveAsType::SQL: {
            std::vector<std::string> cols;
            for (const auto& c : store.layout()->columns) cols.push_back(c.name);
            const std::string table = store.layout()->update ? store.layout()->update->table : store.layout()->name;
            writeFile(path, sqlInserts(t, table, cols), err);
            return err;
        }
        case SaveAsType::SYLK:
        case SaveAsType::SYLKHeaders:
            writeFile(path, sylk(t, type == SaveAsType::SYLKHeaders), err);
            return err;
        case SaveAsType::DIF:
            writeFile(path, dif(t), err);
            return err;
        case SaveAsType::Dbase3: {
            const std::string content = dbase3(t, err);
            if (err.empty()) writeFile(path, content, err);
            return err;
        }
        case SaveAsType::Excel:
        case SaveAsType::ExcelHeaders:
            return xlsx(t, path, type == SaveAsType::ExcelHeaders, store.layout()->name);
        case SaveAsType::Report:
            return writeReportFile(store, path);
        default:
            return "The format \"" + fname + "\" is not supported.";
    }
}

// ---- report files ----
// Text header "TAVO@K report" and "version 1", then sections, each value length-prefixed so
// any text survives: N (null), I<int>;, D<double>;, T<len>:<bytes>, L<count>; (a list).

namespace {

void putValue(std::string& o, const db::Value& v) {
    if (v.isNull()) o += 'N';
    else if (v.isInt()) o += "I" + std::to_string(v.toInt()) + ";";
    else if (v.isDouble()) {
        char b[40];
        std::snprintf(b, sizeof b, "%.17g", v.toDouble());
        o += std::string("D") + b + ";";
    } else {
        const std::string s = v.toString();
        o += "T" + std::to_string(s.size()) + ":" + s;
    }
}

class ReportReader {
public:
    ReportReader(const std::string& s) : s_(s) {}
    void expect(const std::string& lit) {
        if (s_.compare(i_, lit.size(), lit) != 0) throw std::runtime_error("expected \"" + lit + "\" at byte " + std::to_string(i_));
        i_ += lit.size();
    }
    long long number(char end) {
        const size_t e = s_.find(end, i_);
        if (e == std::string::npos || e == i_ || e - i_ > 20) throw std::runtime_error("bad number at byte " + std::to_string(i_));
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
        if (n < 0 || static_cast<size_t>(n) > s_.size() - i_) throw std::runtime_error("bad count at byte " + std::to_string(i_));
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
            case 'N': return {};
            case 'I': return db::Value(number(';'));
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
            case 'T': return db::Value(bytes());
            default: throw std::runtime_error("bad value at byte " + std::to_string(i_ - 1));
        }
    }
    ArgValue arg() {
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

const char kMagic[] = "TAVO@K report\nversion 1\n";

}  // namespace

std::string writeReportFile(const DataStore& store, const std::string& path) {
    const Layout* l = store.layout();
    if (!l) return "the report has no layout";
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
    for (const auto& b : l->bands)
        for (const auto& ob : b.objects)
            if (ob.kind == ObjectKind::Text && !ob.name.empty()) texts.emplace_back(ob.name, ob.text);
    o += "\ntexts " + std::to_string(texts.size()) + ";";
    for (const auto& [n, t] : texts) {
        putValue(o, db::Value(n));
        putValue(o, db::Value(t));
    }
    const size_t nc = l->columns.size();
    o += "\nrows " + std::to_string(store.rowCount()) + ";" + std::to_string(nc) + ";";
    for (long long r = 1; r <= store.rowCount(); ++r) {
        o += "\n";
        for (const auto& v : store.row(r).values) putValue(o, v);
    }
    o += "\nend\n";
    std::string err;
    writeFile(path, o, err);
    return err;
}

std::string readReportText(const std::string& content, DataStore& store, const std::string& file) {
    try {
        ReportReader rd(content);
        if (content.rfind("TAVO@K report\n", 0) != 0) return file + ": not a report file";
        rd.expect("TAVO@K report\nversion ");
        const long long version = rd.number('\n');
        if (version != 1) return file + ": report file version " + std::to_string(version) + " is not supported";
        rd.expect("layout ");
        const db::Value src = rd.value();
        if (!src.isText()) return file + ": the report file holds no layout";
        Layout l = parseLayout(src.toString(), file);
        rd.expect("\narguments ");
        const size_t na = rd.count(';');
        ArgValues args;
        for (size_t i = 0; i < na; ++i) args.push_back(rd.arg());
        rd.expect("\ntexts ");
        const size_t nt = rd.count(';');
        for (size_t i = 0; i < nt; ++i) {
            const std::string n = rd.value().toString();
            const std::string t = rd.value().toString();
            if (Object* o = l.findObject(n)) o->text = t;
        }
        rd.expect("\nrows ");
        const size_t nr = rd.count(';');
        const size_t nc = rd.count(';');
        if (nc != l.columns.size()) return file + ": the rows do not match the layout's columns";
        std::vector<db::Values> rows;
        rows.reserve(nr);
        for (size_t r = 0; r < nr; ++r) {
            rd.expect("\n");
            db::Values row;
            row.reserve(nc);
            for (size_t c = 0; c < nc; ++c) row.push_back(rd.value());
            rows.push_back(std::move(row));
        }
        rd.expect("\nend\n");
        if (!rd.atEnd()) return file + ": unexpected data after the end";
        store.loadSaved(std::move(l), std::move(args), std::move(rows));
        return {};
    } catch (const LayoutError& e) {
        return e.what();
    } catch (const std::exception& e) {
        return file + ": damaged report file: " + e.what();
    }
}

std::string readReportFile(const std::string& path, DataStore& store) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot open " + path;
    std::ostringstream ss;
    ss << in.rdbuf();
    return readReportText(ss.str(), store, path);
}

}  // namespace tavo::layout
