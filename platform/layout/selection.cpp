#include "platform/layout/selection.h"

#include <cmath>

#include "platform/db/sqltext.h"

namespace tavo::layout {

bool coerceArguments(const Layout& l, const ArgValues& given, ArgValues& out, std::string& problem) {
    out.assign(l.arguments.size(), ArgValue());
    for (size_t i = 0; i < l.arguments.size() && i < given.size(); ++i) out[i] = given[i];
    auto toNumber = [](Value& v) -> bool {
        if (v.isDouble()) return std::isfinite(v.toDouble());
        if (!v.isText()) return true;
        const auto n = parseNumberArgument(v.toString());
        if (n) v = *n;
        return n.has_value();
    };
    for (size_t i = 0; i < out.size(); ++i) {
        ArgValue& a = out[i];
        const ArgType t = l.arguments[i].type;
        if (t == ArgType::NumberList && !a.isList() && !a.value.isNull()) a = ArgValue(std::vector<Value>{a.value});
        if (t != ArgType::NumberList && a.isList()) {
            problem = "argument " + l.arguments[i].name + " takes one value, not a list";
            return false;
        }
        bool ok = true;
        if (t == ArgType::Number) ok = toNumber(a.value);
        if (t == ArgType::NumberList && a.isList())
            for (auto& v : *a.list) ok = ok && toNumber(v);
        if (!ok) {
            problem = "argument " + l.arguments[i].name + " is not a number: " + a.toString();
            return false;
        }
    }
    return true;
}

bool bindSelection(const Layout& l, const ArgValues& args, BoundSelection& out, std::string& problem) {
    // The placeholders are taken out of the text, and where each stood is kept beside it: the
    // selection's own characters, whatever they are, are never read as a placeholder.
    const db::ParsedSql parsed = db::rewritePlaceholders(l.sql, [](int) { return std::string(); });
    std::string& sql = out.sql;
    db::Values& binds = out.binds;
    sql.clear();
    binds.clear();
    size_t copied = 0;
    std::vector<char> bound(parsed.names.size(), 0);  // a parameter's value is among the binds
    for (const auto& [at, n] : parsed.marks) {
        if (at < copied || at > parsed.text.size() || n < 1 || static_cast<size_t>(n) > parsed.names.size()) {
            problem = "the selection of " + l.name + " cannot be read";
            return false;
        }
        sql.append(parsed.text, copied, at - copied);
        copied = at;
        const std::string& name = parsed.names[static_cast<size_t>(n - 1)];
        const int ai = name.empty() ? -1 : l.argumentIndex(name);
        if (ai < 0 || static_cast<size_t>(ai) >= args.size()) {
            problem = "the selection uses " + (name.empty() ? std::string("?") : ":" + name) +
                      ", which is not an argument of " + l.name;
            return false;
        }
        const ArgValue& a = args[ai];
        if (l.arguments[ai].type == ArgType::NumberList) {
            if (!a.isList() || a.list->empty()) {
                sql += "NULL";  // IN (NULL) selects nothing
                continue;
            }
            for (size_t k = 0; k < a.list->size(); ++k) {
                sql += (k ? ", :a" : ":a") + std::to_string(n) + "_" + std::to_string(k);
                binds.push_back((*a.list)[k]);
            }
        } else {
            const std::string p = ":a" + std::to_string(n);
            // A name used again binds the same parameter: the transaction numbers distinct names
            // in the order they first appear, which is the order of the values here.
            if (!bound[static_cast<size_t>(n - 1)]) binds.push_back(a.value);
            bound[static_cast<size_t>(n - 1)] = 1;
            sql += p + "x";
        }
    }
    sql.append(parsed.text, copied, std::string::npos);
    return true;
}

}  // namespace tavo::layout
