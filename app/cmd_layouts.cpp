// tavo layouts [PATTERN]: the report layouts the program holds, each with its style, its
// arguments (what tavo report --arg gives them, in order) and, on the line below, its title: the
// catalogue's titles of the codes that reach it, else the title its page header prints.
//
// Only what is printed is loaded: a layout whose name or catalogue title decides the pattern is
// not parsed, and the title of a layout the catalogue does not name is read from its text.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

#include "app/commands.h"
#include "app/wildcard.h"
#include "host/libraries.h"
#include "platform/layout/layout.h"
#include "platform/runtime/registry.h"
#include "platform/ui/render.h"
#include "tools/leaves/leaf_tables.h"

namespace tavo::app {

namespace {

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
            auto& titles = out[rt::lowerName(l)];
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

}  // namespace

Run defineLayouts(CLI::App& cmd) {
    auto pattern = std::make_shared<std::string>();
    cmd.add_option("PATTERN", *pattern,
                   "Only the layouts whose name or title holds this text, or matches it when it has * or ?");
    return [pattern] {
        rt::Registry reg;
        host::loadLibraries(reg, host::defaultLayoutRoot());
        const auto titles = catalogueTitles();
        int shown = 0, broken = 0;
        for (const auto& name : reg.layoutNames()) {
            const auto t = titles.find(rt::lowerName(name));
            std::string title;
            if (t != titles.end())
                for (const auto& one : t->second) title += (title.empty() ? "" : " / ") + one;
            // The pattern decided without loading the layout where its name and title are known.
            if (!matches(*pattern, name)) {
                if (title.empty())
                    if (const auto text = layoutText(reg, name))
                        if (const auto inText = titleInText(*text)) {
                            if (!matches(*pattern, *inText)) continue;
                            title = *inText;
                        }
                if (!title.empty() && !matches(*pattern, title)) continue;
            }
            try {
                const layout::Layout l = layout::loadLayoutByName(reg, name);
                if (title.empty()) title = headerTitle(l);
                if (!matches(*pattern, name) && (pattern->empty() || !matches(*pattern, title))) continue;
                std::string line = name + "  (" + layout::styleName(l.style) + ")";
                for (size_t k = 0; k < l.arguments.size(); ++k)
                    line += (k ? ", " : "  ") + l.arguments[k].name + " " + typeName(l.arguments[k].type);
                std::cout << line << "\n";
                if (!title.empty()) std::cout << "    " << title << "\n";
            } catch (const std::exception& e) {
                if (!matches(*pattern, name) && !matches(*pattern, title)) continue;
                std::cout << name << "  cannot be loaded: " << e.what() << "\n";
                ++broken;
            }
            ++shown;
        }
        if (shown == 0) {
            std::cerr << "tavo layouts: no layout name "
                      << (pattern->empty() ? "" : "matches " + *pattern + ", nor any title") << "\n";
            return kExitFailure;
        }
        return broken > 0 ? kExitFailure : 0;
    };
}

}  // namespace tavo::app
