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
    // Each placeholder is first marked by its number, then replaced by the parameters it binds.
    const db::ParsedSql parsed =
        db::rewritePlaceholders(l.sql, [](int n) { return "\x01" + std::to_string(n) + "\x01"; });
    std::string& sql = out.sql;
    db::Values& binds = out.binds;
    sql.clear();
    binds.clear();
    for (size_t i = 0; i < parsed.text.size(); ++i) {
        if (parsed.text[i] != '\x01') {
            sql += parsed.text[i];
            continue;
        }
        const size_t end = parsed.text.find('\x01', i + 1);
        const int n = std::stoi(parsed.text.substr(i + 1, end - i - 1));
        i = end;
        const std::string& name = parsed.names[n - 1];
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
            if (sql.find(p + "x") == std::string::npos) binds.push_back(a.value);
            sql += p + "x";
        }
    }
    return true;
}

}  // namespace tavo::layout
