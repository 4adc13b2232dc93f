// tavo report LAYOUT --db CONN [--arg VALUE]... --save FILE [--format NAME] [--zoom N]: retrieves
// a report layout with its arguments and saves the rows in one of the save-as formats, or renders
// its pages to a PDF file when FILE ends in .pdf.
#include <iostream>
#include <memory>

#include "app/cli_session.h"
#include "app/commands.h"
#include "analytical/enr_dispatch.h"
#include "app/save_store.h"
#include "catalogue/compiled_marks.h"
#include "platform/db/schema.h"
#include "platform/db/text.h"
#include "platform/layout/store.h"

namespace tavo::app {

namespace {

// Reads one --arg value for an argument of the given type; false with a message when it does
// not fit. "null" is a null value; a number list is written 1,2,3.
bool readArg(const layout::Argument& a, const std::string& text, layout::ArgValue& out, std::string& err) {
    if (text == "null") {
        out = layout::ArgValue(db::Value());
        return true;
    }
    auto number = [&](const std::string& s, db::Value& v) {
        const auto n = layout::parseNumberArgument(s);
        if (n) v = *n;
        return n.has_value();
    };
    switch (a.type) {
        case layout::ArgType::String:
            out = layout::ArgValue(text);
            return true;
        case layout::ArgType::Number: {
            db::Value v;
            if (!number(text, v)) {
                err = "argument " + a.name + " takes a number, not \"" + text + "\"";
                return false;
            }
            out = layout::ArgValue(v);
            return true;
        }
        case layout::ArgType::NumberList: {
            std::vector<db::Value> list;
            size_t start = 0;
            while (start <= text.size()) {
                size_t comma = text.find(',', start);
                if (comma == std::string::npos) comma = text.size();
                db::Value v;
                if (!number(text.substr(start, comma - start), v)) {
                    err = "argument " + a.name + " takes numbers separated by commas, not \"" + text + "\"";
                    return false;
                }
                list.push_back(v);
                start = comma + 1;
            }
            out = layout::ArgValue(std::move(list));
            return true;
        }
    }
    return false;
}

// A management or category argument must name a code of its code table (when the database has
// the table); a code that is not there would give an empty or all-zero report.
bool knownCodes(db::Transaction& tran, const layout::Argument& a, const layout::ArgValue& v) {
    const std::string n = text::lower(a.name);
    const char* table = n == "tmgt" ? "KARVO_SchMgt" : n == "tcat" ? "KARVO_SchCat" : nullptr;
    const char* column = n == "tmgt" ? "SchMgt_Id" : "SchCat_Id";
    const char* what = n == "tmgt" ? "management" : "category";
    if (!table || !db::tableExists(tran, table)) return true;
    std::vector<db::Value> given = v.list ? *v.list : std::vector<db::Value>{v.value};
    for (const db::Value& code : given) {
        if (code.isNull()) continue;
        std::optional<std::int64_t> found;
        if (tran.selectInto(std::string("SELECT COUNT(*) FROM ") + table + " WHERE " + column + " = ?", {code},
                            {&found}) != 0) {
            std::cerr << "tavo: the " << what << " codes cannot be read: " << tran.SQLErrText << "\n";
            return false;
        }
        if (found.value_or(0) > 0) continue;
        db::ResultSet rs;
        std::string codes;
        if (tran.query(std::string("SELECT ") + column + " FROM " + table + " ORDER BY 1", {}, rs) == 0)
            for (const auto& r : rs.rows) codes += (codes.empty() ? "" : ", ") + r[0].toString();
        std::cerr << "tavo: the " << what << " code " << code.toString() << " of " << a.name << " is not in " << table
                  << " (its codes: " << (codes.empty() ? "none" : codes) << ")\n";
        return false;
    }
    tran.commitOrRollback();  // ends the read
    return true;
}

struct ReportOptions {
    std::string layout, conn, file, format, zoom = "100";
    std::vector<std::string> values;
};

int reportRun(const ReportOptions& o);

}  // namespace

Run defineReport(CLI::App& cmd) {
    auto o = std::make_shared<ReportOptions>();
    cmd.add_option("LAYOUT", o->layout, "The layout's name (tavo layouts lists them)")->required();
    cmd.add_option("--db", o->conn, "The database")->required()->type_name("CONN");
    cmd.add_option("--arg", o->values, "The layout's arguments in order, one --arg each (null for all)")
        ->type_name("VALUE")
        ->take_all()
        ->expected(1);
    addSaveOptions(cmd, o->file, o->format, o->zoom);
    return [o] { return reportRun(*o); };
}

namespace {

int reportRun(const ReportOptions& o) {
    const std::string& conn = o.conn;
    const std::vector<std::string>& values = o.values;
    const std::string& file = o.file;
    const std::string& format = o.format;
    long long zoom = 100;
    parseWhole(o.zoom, 1, 1000, zoom);
    const std::vector<std::string> args{o.layout};
    const auto target = saveTarget("report", file, format);
    if (!target) return kExitUsage;
    CliSession s(false);
    // A report only reads: the database is opened for reading only, unless it was never prepared.
    if (!s.open(conn, true) || !s.prepareIfNew()) return kExitFailure;
    layout::DataStore store(&s.registry);
    // A name the program does not hold is a usage error, with the nearest names.
    if (!s.registry.findLayout(o.layout) && !s.registry.generatedLayout(o.layout))
        return usageError("report", "no report layout named " + o.layout +
                                        didYouMean(o.layout, s.registry.layoutNames()) + " (tavo layouts lists them)");
    if (!store.setDataObject(args.front())) {
        std::cerr << "tavo: " << store.lastError() << "\n";
        return 1;
    }
    const auto& declared = store.layout()->arguments;
    if (values.size() != declared.size()) {
        std::string missing;
        for (size_t i = values.size(); i < declared.size(); ++i)
            missing += (missing.empty() ? "" : ", ") + declared[i].name;
        return usageError("report", store.layout()->name + " takes " + std::to_string(declared.size()) +
                                        " argument(s), " + std::to_string(values.size()) + " given" +
                                        (missing.empty() ? "" : ": give --arg for " + missing + " (null for all)"));
    }
    // A year or district argument must name one the database holds.
    std::string year, district;
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string n = text::lower(declared[i].name);
        if (declared[i].type != layout::ArgType::String || values[i] == "null") continue;
        std::string v = values[i];
        if (n.find("year") != std::string::npos) {
            if (const std::string err = yearForm()(v); !err.empty())
                return usageError("report", declared[i].name + ": " + err);
            if (!s.knownYear(v)) return kExitFailure;
            if (year.empty()) year = v;
        } else if (n == "tdistcd" || n == "distcd") {
            if (const std::string err = districtForm()(v); !err.empty())
                return usageError("report", declared[i].name + ": " + err);
            if (!s.knownDistrict(v)) return kExitFailure;
            district = v;
        }
    }
    layout::ArgValues argv;
    for (size_t i = 0; i < values.size(); ++i) {
        layout::ArgValue v;
        std::string err;
        if (!readArg(declared[i], values[i], v, err)) return usageError("report", err);
        if (!knownCodes(s.tran, declared[i], v)) return kExitFailure;
        argv.push_back(std::move(v));
    }
    store.setTransObject(&s.tran);
    // A report of the older census forms for a year their tables hold no rows of shows nothing.
    for (size_t i = 0; i < declared.size() && i < values.size(); ++i)
        if (text::lower(declared[i].name) == "tyear" && values[i] != "null")
            if (const std::string why =
                    analytical::enr::yearNotHeld(s.tran, store.layout()->sql, values[i], std::nullopt);
                !why.empty()) {
                std::cerr << "tavo report: No Rows Retrieved: " << why << " Nothing was saved\n";
                return 1;
            }
    SaveAsRead save(store, *target);  // the rows go to the file as they are read, where they can
    const long long rows = store.retrieve(argv);
    if (rows < 0) {
        std::cerr << "tavo: the retrieval of " << store.layout()->name << " failed: " << store.lastError() << "\n";
        return 1;
    }
    // Districts of the report's year that are being compiled, or stayed to compile, are named,
    // rows or none: during a first compilation they are why there are none.
    if (!year.empty())
        if (const std::string n = catalogue::uncompiledNotice(s.tran, year, district); !n.empty())
            std::cerr << "tavo report: " << n << "\n";
    if (rows == 0) {
        std::cerr << "tavo report: No Rows Retrieved: " << store.layout()->name
                  << " found nothing for these arguments; nothing was saved\n";
        return 1;
    }
    return save.save(static_cast<int>(zoom));
}

}  // namespace

}  // namespace tavo::app
