// Layout files: YAML, one layout per file. Every problem is reported as a LayoutError naming the
// file, the line and column and what is wrong; nothing in a file can crash the loader.
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/db/dialect.h"
#include "platform/db/text.h"
#include "platform/layout/format.h"
#include "platform/layout/grid.h"
#include "platform/layout/layout.h"
#include "platform/layout/safefile.h"
#include "platform/runtime/registry.h"

namespace tavo::layout {

// The base class is built before the members, so f and p are still whole when the message is put
// together and are moved only afterwards. For f "a.yaml", l 3, c 5 the message reads "a.yaml:3:5:
// " and then the problem.
LayoutError::LayoutError(std::string f, int l, int c, std::string p)
    : std::runtime_error(f + ":" + std::to_string(l) + ":" + std::to_string(c) + ": " + p),
      file(std::move(f)), line(l), column(c), problem(std::move(p)) {}

namespace {

// Turns one YAML tree into a Layout. The read functions fill the layout and keep the nodes they
// came from, so that validate, which runs last, can still point at a line of the file. Names and
// nodes pile up in the members, so a Reader serves one file only.
class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    // A name that goes into SQL: letters, digits and '_', starting with a letter.
    void identifier(const YAML::Node& n, const std::string& name, const std::string& what) const {
        if (!db::Dialect::checkIdentifier(name)) fail(n, what + " '" + name + "' is not a plain name");
    }
    [[noreturn]] void fail(const YAML::Node& n, const std::string& problem) const {
        const YAML::Mark m = n.Mark();
        throw LayoutError(file_, m.is_null() ? 0 : m.line + 1, m.is_null() ? 0 : m.column + 1, problem);
    }

    // The scalar is taken as it is written, so 5 and "5" read the same and each caller converts
    // for itself. A key with nothing after it is a null node, not a scalar, and is refused.
    std::string str(const YAML::Node& n, const char* what) const {
        if (!n.IsScalar()) fail(n, std::string(what) + ": a text is expected");
        return n.Scalar();
    }
    // An absent key gives the empty string. The map is const, so looking for a key does not add
    // it.
    std::string optStr(const YAML::Node& map, const char* key) const {
        const YAML::Node n = map[key];
        if (!n) return {};
        return str(n, key);
    }
    // The fallback is for an absent key only; a value that is there but is no number is an error.
    int optInt(const YAML::Node& map, const char* key, int fallback) const {
        const YAML::Node n = map[key];
        if (!n) return fallback;
        const std::string s = str(n, key);
        try {
            // stoi stops at the first character that is no digit: "12px" would give 12 with used
            // at 2. Comparing used with the length of 4 refuses it. A number too large for an int
            // throws as well and ends in the same message.
            size_t used = 0;
            const int v = std::stoi(s, &used);
            if (used != s.size()) throw std::invalid_argument(s);
            return v;
        } catch (const std::exception&) {
            fail(n, std::string(key) + ": a whole number is expected");
        }
    }
    // A row, span or width: a whole number from least to kMaxPlace.
    int place(const YAML::Node& map, const char* key, int fallback, int least) const {
        const int v = optInt(map, key, fallback);
        if (v < least) fail(map, "row, span and width must not be negative");
        // The callers' fallbacks are 0 or 1, so a value above the limit was written in the file
        // and map[key] is there to point at.
        if (v > kMaxPlace)
            fail(map[key], std::string(key) + ": " + std::to_string(v) + " is outside " + std::to_string(least) +
                               " to " + std::to_string(kMaxPlace));
        return v;
    }
    bool optBool(const YAML::Node& map, const char* key) const {
        const YAML::Node n = map[key];
        if (!n) return false;
        // Case does not count, so Yes and TRUE are accepted. Any other word is refused instead of
        // being taken as no.
        const std::string s = text::lower(str(n, key));
        if (s == "true" || s == "yes" || s == "1") return true;
        if (s == "false" || s == "no" || s == "0") return false;
        fail(n, std::string(key) + ": yes or no is expected");
    }
    // A syntax error in an expression becomes a LayoutError at the start of its node. The place
    // within the expression is in the message, counted from 1.
    Expression expr(const YAML::Node& n, const char* what) const {
        const std::string text = str(n, what);
        try {
            return Expression::parse(text);
        } catch (const ExprError& e) {
            // A long text is quoted around the problem only.
            constexpr size_t kAround = 60;
            std::string quoted = text;
            // Texts of up to 180 characters are quoted whole. Of one of 500 with the problem at
            // 200, the quote runs from 140 for 120 characters, with dots at both ends. With the
            // problem at 30 it starts at 0 and has dots only at its end.
            if (text.size() > 3 * kAround) {
                const size_t from = e.pos > kAround ? e.pos - kAround : 0;
                quoted = (from ? "..." : "") + text.substr(from, 2 * kAround) +
                         (from + 2 * kAround < text.size() ? "..." : "");
            }
            fail(n, std::string(what) + ": " + e.what() + " at character " + std::to_string(e.pos + 1) + " of \"" +
                        quoted + "\"");
        }
    }
    std::string format(const YAML::Node& map) const {
        const std::string f = optStr(map, "format");
        // The format is tested while its node is at hand, so a bad one is reported at its own line
        // when the layout is loaded. The text itself is kept as written.
        if (const std::string p = formatProblem(f); !p.empty()) fail(map["format"], "format: " + p);
        return f;
    }
    // A font: a family, a size in points and styles, in any order. The size is bounded, so that
    // a slip (a size of 100000) cannot ask the font engine for a glyph larger than any page.
    std::string font(const YAML::Node& map) const {
        const std::string f = optStr(map, "font");
        std::istringstream words(f);
        for (std::string w; words >> w;) {
            // In "Arial 8 bold" only the 8 is read to its end as a number. The other words, and
            // one like "8pt" that is only partly a number, are passed over and not checked.
            char* end = nullptr;
            const double size = std::strtod(w.c_str(), &end);
            if (end == w.c_str() || *end != '\0') continue;
            // The range is tested in the positive and then negated because strtod also reads "nan"
            // as a number. Comparisons with it are false, so it is refused here, where size < min
            // || size > max would let it through.
            if (!(size >= kMinFontPoints && size <= kMaxFontPoints))
                fail(map["font"], "font: a size of " + w + " points is outside " + std::to_string(int(kMinFontPoints)) +
                                      " to " + std::to_string(int(kMaxFontPoints)));
        }
        return f;
    }
    Expression optExpr(const YAML::Node& map, const char* key) const {
        const YAML::Node n = map[key];
        if (!n) return {};
        return expr(n, key);
    }
    // A misspelled key is refused with its position; otherwise it would be ignored without a word.
    // A new key must be added to the list at the call as well as to the code that reads it.
    void checkKeys(const YAML::Node& map, std::initializer_list<const char*> allowed, const char* what) const {
        for (const auto& kv : map) {
            // A key that is itself a list or a map counts as "", which none of the lists allows.
            const std::string k = kv.first.IsScalar() ? kv.first.Scalar() : "";
            bool ok = false;
            for (const char* a : allowed) ok = ok || k == a;
            if (!ok) fail(kv.first, std::string("unknown key '") + k + "' in " + what);
        }
    }
    // Returns the node by value: callers pass temporaries (map["key"]) and iterate over the result, so
    // a reference would outlive its argument.
    YAML::Node seq(const YAML::Node& n, const char* what) const {
        if (!n.IsSequence()) fail(n, std::string(what) + ": a list is expected");
        return n;
    }

    // Reads one object of a band. What it refers to (columns, sections, names in expressions, grid
    // places) is not looked up here, as the rest of the layout may not be read yet; validate does
    // that.
    Object object(const YAML::Node& n) const {
        if (!n.IsMap()) fail(n, "band object: a map is expected");
        checkKeys(n, {"text", "column", "expression", "picture", "report",     "line", "arguments",
                      "name", "format", "visible",    "color",   "background", "font", "align",
                      "row",  "rows",   "span",       "width",   "section",    "over", "denominator"},
                  "a band object");
        Object o;
        // Counts the keys that settle the kind. With two of them the later test would overwrite
        // the kind and leave fields of both filled in, and with none the object would pass for an
        // empty text, so anything but 1 is refused below.
        int kinds = 0;
        if (n["text"]) { o.kind = ObjectKind::Text; o.text = str(n["text"], "text"); ++kinds; }
        if (n["column"]) {
            o.kind = ObjectKind::Column;
            o.column = text::lower(str(n["column"], "column"));
            ++kinds;
        }
        if (n["expression"]) { o.kind = ObjectKind::Compute; o.expr = expr(n["expression"], "expression"); ++kinds; }
        if (n["picture"]) { o.kind = ObjectKind::Picture; o.file = str(n["picture"], "picture"); ++kinds; }
        if (n["report"]) { o.kind = ObjectKind::Report; o.report = str(n["report"], "report"); ++kinds; }
        if (n["line"]) { o.kind = ObjectKind::Line; ++kinds; }
        if (kinds != 1) fail(n, "a band object needs exactly one of text, column, expression, picture, report, line");
        if (n["denominator"]) {
            if (o.kind != ObjectKind::Text) fail(n["denominator"], "denominator: only a text is set as a fraction");
            o.denominator = str(n["denominator"], "denominator");
        }
        // This must come after the kind is settled, since the arguments are accepted for a nested
        // report only.
        if (n["arguments"]) {
            if (o.kind != ObjectKind::Report) fail(n["arguments"], "arguments belong to a nested report");
            for (const auto& a : seq(n["arguments"], "arguments")) o.reportArgs.push_back(expr(a, "argument"));
        }
        o.name = text::lower(optStr(n, "name"));
        // A column cell without a name goes by its column, so findObject finds it without the file
        // having to say the name twice.
        if (o.name.empty() && o.kind == ObjectKind::Column) o.name = o.column;
        o.format = format(n);
        o.visible = optExpr(n, "visible");
        o.color = optExpr(n, "color");
        o.background = optExpr(n, "background");
        o.font = font(n);
        o.align = optStr(n, "align");
        if (!o.align.empty() && o.align != "left" && o.align != "center" && o.align != "right")
            fail(n["align"], "align: left, center or right is expected");
        o.line = place(n, "row", 0, 0);
        o.span = place(n, "span", 1, 1);
        o.width = place(n, "width", 0, 0);
        // The value is read twice: first for a message of its own when it is below 1, then through
        // place for the upper limit of kMaxPlace.
        o.rows = optInt(n, "rows", 1);
        if (o.rows < 1) fail(n["rows"], "rows: a heading spans one line or more");
        o.rows = place(n, "rows", 1, 1);
        o.section = text::lower(optStr(n, "section"));
        // The references are kept as written, since a name can only be resolved against the whole
        // grid; placeCells does it at the end of validate. A single value gives one entry, a list
        // must have exactly two, first and last.
        if (const YAML::Node over = n["over"]) {
            if (over.IsScalar()) o.over.push_back(over.Scalar());
            else if (over.IsSequence() && over.size() == 2) for (const auto& r : over) o.over.push_back(str(r, "over"));
            else fail(over, "over: a column (a name or a number), or [first, last], is expected");
        }
        return o;
    }

    // The three expressions are only parsed here. Their names are checked in validate, which needs
    // graphNode_ to say where the graph stands.
    Graph graph(const YAML::Node& n) const {
        if (!n.IsMap()) fail(n, "graph: a map with type, title, category, value, series is expected");
        checkKeys(n, {"type", "title", "category", "value", "series", "categoryaxis", "valueaxis", "seriesaxis"},
                  "the graph");
        Graph g;
        const std::string t = text::lower(optStr(n, "type"));
        // Without a type the chart is a column chart. The last branch is therefore reached only
        // when a type was written, and n["type"] exists.
        if (t.empty() || t == "column") g.type = GraphType::Column;
        else if (t == "bar") g.type = GraphType::Bar;
        else if (t == "pie") g.type = GraphType::Pie;
        else fail(n["type"], "graph type: bar, column or pie is expected");
        g.title = optStr(n, "title");
        // Both are tested before they are parsed, so the message names the graph and not a missing
        // node. The series may be absent and then stays an empty expression.
        if (!n["category"] || !n["value"]) fail(n, "a graph needs a category and a value");
        g.category = expr(n["category"], "category");
        g.value = expr(n["value"], "value");
        g.series = optExpr(n, "series");
        g.categoryLabel = optStr(n, "categoryaxis");
        g.valueLabel = optStr(n, "valueaxis");
        g.seriesLabel = optStr(n, "seriesaxis");
        graphNode_ = n;
        return g;
    }

    // Reads the objects of one band and notes their nodes in the same order. validate counts
    // through all bands with one running index, so bands must go into Layout::bands in the order
    // in which this function is called; otherwise errors would point at the wrong objects.
    Band band(const YAML::Node& n, BandKind kind, int group) const {
        Band b;
        b.kind = kind;
        b.group = group;
        // A band key with nothing after it is a band without objects, not an error.
        if (n.IsNull()) return b;
        for (const auto& o : seq(n, "band")) {
            b.objects.push_back(object(o));
            objectNodes_.push_back(o);
        }
        return b;
    }

    // The layout, key by key, then the checks that need the whole of it.
    Layout layout(const YAML::Node& root) {
        if (!root.IsMap()) fail(root, "a layout file holds a map (name, style, arguments, sql, ...)");
        checkKeys(root, {"name", "style", "arguments", "sql", "columns", "computed", "bands", "groups",
                         "codetables", "sort", "filter", "update", "orientation", "description", "sections",
                         "paper", "font", "graph", "grid"},
                  "the layout");
        // Kept for validate, which points at the filter, groups and grid keys of the root.
        root_ = root;
        Layout l;
        readHead(root, l);
        if (root["arguments"]) readArguments(root["arguments"], l);
        if (root["sql"]) readSql(root["sql"], l);
        if (root["columns"]) readColumns(root["columns"], l);
        if (root["computed"]) readComputed(root["computed"], l);
        if (root["groups"]) readGroups(root["groups"], l);
        if (root["sections"]) readSections(root["sections"], l);
        if (root["bands"]) readBands(root["bands"], l);
        if (root["codetables"]) readCodeTables(root["codetables"], l);
        l.sort = optStr(root, "sort");
        l.filter = optExpr(root, "filter");
        if (root["update"]) readUpdate(root["update"], l);
        if (root["grid"]) readGrid(root["grid"], l);
        validate(l);
        return l;
    }

private:
    void readHead(const YAML::Node& root, Layout& l) {
        if (!root["name"]) fail(root, "the layout has no name");
        l.name = str(root["name"], "name");
        // A missing style means tabular.
        const std::string style = text::lower(optStr(root, "style"));
        if (style.empty() || style == "tabular") l.style = Style::Tabular;
        else if (style == "freeform") l.style = Style::Freeform;
        else if (style == "grid") l.style = Style::Grid;
        else if (style == "graph") l.style = Style::Graph;
        else if (style == "composite") l.style = Style::Composite;
        else fail(root["style"], "style: tabular, freeform, grid, graph or composite is expected");
        l.orientation = text::lower(optStr(root, "orientation"));
        if (!l.orientation.empty() && l.orientation != "portrait" && l.orientation != "landscape")
            fail(root["orientation"], "orientation: portrait or landscape is expected");
        l.paper = text::lower(optStr(root, "paper"));
        if (!l.paper.empty() && l.paper != "a4" && l.paper != "a3" && l.paper != "letter" && l.paper != "legal")
            fail(root["paper"], "paper: a4, a3, letter or legal is expected");
        l.font = font(root);
        // A graph is read in a layout of any style; only the graph style cannot do without one.
        if (root["graph"]) l.graph = graph(root["graph"]);
        if (l.style == Style::Graph && !l.graph) fail(root, "a graph layout needs a graph (type, category, value)");
    }

    // The selection goes to the database as it stands, its placeholders bound: a control
    // character in it (a stray byte of a damaged file) is no SQL, and is refused here.
    void readSql(const YAML::Node& n, Layout& l) {
        l.sql = str(n, "sql");
        for (size_t i = 0; i < l.sql.size(); ++i) {
            // Where char is signed, a byte from 0x80 up would be negative and count as less than
            // 0x20. The cast keeps the bytes of UTF-8 text acceptable. Tab, line feed and carriage
            // return pass too.
            const auto c = static_cast<unsigned char>(l.sql[i]);
            if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f) {
                char code[8];
                std::snprintf(code, sizeof code, "0x%02X", c);
                // The offset is reported from 1: a byte 0x01 at index 6 is shown as 0x01 at
                // character 7.
                fail(n, "sql: a control character (" + std::string(code) + ") at character " + std::to_string(i + 1) +
                            " of the selection");
            }
        }
    }

    // Arguments, columns and computed fields share one set of names, without regard to case, since
    // an expression names them without saying which kind it means. The set filled here is also the
    // one that validate looks names up in.
    void unique(const YAML::Node& at, const std::string& name, const char* what) {
        if (name.empty()) fail(at, std::string(what) + " without a name");
        if (!names_.insert(text::lower(name)).second) fail(at, std::string("duplicate name '") + name + "'");
    }

    void readArguments(const YAML::Node& n, Layout& l) {
        for (const auto& a : seq(n, "arguments")) {
            if (!a.IsMap()) fail(a, "argument: a map with name and type is expected");
            checkKeys(a, {"name", "type"}, "an argument");
            Argument arg;
            // The argument keeps the case it was written in; only its entry in names_ is lower
            // case. This is why argumentIndex lowers both sides.
            arg.name = optStr(a, "name");
            unique(a, arg.name, "an argument");
            const std::string t = text::lower(optStr(a, "type"));
            // Unlike a column, an argument has no default type here: a missing one gives "" and is
            // refused.
            if (t == "string") arg.type = ArgType::String;
            else if (t == "number") arg.type = ArgType::Number;
            else if (t == "numberlist" || t == "number list") arg.type = ArgType::NumberList;
            else fail(a, "argument type: string, number or number list is expected");
            l.arguments.push_back(arg);
        }
    }

    void readColumns(const YAML::Node& n, Layout& l) {
        for (const auto& c : seq(n, "columns")) {
            Column col;
            // A bare name is short for a map with only a name: type number, no format and no
            // label.
            if (c.IsScalar()) {
                col.name = text::lower(c.Scalar());
            } else if (c.IsMap()) {
                checkKeys(c, {"name", "type", "format", "label"}, "a column");
                col.name = text::lower(optStr(c, "name"));
                // Assigned only when the key is there, so that the default of Column stays in
                // force.
                if (c["type"]) col.type = text::lower(optStr(c, "type"));
                if (col.type != "number" && col.type != "string") fail(c["type"], "column type: number or string is expected");
                col.format = format(c);
                col.label = optStr(c, "label");
            } else {
                fail(c, "column: a name or a map is expected");
            }
            // A grid generated from a SELECT keeps duplicate column names in place.
            if (l.style == Style::Grid && l.columnIndex(col.name) >= 0) {
                if (col.name.empty()) fail(c, "a column without a name");
            } else {
                unique(c, col.name, "a column");
            }
            l.columns.push_back(col);
        }
    }

    // The names within an expression are not checked yet, so a field may read one that is listed
    // after it.
    void readComputed(const YAML::Node& n, Layout& l) {
        for (const auto& c : seq(n, "computed")) {
            if (!c.IsMap()) fail(c, "computed field: a map with name and expression is expected");
            checkKeys(c, {"name", "expression", "format"}, "a computed field");
            Computed f;
            f.name = text::lower(optStr(c, "name"));
            unique(c, f.name, "a computed field");
            if (!c["expression"]) fail(c, "computed field without an expression");
            f.expr = expr(c["expression"], "expression");
            // Entry i belongs to l.computed[i]. Both lists must grow together, since validate and
            // computedFields take the node by the index of the field.
            computedNodes_.push_back(c["expression"]);
            f.format = format(c);
            l.computed.push_back(std::move(f));
        }
    }

    void readGroups(const YAML::Node& n, Layout& l) {
        int level = 0;
        for (const auto& g : seq(n, "groups")) {
            // The level counts from 1 in the order of the list and ties the header and trailer
            // bands to their group.
            ++level;
            if (!g.IsMap()) fail(g, "group: a map with by, header and trailer is expected");
            checkKeys(g, {"by", "header", "trailer", "newpage"}, "a group");
            Group grp;
            if (!g["by"]) fail(g, "group without 'by'");
            const YAML::Node by = g["by"];
            if (by.IsScalar())
                grp.by.push_back(text::lower(by.Scalar()));
            else
                for (const auto& b : seq(by, "by")) grp.by.push_back(text::lower(str(b, "by")));
            grp.newPage = optBool(g, "newpage");
            l.groups.push_back(grp);
            // Group bands enter the layout before the header, detail, summary and footer, as the
            // groups are read first. The header goes before the trailer, and both may be absent.
            if (g["header"]) l.bands.push_back(band(g["header"], BandKind::GroupHeader, level));
            if (g["trailer"]) l.bands.push_back(band(g["trailer"], BandKind::GroupTrailer, level));
        }
    }

    void readSections(const YAML::Node& n, Layout& l) {
        // Sections have names of their own, apart from names_: a section may be called like a
        // column, since only the section key of an object refers to it.
        std::set<std::string> sectionNames;
        for (const auto& s : seq(n, "sections")) {
            if (!s.IsMap()) fail(s, "section: a map with name, title, side and widths is expected");
            checkKeys(s, {"name", "title", "side", "widths"}, "a section");
            Section sec;
            sec.name = text::lower(optStr(s, "name"));
            if (sec.name.empty()) fail(s, "a section without a name");
            if (!sectionNames.insert(sec.name).second) fail(s, "duplicate section '" + sec.name + "'");
            sec.title = optStr(s, "title");
            if (s["side"]) sec.side = text::lower(optStr(s, "side"));
            if (sec.side != "full" && sec.side != "left" && sec.side != "right")
                fail(s["side"], "side: full, left or right is expected");
            if (s["widths"]) {
                for (const auto& w : seq(s["widths"], "widths")) {
                    const std::string t = str(w, "width");
                    char* end = nullptr;
                    const long v = std::strtol(t.c_str(), &end, 10);
                    // The whole text must be a number: "12px" leaves end at the p, and "abc"
                    // leaves it at the start. Zero and negative numbers fail on v < 1. A number
                    // too large for a long comes back as the largest long and is caught by the
                    // limit below.
                    if (t.empty() || *end != '\0' || v < 1) fail(w, "widths: positive whole numbers are expected");
                    if (v > kMaxPlace) fail(w, "widths: " + t + " is outside 1 to " + std::to_string(kMaxPlace));
                    sec.widths.push_back(static_cast<int>(v));
                }
            }
            l.sections.push_back(std::move(sec));
        }
    }

    void readBands(const YAML::Node& b, Layout& l) {
        if (!b.IsMap()) fail(b, "bands: a map of header, detail, summary, footer is expected");
        checkKeys(b, {"header", "detail", "summary", "footer"}, "bands");
        // This table sets the order of the bands, whatever their order in the file. They belong to
        // no group and carry level 0, which is the default that Layout::band looks for.
        const std::pair<const char*, BandKind> kinds[] = {{"header", BandKind::Header},
                                                           {"detail", BandKind::Detail},
                                                           {"summary", BandKind::Summary},
                                                           {"footer", BandKind::Footer}};
        for (const auto& [key, kind] : kinds)
            if (b[key]) l.bands.push_back(band(b[key], kind, 0));
    }

    void readCodeTables(const YAML::Node& ct, Layout& l) {
        if (!ct.IsMap()) fail(ct, "codetables: a map by column is expected");
        for (const auto& kv : ct) {
            const std::string col = text::lower(str(kv.first, "code table column"));
            const YAML::Node& t = kv.second;
            if (!t.IsMap()) fail(t, "code table: a map with values or layout is expected");
            checkKeys(t, {"values", "layout", "data", "display"}, "a code table");
            CodeTable c;
            if (t["values"]) {
                for (const auto& v : seq(t["values"], "values")) {
                    if (!v.IsSequence() || v.size() != 2) fail(v, "code table value: [code, text] is expected");
                    const std::string code = str(v[0], "code");
                    // A code is a number when all of it reads as a decimal integer, and a text
                    // otherwise: "12" becomes 12 and "007" becomes 7, while "1A" stays a text.
                    Value cv(code);
                    char* end = nullptr;
                    const long long num = std::strtoll(code.c_str(), &end, 10);
                    if (!code.empty() && end && *end == '\0') cv = Value(num);
                    c.values.emplace_back(cv, str(v[1], "text"));
                }
            }
            c.layout = optStr(t, "layout");
            c.dataColumn = text::lower(optStr(t, "data"));
            c.displayColumn = text::lower(optStr(t, "display"));
            if (c.values.empty() && c.layout.empty()) fail(t, "code table needs values or a layout");
            // The key is in lower case, so entries that differ only in case are one table, and the
            // later replaces the earlier.
            l.codeTables[col] = std::move(c);
        }
    }

    void readUpdate(const YAML::Node& u, Layout& l) {
        if (!u.IsMap()) fail(u, "update: a map with table and keys is expected");
        checkKeys(u, {"table", "keys", "columns"}, "update");
        UpdateTable ut;
        ut.table = optStr(u, "table");
        if (ut.table.empty()) fail(u, "update without a table");
        if (!u["keys"]) fail(u, "update without key columns");
        for (const auto& k : seq(u["keys"], "keys")) ut.keys.push_back(text::lower(str(k, "key")));
        if (u["columns"])
            for (const auto& k : seq(u["columns"], "columns")) ut.columns.push_back(text::lower(str(k, "column")));
        // Needs the columns to be read already. A key must be among them.
        for (const auto& k : ut.keys)
            if (l.columnIndex(k) < 0) fail(u["keys"], "key column '" + k + "' is not a column of the layout");
        // The update writes these names into its statements.
        identifier(u["table"], ut.table, "update table");
        for (const auto& k : ut.keys) identifier(u["keys"], k, "key column");
        for (const auto& k : ut.columns) identifier(u["columns"], k, "update column");
        // All columns are tested, not only those listed, because an empty list of update columns
        // stands for every column.
        for (const auto& c : l.columns) identifier(u, c.name, "column");
        l.update = ut;
    }

    void readGrid(const YAML::Node& n, Layout& l) {
        for (const auto& c : seq(n, "grid")) {
            // Lower case, like the names of the objects that the grid columns are matched with.
            l.grid.push_back(text::lower(str(c, "grid column")));
            gridNodes_.push_back(c);
        }
        if (l.grid.empty()) fail(n, "grid: the table's columns, left to right, are expected");
        l.gridDeclared = true;
    }

    // What only the whole layout can tell: the names that expressions, objects and groups read
    // exist, and every cell of a table fits its column grid.
    void validate(Layout& l) const {
        auto known = [&](const std::string& n) { return names_.count(n) > 0; };
        const auto checkNames = [&](const Expression& e, const YAML::Node& at) {
            // Shared by the computed fields and the other expressions. The number of groups is
            // passed on because an expression can refer to a group by its number.
            for (const auto& n : e.names())
                if (!known(n)) fail(at, "unknown name '" + n + "' in \"" + e.text() + "\"");
            if (const std::string p = e.problem(l.groups.size()); !p.empty()) fail(at, p + " in \"" + e.text() + "\"");
        };
        for (size_t i = 0; i < l.computed.size(); ++i) checkNames(l.computed[i].expr, computedNodes_[i]);
        // Must precede checkDepth, which adds the depths of the fields that an expression reads to
        // its own.
        const FieldDepths fields = computedFields(l);
        const auto checkDepth = [&](const Expression& e, const YAML::Node& at) {
            if (const int d = fields.depthOf(e); d > kMaxEvaluationDepth)
                fail(at, "expression too deep with the computed fields it reads (" + std::to_string(d) +
                             " operations within one another, more than " + std::to_string(kMaxEvaluationDepth) +
                             ") in \"" + excerpt(e.text()) + "\"");
        };
        auto checkExpr = [&](const Expression& e, const YAML::Node& at) {
            checkNames(e, at);
            checkDepth(e, at);
        };
        checkGroupsByFields(l, fields);
        checkExpr(l.filter, root_["filter"] ? root_["filter"] : root_);
        // Runs on across the bands without starting again, so k is the object's place in
        // objectNodes_.
        size_t k = 0;
        for (const auto& b : l.bands) {
            for (const auto& o : b.objects) {
                const YAML::Node at = objectNodes_[k++];
                if (o.kind == ObjectKind::Column && !known(o.column)) fail(at, "unknown column '" + o.column + "' in a band");
                if (!o.section.empty() && !l.findSection(o.section)) fail(at, "unknown section '" + o.section + "'");
                for (const Expression* e : {&o.expr, &o.visible, &o.color, &o.background}) checkExpr(*e, at);
                for (const Expression& e : o.reportArgs) checkDepth(e, at);
            }
        }
        if (l.graph)
            for (const Expression* e : {&l.graph->category, &l.graph->value, &l.graph->series}) checkExpr(*e, graphNode_);
        for (const auto& g : l.groups)
            for (const auto& b : g.by)
                if (!known(b)) fail(root_["groups"], "unknown column '" + b + "' in a group");
        try {
            // Runs after the checks on the objects, so an unknown column is reported as such and
            // not as a cell that fits no place in the grid.
            placeCells(l);
            labelColumns(l);
        } catch (const GridError& e) {
            if (e.object >= 0) {
                // GridError numbers the objects through all bands, just as objectNodes_ does. The
                // message points at the cell's over when it has one, else at the cell. A negative
                // number means the grid itself.
                const YAML::Node& at = objectNodes_[static_cast<size_t>(e.object)];
                fail(at["over"] ? at["over"] : at, e.problem);
            }
            fail(root_["grid"] ? root_["grid"] : root_, e.problem);
        }
    }

    // The computed fields in an order where each comes after those it reads, and how deep the
    // evaluation of each goes, through the fields it reads.
    struct FieldDepths {
        // A field by name, where no column has it (a column is read first).
        std::unordered_map<std::string, size_t> index;
        // By field: how deep it goes, and the highest `for group N` of it and of those it reads.
        std::vector<int> depth, group;
        // The fields, each after those it reads.
        std::vector<size_t> order;
        // Gives -1 for a name that is no computed field, such as an argument or a column; such a
        // name adds no depth.
        int fieldIndex(const std::string& name) const {
            const auto it = index.find(name);
            return it == index.end() ? -1 : static_cast<int>(it->second);
        }
        // The deepest way through an expression, either within it or down into a field. An
        // expression of depth 4 that reads a field at level 2, the field itself being 5 deep,
        // gives max(4, 2 + 5) = 7. The depths of the fields it reads must be final, or the result
        // is too small.
        int depthOf(const Expression& e) const {
            int d = e.depth();
            for (const auto& [name, level] : e.nameDepths())
                if (const int f = fieldIndex(name); f >= 0) d = std::max(d, level + depth[static_cast<size_t>(f)]);
            return d;
        }
    };

    // A field that reads itself, or fields that read one another round, can never be worked out:
    // refused, naming them. Each field is evaluated once for a row, so what bounds the work of a
    // row is how deep an evaluation goes, through the fields it reads: that is bounded too.
    FieldDepths computedFields(const Layout& l) const {
        const size_t n = l.computed.size();
        FieldDepths out;
        std::set<std::string> columns;
        for (const auto& c : l.columns) columns.insert(c.name);
        for (size_t i = 0; i < n; ++i)
            if (!columns.count(l.computed[i].name)) out.index.try_emplace(l.computed[i].name, i);
        out.depth.assign(n, 0);
        out.group.assign(n, 0);
        std::vector<std::vector<size_t>> reads(n), readBy(n);
        std::vector<size_t> waiting(n, 0);  // the fields a field reads that are not yet ordered
        for (size_t i = 0; i < n; ++i) {
            for (const auto& name : l.computed[i].expr.names()) {
                const int f = out.fieldIndex(name);
                if (f < 0) continue;
                // Each reading is entered in both directions: reads for the way down, readBy to
                // tell the readers once a field is done. A name listed twice counts twice on both
                // sides, so waiting still comes down to 0.
                reads[i].push_back(static_cast<size_t>(f));
                readBy[static_cast<size_t>(f)].push_back(i);
            }
            waiting[i] = reads[i].size();
        }
        std::vector<size_t>& order = out.order;
        // The start: fields that read only columns, arguments or nothing.
        for (size_t i = 0; i < n; ++i)
            if (waiting[i] == 0) order.push_back(i);
        // The list grows while it is walked, hence the index: push_back may move the elements and
        // would spoil an iterator.
        for (size_t k = 0; k < order.size(); ++k) {
            const size_t i = order[k];
            const Expression& e = l.computed[i].expr;
            out.depth[i] = out.depthOf(e);
            out.group[i] = e.highestGroup();
            // A total taken by a field that is read counts for the reader too: if a reads b and b
            // takes a total over group 2, a gets at least 2.
            for (const size_t f : reads[i]) out.group[i] = std::max(out.group[i], out.group[f]);
            if (out.depth[i] > kMaxEvaluationDepth)
                fail(computedNodes_[i], "computed field " + l.computed[i].name +
                                            " is too deep with the fields it reads (" + std::to_string(out.depth[i]) +
                                            " operations within one another, more than " +
                                            std::to_string(kMaxEvaluationDepth) + ")");
            // A reader joins the order when the last field it waits for is done, so it stands
            // after all of them. Fields in a ring never get to 0.
            for (const size_t user : readBy[i])
                if (--waiting[user] == 0) order.push_back(user);
        }
        // All fields ordered means that there is no ring. If a reads b and b reads a, both keep
        // waiting at 1 and the order stays short.
        if (order.size() == n) return out;
        // The fields left each read one of them: follow them until one comes again.
        std::vector<size_t> path;
        std::vector<int> seen(n, -1);  // a field's place on the path
        // Some field is still waiting, or the function would have returned, so this search ends.
        size_t at = 0;
        while (waiting[at] == 0) ++at;
        // A waiting field reads at least one that is waiting too, so there is a next step each
        // time, and after at most n steps a field comes up again.
        while (seen[at] < 0) {
            seen[at] = static_cast<int>(path.size());
            path.push_back(at);
            for (const size_t f : reads[at])
                if (waiting[f] > 0) {
                    at = f;
                    break;
                }
        }
        std::string ring;
        // The walk may have come to the ring from outside. For the path a, b, c with c reading b,
        // seen[b] is 1 and the ring is written "b > c > b"; a only leads to it and is left out.
        for (size_t k = static_cast<size_t>(seen[at]); k < path.size(); ++k) ring += l.computed[path[k]].name + " > ";
        ring += l.computed[at].name;
        // One step from the field back to itself is a field that reads itself, and gets the
        // simpler message.
        fail(computedNodes_[at], path.size() - static_cast<size_t>(seen[at]) == 1
                                     ? "computed field " + l.computed[at].name + " reads itself"
                                     : "computed fields read one another round: " + ring);
    }

    // A group by a computed field that takes a total over that group, or a group within it,
    // would need its own rows to find its rows.
    void checkGroupsByFields(const Layout& l, const FieldDepths& fields) const {
        for (size_t g = 0; g < l.groups.size(); ++g)
            for (const auto& b : l.groups[g].by) {
                const int f = fields.fieldIndex(b);
                if (f < 0) continue;
                const int total = fields.group[static_cast<size_t>(f)];
                // g counts from 0 and levels from 1. Group 2 by a field with a total over group 2
                // or 3 is refused; a total over group 1 is allowed, as that group's rows do not
                // depend on group 2. A value of 0 passes for every group.
                if (total >= static_cast<int>(g) + 1)
                    fail(root_["groups"], "group " + std::to_string(g + 1) + " is by the computed field " + b +
                                              ", which takes a total over group " + std::to_string(total) +
                                              ": the group would need its own rows to find them");
            }
    }

    // Keeps a message short: a text of 200 characters is cut to 120 and three dots.
    static std::string excerpt(const std::string& text) {
        constexpr size_t kShown = 120;
        return text.size() <= kShown ? text : text.substr(0, kShown) + "...";
    }

    std::string file_;
    YAML::Node root_;
    // Arguments, columns and computed fields, in lower case. Filled by unique and read by
    // validate.
    std::set<std::string> names_;
    // Where the objects, computed fields and grid columns stand in the file, in the order of the
    // lists they were read into. They are mutable because object lists and graphs are read by
    // const functions that note their nodes. A YAML::Node is a handle on shared data, so keeping
    // one does not copy the tree.
    mutable std::vector<YAML::Node> objectNodes_, computedNodes_, gridNodes_;
    mutable YAML::Node graphNode_;
};

}  // namespace

// Only the argument is lowered, as the loader stores column names in lower case. Where a grid
// repeats a name the first column is given.
int Layout::columnIndex(const std::string& n) const {
    const std::string l = text::lower(n);
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == l) return static_cast<int>(i);
    return -1;
}

// Argument names keep the case of the file, so both sides are lowered.
int Layout::argumentIndex(const std::string& n) const {
    const std::string l = text::lower(n);
    for (size_t i = 0; i < arguments.size(); ++i)
        if (text::lower(arguments[i].name) == l) return static_cast<int>(i);
    return -1;
}

// The pointer leads into the vector computed and holds only as long as that vector is not changed.
const Computed* Layout::findComputed(const std::string& n) const {
    const std::string l = text::lower(n);
    for (const auto& c : computed)
        if (c.name == l) return &c;
    return nullptr;
}

Object* Layout::findObject(const std::string& n) {
    // Leaves the search to the const version. Taking const away again is allowed because this
    // function is called on a layout that is not const.
    return const_cast<Object*>(static_cast<const Layout*>(this)->findObject(n));
}

const Object* Layout::findObject(const std::string& n) const {
    const std::string l = text::lower(n);
    // The first match in band order wins, and the loader puts the group bands first. Objects
    // without a name are passed over, so a search for "" finds nothing.
    for (const auto& b : bands)
        for (const auto& o : b.objects)
            if (!o.name.empty() && o.name == l) return &o;
    return nullptr;
}

const Band* Layout::band(BandKind kind, int group) const {
    // Kind and level must both match: the header of group 2 is band(BandKind::GroupHeader, 2), and
    // with the default level of 0 no group band read by the loader is found.
    for (const auto& b : bands)
        if (b.kind == kind && b.group == group) return &b;
    return nullptr;
}

const Section* Layout::findSection(const std::string& n) const {
    const std::string l = text::lower(n);
    for (const auto& s : sections)
        if (s.name == l) return &s;
    return nullptr;
}

// Gives the words that readHead accepts for the styles. The return after the switch covers a value
// outside the enumeration.
std::string styleName(Style s) {
    switch (s) {
        case Style::Tabular: return "tabular";
        case Style::Freeform: return "freeform";
        case Style::Grid: return "grid";
        case Style::Graph: return "graph";
        case Style::Composite: return "composite";
    }
    return "tabular";
}

// Text in, checked layout out. Callers need to catch LayoutError only, as the exceptions of the
// YAML library are turned into it, with positions counted from 1. An empty text gives a null root
// and is refused by Reader::layout.
Layout parseLayout(const std::string& yaml, const std::string& file) {
    YAML::Node root;
    try {
        // Only the syntax is checked by this call; what the keys mean is the business of the
        // Reader below.
        root = YAML::Load(yaml);
    } catch (const YAML::Exception& e) {
        throw LayoutError(file, e.mark.is_null() ? 0 : e.mark.line + 1, e.mark.is_null() ? 0 : e.mark.column + 1, e.msg);
    }
    try {
        Layout l = Reader(file).layout(root);
        l.file = file;
        l.source = yaml;
        return l;
    } catch (const LayoutError&) {
        throw;
    } catch (const YAML::Exception& e) {
        throw LayoutError(file, e.mark.is_null() ? 0 : e.mark.line + 1, e.mark.is_null() ? 0 : e.mark.column + 1, e.msg);
    }
}

Layout loadLayoutFile(const std::string& path) {
    // A layout is a page of text or a few; a bigger file in a layouts folder is no layout.
    constexpr size_t kMaxLayoutFileBytes = size_t{16} << 20;
    std::string text;
    if (const Status read = readWholeFile(path, kMaxLayoutFileBytes, "layout file", text); !read.ok()) {
        // rfind with position 0 tests whether the message begins with these words.
        if (read.error().rfind("cannot open", 0) == 0) throw LayoutError(path, 0, 0, "cannot open the layout file");
        // LayoutError puts the path in front by itself, so it is cut off here: for "a.yaml", 6 + 2
        // = 8 characters go. This relies on all other messages of readWholeFile beginning with the
        // path, a colon and a blank; a shorter message would make substr throw.
        throw LayoutError(path, 0, 0, read.error().substr(path.size() + 2));  // "PATH: " + the problem
    }
    return parseLayout(text, path);
}

namespace {

// The layout of a name and the file (or generated source) it came from.
std::pair<Layout, std::string> loadNamed(const rt::Registry& reg, const std::string& name) {
    // The name as written first, in every source (Dw5_CndClass and Dw5_cndclass are two layouts),
    // then without regard to case.
    if (const auto path = reg.findLayoutExact(name)) return {loadLayoutFile(*path), *path};
    if (const auto text = reg.generatedLayoutExact(name)) return {parseLayout(*text, "generated layout " + name), "generated layout " + name};
    // The second round, without regard to case. It comes after both exact searches, so a generated
    // layout with the exact name goes before a file whose name differs in case.
    if (const auto path = reg.findLayout(name)) return {loadLayoutFile(*path), *path};
    if (const auto text = reg.generatedLayout(name)) {
        // The lines of a generated layout are its own text's, as the generator filled it in.
        const std::string source = "generated layout " + name;
        return {parseLayout(*text, source), source};
    }
    // A layout source that could not be read may have held it: say which.
    std::string problem = "no report layout named " + name;
    for (const auto& p : reg.layoutProblems()) problem += "; " + p;
    throw LayoutError(name, 0, 0, problem);
}

// Looks at the layout's own bands only. It spares the walk of checkNesting for layouts that nest
// nothing.
bool nestsReports(const Layout& l) {
    for (const auto& b : l.bands)
        for (const auto& o : b.objects)
            if (o.kind == ObjectKind::Report) return true;
    return false;
}

// A report nested in a report nested ... in this one must never be one of those it stands in:
// printing it would never end. `path` holds the names from the outermost layout down. A nested
// report that cannot be loaded is left to the renderer, which leaves it out.
void checkNesting(const rt::Registry& reg, const Layout& l, const std::string& file, std::vector<std::string>& path) {
    // The path counts the outermost layout too, so a chain of 16 names is accepted and one of 17
    // is refused.
    constexpr std::size_t kDeepest = 16;
    for (const auto& b : l.bands)
        for (const auto& o : b.objects) {
            if (o.kind != ObjectKind::Report) continue;
            std::string chain;
            // The whole way down is put into the message: if a nests b and b nests a, it reads "a
            // > b > a".
            for (const auto& n : path) chain += n + " > ";
            chain += o.report;
            // Names are compared without regard to case, as loadNamed also finds a layout whose
            // name differs only in case. This is tested before the depth, so a ring within the
            // limit is reported as a ring.
            const auto again = std::find_if(path.begin(), path.end(), [&](const std::string& n) {
                return text::lower(n) == text::lower(o.report);
            });
            // The file stays that of the outermost layout through all levels, so the error names
            // the layout that was asked for, without a line.
            if (again != path.end()) throw LayoutError(file, 0, 0, "the report " + *again + " nests itself: " + chain);
            if (path.size() >= kDeepest) throw LayoutError(file, 0, 0, "reports nested too deeply: " + chain);
            Layout nested;
            try {
                // Loading parses and validates the nested layout as well, so one with errors is
                // passed over here, just like one that is unknown.
                nested = loadNamed(reg, o.report).first;
            } catch (const LayoutError&) {
                continue;
            }
            if (!nestsReports(nested)) continue;
            // The path holds only the reports that the current one stands in. Taking the name off
            // again afterwards lets the same report stand twice side by side without being taken
            // for a ring.
            path.push_back(o.report);
            checkNesting(reg, nested, file, path);
            path.pop_back();
        }
}

}  // namespace

// Nesting is checked here and not in parseLayout, because following nested reports takes the
// registry. A layout loaded by its path or from text is not checked for rings.
Layout loadLayoutByName(const rt::Registry& reg, const std::string& name) {
    auto [l, file] = loadNamed(reg, name);
    if (nestsReports(l)) {
        // The layout's own name begins the path; the name asked for stands in when that is empty.
        std::vector<std::string> path{l.name.empty() ? name : l.name};
        checkNesting(reg, l, file, path);
    }
    // l is a structured binding, which a return statement does not move by itself; without
    // std::move the whole layout would be copied.
    return std::move(l);
}

}  // namespace tavo::layout
