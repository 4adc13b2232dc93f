/*
 * Builds layout texts from a table of families, whose members share texts with places to fill in.
 * The table has two YAML documents: an index of names and, after a line ---, the texts, value sets
 * and families. FamiliesIndex reads the first; LayoutFamilies reads both and checks that they name
 * the same layouts. Its build finds a name and fills the places of its text. addLayoutFamilies
 * registers this as a generator that reads the table when first asked. Problems in the table
 * become a LayoutError with path, line and column.
 */
#include "host/generated_layouts.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/db/text.h"
#include "platform/layout/layout.h"

namespace tavo::host {

namespace {

using layout::LayoutError;

// Binary mode keeps the bytes as they are, so line numbers can be counted from the text. An empty
// file comes back as an empty text and is then refused by split.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    if (in) s << in.rdbuf();
    if (!in) throw LayoutError(path, 0, 0, "cannot be read");
    return s.str();
}

// The table's two documents: the index, and the table after the line `---` (`bodyLine`: the
// file's line number of the table's first line).
struct Parts {
    std::string index, body;
    int bodyLine = 0;
};

// Cuts at the first line ---, which must end in a plain \n. In "index: [a]\n---\ntexts:" the match
// is at 10, the index takes 11 characters, the table starts at 15, and the two line breaks before
// it make bodyLine 3.
Parts split(const std::string& path, const std::string& text) {
    const std::size_t at = text.starts_with("---\n") ? 0 : text.find("\n---\n");
    if (at == std::string::npos) throw LayoutError(path, 1, 1, "no line --- after the index: not a families table");
    const std::size_t start = at == 0 ? 4 : at + 5;
    Parts p{text.substr(0, at == 0 ? 0 : at + 1), text.substr(start), 0};
    p.bodyLine = static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(start), '\n')) + 1;
    return p;
}

// Reads one document; a YAML error or a node of the wrong kind gives the file's line and column
// (`firstLine`: the file's line number of the document's first line).
class Document {
public:
    Document(std::string path, const std::string& text, int firstLine) : path_(std::move(path)), first_(firstLine) {
        try {
            root_ = YAML::Load(text);
        } catch (const YAML::Exception& e) {
            throw LayoutError(path_, first_ + e.mark.line, e.mark.column + 1, e.msg);
        }
        if (!root_.IsMap()) fail(root_, "a map of the table's parts is expected");
    }
    const YAML::Node& root() const { return root_; }
    [[noreturn]] void fail(const YAML::Node& n, const std::string& problem) const {
        const YAML::Mark m = markOf(n);
        throw LayoutError(path_, m.is_null() ? first_ : first_ + m.line, m.is_null() ? 1 : m.column + 1, problem);
    }
    int line(const YAML::Node& n) const { return markOf(n).is_null() ? first_ : first_ + markOf(n).line; }
    // Where a node stands; a key that is missing has no place (the table's first line is named).
    static YAML::Mark markOf(const YAML::Node& n) { return n.IsDefined() ? n.Mark() : YAML::Mark::null_mark(); }
    std::string text(const YAML::Node& n, const char* what) const {
        if (!n.IsScalar()) fail(n, std::string(what) + ": a text is expected");
        return n.Scalar();
    }
    // A handle of the node (by value: a node looked up in a range-for must outlive the loop).
    YAML::Node map(const YAML::Node& n, const char* what) const {
        // A key with nothing after it is null in YAML and passes as an empty map.
        if (!n.IsMap() && !n.IsNull()) fail(n, std::string(what) + ": a map is expected");
        return n;
    }
    YAML::Node part(const char* key, bool sequence) const {
        const YAML::Node n = root_[key];
        if (!n) fail(root_, std::string("no ") + key);
        if (sequence ? !n.IsSequence() : !n.IsMap()) fail(n, std::string(key) + (sequence ? ": a list" : ": a map") + " is expected");
        return n;
    }

private:
    std::string path_;
    int first_;
    YAML::Node root_;
};

}  // namespace

namespace {

// Reading a node of the wrong kind throws YAML's own exceptions: named as the table's problem.
template <class Read>
auto guarded(const std::string& path, int line, Read read) {
    try {
        return read();
    } catch (const YAML::Exception& e) {
        // An exception without a position is reported at the given line, column 1.
        throw LayoutError(path, e.mark.is_null() ? line : line + e.mark.line, e.mark.is_null() ? 1 : e.mark.column + 1, e.msg);
    }
}

}  // namespace

FamiliesIndex FamiliesIndex::open(const std::string& path) {
    return guarded(path, 1, [&] { return openIndex(path); });
}

FamiliesIndex FamiliesIndex::openIndex(const std::string& path) {
    const Parts parts = split(path, readFile(path));
    const Document doc(path, parts.index, 1);
    FamiliesIndex ix;
    for (const auto& n : doc.part("index", true)) {
        std::string name = doc.text(n, "a layout name");
        if (name.empty()) doc.fail(n, "an empty layout name");
        // Names are compared in lower case, so Dw_A and dw_a count as the same. The stored value
        // is the place the name is about to take in names_, so this must come before the
        // push_back.
        if (!ix.lower_.emplace(text::lower(name), ix.names_.size()).second) doc.fail(n, name + " is named twice");
        ix.names_.push_back(std::move(name));
    }
    return ix;
}

LayoutFamilies LayoutFamilies::load(const std::string& path) {
    return guarded(path, 1, [&] { return loadTable(path); });
}

// Refuses a table that does not hold together: a member needs a known text and value set and a
// name in the index, a name may not come twice, and a name in the index needs a family. build
// relies on these checks.
LayoutFamilies LayoutFamilies::loadTable(const std::string& path) {
    const std::string text = readFile(path);
    const Parts parts = split(path, text);
    const FamiliesIndex index = FamiliesIndex::open(path);
    const Document doc(path, parts.body, parts.bodyLine);
    LayoutFamilies f;
    f.path_ = path;
    for (const auto& t : doc.part("texts", false)) f.texts_[doc.text(t.first, "a text's key")] = doc.text(t.second, "a text");
    for (const auto& a : doc.part("argsets", false)) {
        Values v;
        for (const auto& kv : doc.map(a.second, "a value set")) v[doc.text(kv.first, "a key")] = doc.text(kv.second, "a value");
        f.argsets_[doc.text(a.first, "a value set's key")] = std::move(v);
    }
    for (const auto& fam : doc.part("families", true)) {
        if (!fam.IsMap()) doc.fail(fam, "a family is expected");
        Family family;
        family.stem = doc.text(fam["stem"], "stem");
        for (const auto& kv : doc.map(fam["values"], "values")) family.values[doc.text(kv.first, "a key")] = doc.text(kv.second, "a value");
        // The position this family will have once it is added below. byName_ keeps the number
        // because it stays right while families_ grows, where a pointer could go stale.
        const std::size_t at = f.families_.size();
        for (const auto& m : doc.map(fam["members"], "members")) {
            if (!m.second.IsSequence() || m.second.size() != 2) doc.fail(m.second, "a member is [text, value set]");
            Member member{doc.text(m.first, "a suffix"), doc.text(m.second[0], "a text's key"),
                          doc.text(m.second[1], "a value set's key"), doc.line(m.first)};
            // Joined before member is moved into byName_: stem dw_x and suffix _1 give dw_x_1.
            const std::string name = family.stem + member.suffix;
            if (!f.texts_.count(member.text) || !f.argsets_.count(member.args))
                doc.fail(m.first, name + " takes an unknown text or value set");
            if (!index.holds(name)) doc.fail(m.first, name + " is not in the index");
            if (!f.byName_.emplace(text::lower(name), std::make_pair(at, std::move(member))).second)
                doc.fail(m.first, name + " is named twice");
        }
        f.families_.push_back(std::move(family));
    }
    // The check in the other direction. With both, a name held by the index is one that build can
    // find.
    for (const auto& name : index.names())
        if (!f.byName_.count(text::lower(name)))
            throw LayoutError(path, 1, 1, name + " is in the index but in no family");
    return f;
}

std::vector<std::string> LayoutFamilies::names() const {
    std::vector<std::string> out;
    out.reserve(byName_.size());
    // The key is in lower case, so the name is joined again from its parts to keep the table's
    // spelling.
    for (const auto& [key, entry] : byName_) out.push_back(families_[entry.first].stem + entry.second.suffix);
    return out;
}

std::optional<std::pair<std::string, std::string>> LayoutFamilies::memberOf(const std::string& name) const {
    const auto it = byName_.find(text::lower(name));
    if (it == byName_.end()) return std::nullopt;
    // The second string joins the two keys with a space: text t1 and value set a3 give "t1 a3".
    return std::make_pair(families_[it->second.first].stem, it->second.second.text + " " + it->second.second.args);
}

// An unknown name gives nullopt, while a known one with a place that has no value throws. The
// lookup ignores case, but @NAME@ is filled with the table's spelling.
std::optional<std::string> LayoutFamilies::build(const std::string& name) const {
    const auto it = byName_.find(text::lower(name));
    if (it == byName_.end()) return std::nullopt;
    const Family& family = families_[it->second.first];
    const Member& member = it->second.second;
    const Values& args = argsets_.at(member.args);
    const std::string layoutName = family.stem + member.suffix;
    auto value = [&](const std::string& key) -> const std::string& {
        if (key == "NAME") return layoutName;
        // The family's value wins over the value set's when both have the key.
        if (auto v = family.values.find(key); v != family.values.end()) return v->second;
        if (auto v = args.find(key); v != args.end()) return v->second;
        throw LayoutError(path_, member.line, 1, "layout " + layoutName + ": no value for @" + key + "@");
    };
    // Fill the places; a value may hold places of its own (the argument set's conditions name the
    // family's), filled in turn, to a small depth.
    std::string text = texts_.at(member.text);
    // A pass fills the places in the text as it stood; places brought in by a value wait for the
    // next pass. The limit of four keeps a value that names itself from looping forever, and
    // places still left then stay as they are.
    for (int depth = 0; depth < 4 && text.find('@') != std::string::npos; ++depth) {
        std::string out;
        out.reserve(text.size() * 2);
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::size_t at = text.find('@', pos);
            if (at == std::string::npos) break;
            std::size_t end = at + 1;
            // The casts are needed because isupper and isdigit are undefined for negative char
            // values.
            while (end < text.size() && (std::isupper(static_cast<unsigned char>(text[end])) ||
                                         std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                ++end;
            // A place is one or more capitals, digits or underscores between two @. In "a@X@b" at
            // is 1 and end is 3, so the key is X and the scan goes on at 4.
            if (end < text.size() && text[end] == '@' && end > at + 1) {
                out.append(text, pos, at - pos);
                out += value(text.substr(at + 1, end - at - 1));
                pos = end + 1;
            } else {
                // An @ that begins no place is copied, and the scan resumes right after it so that
                // the next @ can still begin one: "@x@KEY@" keeps "@x" and fills KEY.
                out.append(text, pos, at + 1 - pos);
                pos = at + 1;
            }
        }
        out.append(text, pos, std::string::npos);
        text = std::move(out);
    }
    return text;
}

void addLayoutFamilies(rt::Registry& reg, const std::string& path, const std::string& library) {
    std::error_code ec;
    // Without the file nothing is registered; ec keeps the test itself from throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return;
    // Read at the first lookup: start-up reads no table, and a lookup of another table's name
    // reads only this one's index. A damaged part is kept as its error: the index's leaves the
    // table's names out, the table's refuses each of its names.
    struct Lazy {
        std::string path;
        std::once_flag indexed, parsed;
        FamiliesIndex index;
        std::string indexProblem;
        std::unique_ptr<LayoutFamilies> families;
        std::unique_ptr<LayoutError> tableProblem;
        const FamiliesIndex& names() {
            // The error is caught inside call_once, because an exception leaving it would not
            // count as done and the next lookup would read again. After a failure index stays
            // empty.
            std::call_once(indexed, [&] {
                try {
                    index = FamiliesIndex::open(path);
                } catch (const LayoutError& e) {
                    indexProblem = e.what();
                }
            });
            return index;
        }
        std::optional<std::string> build(const std::string& name) {
            if (!names().holds(name)) return std::nullopt;
            std::call_once(parsed, [&] {
                try {
                    families = std::make_unique<LayoutFamilies>(LayoutFamilies::load(path));
                } catch (const LayoutError& e) {
                    tableProblem = std::make_unique<LayoutError>(e);
                }
            });
            // Must come before families is used, which is still null when the load failed.
            if (tableProblem) throw *tableProblem;
            return families->build(name);
        }
    };
    // Shared by the callbacks below, so the state lives as long as they do and the two flags serve
    // them all.
    auto lazy = std::make_shared<Lazy>();
    lazy->path = path;
    // The callback for the problem calls names() first, so the index has been read before
    // indexProblem, empty when all went well, is returned.
    reg.addLayoutGenerator({[lazy] { return lazy->names().names(); },
                            [lazy](const std::string& name) { return lazy->build(name); }, library,
                            [lazy] { return (lazy->names(), lazy->indexProblem); }, {}});
}

}  // namespace tavo::host
