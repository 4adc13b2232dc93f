// tavo layouts [PATTERN]: the report layouts the program holds, each with its style and its
// arguments (what tavo report --arg gives them, in order).
#include <QRegularExpression>
#include <iostream>
#include <memory>

#include "app/commands.h"
#include "host/libraries.h"
#include "platform/layout/layout.h"
#include "platform/runtime/registry.h"

namespace tavo::app {

namespace {

std::string typeName(layout::ArgType t) {
    switch (t) {
        case layout::ArgType::String: return "text";
        case layout::ArgType::Number: return "number";
        case layout::ArgType::NumberList: return "numbers 1,2,3";
    }
    return "?";
}

// A pattern with * or ? is a wildcard over the whole name; other text is looked for anywhere in
// it. Both without regard to case.
bool matches(const std::string& pattern, const std::string& name) {
    if (pattern.empty()) return true;
    const QString p = QString::fromStdString(pattern), n = QString::fromStdString(name);
    if (p.contains(u'*') || p.contains(u'?'))
        return QRegularExpression(QRegularExpression::wildcardToRegularExpression(p),
                                  QRegularExpression::CaseInsensitiveOption)
            .match(n)
            .hasMatch();
    return n.contains(p, Qt::CaseInsensitive);
}

}  // namespace

Run defineLayouts(CLI::App& cmd) {
    auto pattern = std::make_shared<std::string>();
    cmd.add_option("PATTERN", *pattern, "Only the names that hold this text, or match it when it has * or ?");
    return [pattern] {
        rt::Registry reg;
        host::loadLibraries(reg, host::defaultLayoutRoot());
        int shown = 0, broken = 0;
        for (const auto& name : reg.layoutNames()) {
            if (!matches(*pattern, name)) continue;
            try {
                const layout::Layout l = layout::loadLayoutByName(reg, name);
                std::string line = name + "  (" + layout::styleName(l.style) + ")";
                for (size_t k = 0; k < l.arguments.size(); ++k)
                    line += (k ? ", " : "  ") + l.arguments[k].name + " " + typeName(l.arguments[k].type);
                std::cout << line << "\n";
            } catch (const std::exception& e) {
                std::cout << name << "  cannot be loaded: " << e.what() << "\n";
                ++broken;
            }
            ++shown;
        }
        if (shown == 0) {
            std::cerr << "tavo layouts: no layout name " << (pattern->empty() ? "" : "matches " + *pattern) << "\n";
            return kExitFailure;
        }
        return broken > 0 ? kExitFailure : 0;
    };
}

}  // namespace tavo::app
