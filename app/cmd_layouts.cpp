// tavo layouts [PATTERN]: the report layouts the program holds, each with its style, its
// arguments (what tavo report --arg gives them, in order) and, on the line below, its title: the
// catalogue's titles of the codes that reach it, else the title its page header prints.
//
// The answer comes from the index the build writes beside the generated layouts
// (build/layouts.index, `tavo layouts --write-index FILE`): each layout's lines and the title its
// pattern is matched against, under a fingerprint of every layout source and of the program. When
// the index is missing or does not fit what the program would read now, the layouts are read:
// only those that are printed, since a layout whose name or catalogue title decides the pattern is
// not parsed, and the title of a layout the catalogue does not name is read from its text.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

#include "app/commands.h"
#include "app/wildcard.h"
#include "host/libraries.h"
#include "platform/db/text.h"
#include "platform/layout/layout.h"
#include "platform/runtime/registry.h"
#include "platform/ui/render.h"
#include "tools/leaves/leaf_tables.h"

namespace tavo::app {

namespace {

namespace fs = std::filesystem;

constexpr const char* kIndexHead = "tavo layouts index 1 ";

std::string typeName(layout::ArgType t) {
    switch (t) {
        case layout::ArgType::String:
            return "text";
        case layout::ArgType::Number:
            return "number";
        case layout::ArgType::NumberList:
            return "numbers 1,2,3";
    }
    return "?";
}

// A pattern with * or ? is a wildcard over the whole name; other text is looked for anywhere in
// it. Both without regard to case.
bool matches(const std::string& pattern, const std::string& name) {
    if (pattern.empty()) return true;
    if (pattern.find_first_of("*?") != std::string::npos) return wildcardMatch(pattern, name);
    return QString::fromStdString(name).contains(QString::fromStdString(pattern), Qt::CaseInsensitive);
}

// What the command prints of one layout, and the title a pattern is looked for in.
struct Listed {
    std::string name, title, text;
    bool broken = false;
};

bool shown(const std::string& pattern, const Listed& l) {
    return matches(pattern, l.name) || (!pattern.empty() && matches(pattern, l.title));
}

// The text of a layout: its file's, or its generator's.
std::optional<std::string> layoutText(const rt::Registry& reg, const std::string& name) {
    if (const auto path = reg.findLayout(name)) {
        std::ifstream in(*path, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    return reg.generatedLayout(name);
}

// The page header's title as the layout's text writes it, one object a line:
// `- {text: "T i t l e", name: "title_t", ...}`; nullopt when the text does not read so (the
// layout is then loaded to find it).
std::optional<std::string> titleInText(const std::string& text) {
    const size_t at = text.find("name: \"title_t\"");
    if (at == std::string::npos)
        return text.find("title_t") == std::string::npos ? std::optional<std::string>("") : std::nullopt;
    const size_t line = text.rfind('\n', at) + 1;
    const std::string open = "- {text: \"";
    if (text.compare(text.find_first_not_of(' ', line), open.size(), open) != 0) return std::nullopt;
    const size_t from = text.find(open, line) + open.size();
    const size_t to = text.find('"', from);
    if (to == std::string::npos || to > at || text.find('\\', from) < to) return std::nullopt;
    return ui::withoutLetterSpacing(QString::fromStdString(text.substr(from, to - from))).toStdString();
}

// The catalogue's titles of the codes whose dispatchers reach each layout (by its name in lower
// case), each title once.
std::map<std::string, std::vector<std::string>> catalogueTitles() {
    std::map<std::string, std::vector<std::string>> out;
    for (const leaves::Reach& r : leaves::catalogueReach())
        for (const auto& l : r.layouts) {
            auto& titles = out[text::lower(l)];
            if (std::find(titles.begin(), titles.end(), r.title) == titles.end()) titles.push_back(r.title);
        }
    return out;
}

// The title text of the layout's page header, as it reads without its letter-spacing.
std::string headerTitle(const layout::Layout& l) {
    if (const layout::Band* b = l.band(layout::BandKind::Header))
        for (const auto& o : b->objects)
            if (o.kind == layout::ObjectKind::Text && o.name == "title_t")
                return ui::withoutLetterSpacing(QString::fromStdString(o.text)).toStdString();
    return {};
}

// The layout as the command prints it, read from its source; nullopt when the pattern is
// decided against it without loading it (its name and a known title do not match).
std::optional<Listed> describe(const rt::Registry& reg, const std::string& name,
                               const std::map<std::string, std::vector<std::string>>& titles,
                               const std::string& pattern) {
    Listed out{name, {}, {}, false};
    if (const auto t = titles.find(text::lower(name)); t != titles.end())
        for (const auto& one : t->second) out.title += (out.title.empty() ? "" : " / ") + one;
    if (!matches(pattern, name)) {
        if (out.title.empty())
            if (const auto text = layoutText(reg, name))
                if (const auto inText = titleInText(*text)) {
                    if (!matches(pattern, *inText)) return std::nullopt;
                    out.title = *inText;
                }
        if (!out.title.empty() && !matches(pattern, out.title)) return std::nullopt;
    }
    try {
        const layout::Layout l = layout::loadLayoutByName(reg, name);
        if (out.title.empty()) out.title = headerTitle(l);
        std::string line = name + "  (" + layout::styleName(l.style) + ")";
        for (size_t k = 0; k < l.arguments.size(); ++k)
            line += (k ? ", " : "  ") + l.arguments[k].name + " " + typeName(l.arguments[k].type);
        out.text = line + "\n";
        if (!out.title.empty()) out.text += "    " + out.title + "\n";
    } catch (const std::exception& e) {
        out.text = name + "  cannot be loaded: " + e.what() + "\n";
        out.broken = true;
    }
    return out;
}

// ---- the index ----

std::string escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

std::string unescaped(const std::string& s) {
    std::string out;
    for (size_t k = 0; k < s.size(); ++k) {
        if (s[k] != '\\' || k + 1 == s.size()) {
            out += s[k];
            continue;
        }
        const char c = s[++k];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    return out;
}

void addStamp(std::string& to, const std::string& path) {
    struct stat st {};
    to += path;
    if (::stat(path.c_str(), &st) == 0)
        to += "\t" + std::to_string(st.st_size) + "\t" + std::to_string(st.st_mtim.tv_sec) + "." +
              std::to_string(st.st_mtim.tv_nsec);
    to += "\n";
}

// What the listing is made from, as one number: the titles the program's catalogue gives the
// layouts, the names of the layouts and the path, size and time of each layout's file, the
// generated tables of layouts, and the sources that could not be read. The program file itself is
// left out, so that a program relinked with its layouts and catalogue as they were keeps the
// index (the build writes it again when the loader or this listing changes: app/CMakeLists.txt).
std::string fingerprint(const rt::Registry& reg, const std::string& generatedRoot) {
    std::string all;
    std::error_code ec;
    for (const auto& [layout, titles] : catalogueTitles()) {
        all += layout;
        for (const auto& t : titles) all += "\t" + t;
        all += "\n";
    }
    for (const auto& name : reg.layoutNames()) {
        all += name + "\t";
        if (const auto path = reg.findLayout(name))
            addStamp(all, *path);
        else
            all += "\n";
    }
    std::vector<std::string> tables;
    for (auto it = fs::recursive_directory_iterator(generatedRoot, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->path().extension() == ".families") tables.push_back(it->path().string());
    std::sort(tables.begin(), tables.end());
    for (const auto& t : tables) addStamp(all, t);
    for (const auto& p : reg.layoutProblems()) all += p + "\n";
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : all) h = (h ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

std::string indexPath(std::string generatedRoot) {
    while (generatedRoot.size() > 1 && generatedRoot.back() == '/') generatedRoot.pop_back();
    return generatedRoot + ".index";
}

// The index's layouts, when it was written for the sources as they stand.
std::optional<std::vector<Listed>> readIndex(const std::string& path, const std::string& print) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line) || line != kIndexHead + print) return std::nullopt;
    std::vector<Listed> out;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        size_t from = 0;
        for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
            f.push_back(line.substr(from, tab - from));
        f.push_back(line.substr(from));
        if (f.size() != 4 || (f[2] != "0" && f[2] != "1")) return std::nullopt;
        out.push_back({unescaped(f[0]), unescaped(f[1]), unescaped(f[3]), f[2] == "1"});
    }
    if (!in.eof()) return std::nullopt;
    return out;
}

int writeIndex(const rt::Registry& reg, const std::string& print, const std::string& path) {
    const auto titles = catalogueTitles();
    std::string text = kIndexHead + print + "\n";
    for (const auto& name : reg.layoutNames()) {
        Listed l = *describe(reg, name, titles, "");
        // A pattern that misses the name of a layout that cannot be loaded is looked for in the
        // title its text writes, as the reading above does.
        if (l.broken && l.title.empty())
            if (const auto text = layoutText(reg, name))
                if (const auto inText = titleInText(*text)) l.title = *inText;
        text +=
            escaped(l.name) + "\t" + escaped(l.title) + "\t" + (l.broken ? "1" : "0") + "\t" + escaped(l.text) + "\n";
    }
    // Written aside and put in place, so that a reader never finds half an index.
    const std::string aside = path + ".part";
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::cerr << "tavo layouts: cannot write " << aside << "\n";
            return kExitFailure;
        }
    }
    std::error_code ec;
    fs::rename(aside, path, ec);
    if (ec) {
        std::cerr << "tavo layouts: cannot write " << path << ": " << ec.message() << "\n";
        return kExitFailure;
    }
    return 0;
}

}  // namespace

Run defineLayouts(CLI::App& cmd) {
    auto pattern = std::make_shared<std::string>();
    auto index = std::make_shared<std::string>();
    cmd.add_option("PATTERN", *pattern,
                   "Only the layouts whose name or title holds this text, or matches it when it has * or ?");
    // The build's step that writes the index (not for users: no group, so --help leaves it out).
    cmd.add_option("--write-index", *index, "")->group("");
    return [pattern, index] {
        rt::Registry reg;
        const std::string generatedRoot = host::defaultGeneratedLayoutRoot();
        host::loadLibraries(reg, host::defaultLayoutRoot(), generatedRoot);
        const std::string print = fingerprint(reg, generatedRoot);
        if (!index->empty()) return writeIndex(reg, print, *index);

        int shownCount = 0, broken = 0;
        auto show = [&](const Listed& l) {
            std::cout << l.text;
            if (l.broken) ++broken;
            ++shownCount;
        };
        if (const auto listed = readIndex(indexPath(generatedRoot), print)) {
            for (const Listed& l : *listed)
                if (shown(*pattern, l)) show(l);
        } else {
            const auto titles = catalogueTitles();
            for (const auto& name : reg.layoutNames())
                if (const auto l = describe(reg, name, titles, *pattern); l && shown(*pattern, *l)) show(*l);
        }
        if (shownCount == 0) {
            std::cerr << "tavo layouts: no layout name "
                      << (pattern->empty() ? "" : "matches " + *pattern + ", nor any title") << "\n";
            return kExitFailure;
        }
        return broken > 0 ? kExitFailure : 0;
    };
}

}  // namespace tavo::app
