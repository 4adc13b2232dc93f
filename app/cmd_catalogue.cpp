// tavo catalogue [PATTERN] [--cat N]: the reports of the catalogue the report options offer, by
// category: each code with its title and the layouts the code can reach through its dispatcher.
#include <iostream>
#include <memory>

#include <QString>

#include "app/commands.h"
#include "tools/leaves/leaf_tables.h"

namespace tavo::app {

namespace {

struct CatalogueOptions {
    std::string pattern;
    int category = -1;
};

bool holds(const std::string& text, const std::string& part) {
    return QString::fromStdString(text).contains(QString::fromStdString(part), Qt::CaseInsensitive);
}

}  // namespace

Run defineCatalogue(CLI::App& cmd) {
    auto o = std::make_shared<CatalogueOptions>();
    cmd.add_option("PATTERN", o->pattern, "Only the reports whose title or a layout's name holds this text");
    cmd.add_option("--cat", o->category, "Only this category (REP_CAT)")->check(wholeNumber(0, 99))->type_name("N");
    return [o] {
        int shown = 0, lastCategory = -1;
        for (const leaves::Reach& r : leaves::catalogueReach()) {
            if (o->category >= 0 && r.category != o->category) continue;
            bool match = o->pattern.empty() || holds(r.title, o->pattern);
            for (const auto& l : r.layouts) match = match || holds(l, o->pattern);
            if (!match) continue;
            if (r.category != lastCategory)
                std::cout << (shown ? "\n" : "") << "Category " << r.category << "  " << r.categoryText << "\n";
            lastCategory = r.category;
            // One layout a line, under its code: readable in a terminal, and one grep finds it.
            std::cout << "  " << r.code << "  " << r.title << "\n";
            if (r.layouts.empty()) std::cout << "      (no layout)\n";
            for (const auto& l : r.layouts) std::cout << "      " << l << "\n";
            ++shown;
        }
        if (shown == 0) {
            std::cerr << "tavo catalogue: no report "
                      << (o->pattern.empty() ? "" : "whose title or layout holds " + o->pattern + " ")
                      << (o->category >= 0 ? "in category " + std::to_string(o->category) : "") << "\n";
            return kExitFailure;
        }
        return 0;
    };
}

}  // namespace tavo::app
