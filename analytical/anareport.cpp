#include "analytical/anareport.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "catalogue/compiled_marks.h"
#include "platform/db/text.h"
#include "platform/layout/saveas.h"
#include "platform/runtime/posted.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#else
#include <fstream>
#endif

namespace tavo::analytical {

const char* const kNoRowsTitle = "A n a l y t i c a l - R e p o r t s";
const char* const kAllDistricts = "A l l   D i s t r i c t s";
const char* const kNoRowsText =
    "No Rows Retrieved. Possible reasons are :\r\r1. Invalid Arguments [Year/Category/Management].\r\r"
    "2. Data not compiled for selected year.\r\r3. This report is not available for \"All\" options.";

AnaReport::AnaReport(rt::Context& ctx, ReportSurface& dw, AnaWindowHost& host) : ctx_(ctx), dw_(dw), host_(host) {
    addEvent("ue_postopen", [](AnaReport& w) { w.ue_postopen(); });
    // The output commands of the result menu.
    addEvent("ue_sort", [](AnaReport& w) { (void)w.host_.sortDialog(); });      // the engine's own dialog
    addEvent("ue_filter", [](AnaReport& w) { (void)w.host_.filterDialog(); });  // says what went wrong
    addEvent("ue_saveas", [](AnaReport& w) { (void)w.host_.saveAsDialog(); });
    addEvent("ue_print", [](AnaReport& w) { w.ue_print(); });
    addEvent("ue_preview", [](AnaReport& w) { w.ue_preview(); });
    addEvent("ue_savereport", [](AnaReport& w) { w.ue_savereport(); });
    addEvent("ue_showsql", [](AnaReport& w) { w.ue_showsql(); });
    addEvent("ue_save2xl", [](AnaReport& w) { w.ue_save2xl(); });
    addEvent("ue_savedata", [](AnaReport& w) { w.ue_savedata(); });
    addEvent("ue_delrow", [](AnaReport& w) { w.ue_delrow(); });
    // Events the window declares without work.
    for (const char* idle : {"ue_show_report", "ue_printall", "ue_view_anareport", "ue_generate_graph"})
        addEvent(idle, [](AnaReport&) {});
    today = [] {
        const std::time_t now = std::time(nullptr);
        std::tm t{};
#ifndef _WIN32
        localtime_r(&now, &t);
#else
        localtime_s(&t, &now);
#endif
        return t;
    };
    addDispatchers(*this);
}

void AnaReport::open(std::optional<double> numberParm, const std::string& firstEvent) {
    messageNumber = numberParm;
    if (numberParm && std::isfinite(*numberParm) && std::fabs(*numberParm) < 32768)
        irepcode = static_cast<std::int32_t>(std::trunc(*numberParm));
    else
        irepcode.reset();
    post(firstEvent);
}

void AnaReport::addEvent(const std::string& name, AnaEvent ev) { events_[text::lower(name)] = std::move(ev); }

bool AnaReport::hasEvent(const std::string& name) const { return events_.count(text::lower(name)) > 0; }

int AnaReport::trigger(const std::string& name) {
    const auto it = events_.find(text::lower(name));
    if (it == events_.end()) return -1;
    const AnaEvent ev = it->second;  // the event may add events while it runs
    return rt::runEvent(ctx_, name, [&] { ev(*this); }) ? 1 : 0;
}

void AnaReport::addFunction(const std::string& name, AnaFunction fn) { functions_[text::lower(name)] = std::move(fn); }

rt::Value AnaReport::call(const std::string& name, const rt::Args& args) {
    const auto it = functions_.find(text::lower(name));
    if (it == functions_.end()) return ctx_.call(name, args);
    const AnaFunction fn = it->second;
    return fn(*this, args);
}

void AnaReport::post(const std::string& name) {
    queue_.push_back(name);
    host_.eventPosted();
}

bool AnaReport::runPosted() {
    return rt::runPostedEvents(
        ctx_, queue_, [this](const std::string& name) { return trigger(name); }, [this] { return host_.closed; },
        "w_anareport");
}

void AnaReport::noteCompiledMarks() {
    const rt::Globals& g = ctx_.g;
    const std::string year = text::trim(g.isyear.value_or(""));
    const bool oneDistrict = g.iilevel && *g.iilevel >= 1 && *g.iilevel <= 4;
    host_.compileNotice(year.empty() ? std::string()
                                     : catalogue::uncompiledNotice(
                                           ctx_.tran_orcl, year, oneDistrict ? text::trim(g.isdistcd.value_or("")) : ""));
}

void AnaReport::setMicroHelp(const std::string& text) {
    microHelp_ = text;
    host_.microHelp(text);
    ctx_.ui.setMicroHelp(text);
}

std::string AnaReport::routeFor(std::optional<std::int32_t> category, std::optional<std::int32_t> code) {
    if (!category) return {};
    switch (*category) {
        case 0:
        case 1:
        case 4:
        case 5:
            return "Ue_View_AnaRep_Sch";
        case 2:
            if (!code) return {};
            if ((*code >= 1 && *code <= 10) || *code == 16) return "Ue_View_AnaRep_Enr1To10";
            if (*code >= 11 && *code <= 20) return "Ue_View_AnaRep_Enr11To20";
            if (*code >= 21 && *code <= 30) return "Ue_View_AnaRep_Enr21To30";
            if (*code >= 31 && *code <= 40) return "Ue_View_AnaRep_Enr31To40";
            if (*code >= 41 && *code <= 50) return "Ue_View_AnaRep_Enr41To50";
            return {};
        case 3:
            return "Ue_View_AnaRep_Tch";
        case 6:
            return "Ue_View_AnaRep_RepCards";
        case 7:
            return "Ue_View_AnaRep_consistency";
        case 8:
            return "Ue_View_AnaRep_relka";
        case 9:
            return "Ue_View_AnaRep_Master";
        default:
            return {};
    }
}

// ---- post-open routine and drill-down ----

namespace {

std::string tail(const std::string& s, size_t n) { return s.size() <= n ? s : s.substr(s.size() - n); }

bool startsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

}  // namespace

std::string placeholderFor(std::optional<std::int32_t> level) {
    if (!level) return {};
    switch (*level) {
        case 0: return " Select District";
        case 1: return " Select Block";
        case 2: return " Select Cluster";
        default: return {};
    }
}

std::optional<DrillStep> drillStep(std::optional<std::int32_t> level, const std::string& itemText) {
    const std::string text = text::trim(itemText);
    if (text.empty() || startsWith(itemText, " Select")) return std::nullopt;
    if (!level) return std::nullopt;
    switch (*level) {
        case 0:
            if (text == kAllDistricts) return DrillStep{1, DrillStep::District, std::nullopt};
            return DrillStep{1, DrillStep::District, tail(text, 4)};
        case 1: return DrillStep{2, DrillStep::Block, tail(text, 6)};
        case 2: return DrillStep{3, DrillStep::Cluster, tail(text, 10)};
        default: return std::nullopt;
    }
}

// Run once after opening and again after every drill-down, Back and graph toggle: the drill
// controls, the dispatcher of the report's category and code (posted, so it runs after the
// event that triggered this one), then the drill-down list of the current level.
void AnaReport::ue_postopen() {
    host_.enableDrillDown(!ctx_.g.gtimeseries.value_or(false));
    const std::string ev = routeFor(ctx_.g.iirep_cat, irepcode);
    if (!ev.empty()) post(ev);
    const auto& level = ctx_.g.iilevel;
    if (!level) return;
    switch (*level) {
        case 0: wf_retrieve_districts(); break;
        case 1: wf_retrieve_blocks(ctx_.g.isdistcd); break;
        case 2: wf_retrieve_clusters(ctx_.g.isblk); break;
        default: break;  // the list keeps its items
    }
}

void AnaReport::listChanged() { host_.drillChanged(); }

// Fills the list with "name - code" per row, then the placeholder (selected) when a place came.
// A database error ends the loop with the places fetched so far, without a message.
void AnaReport::fillList(const std::string& sql, const db::Values& binds, const std::string& placeholder) {
    db::Cursor c = ctx_.tran_orcl.declare(sql);
    std::optional<std::string> code, name;
    std::vector<std::string> items;
    if (c.open(binds) == 0) {
        while (c.fetch({&code, &name}) == 0) items.push_back(text::trim(name.value_or("")) + " - " + code.value_or(""));
        (void)c.close();  // open, so the close cannot fail
    }
    if (!items.empty()) items.push_back(placeholder);
    std::sort(items.begin(), items.end());
    list_ = std::move(items);
    listIndex_ = -1;
    for (size_t i = 0; i < list_.size(); ++i)
        if (startsWith(list_[i], placeholder)) {
            listIndex_ = static_cast<int>(i);
            break;
        }
}

void AnaReport::wf_retrieve_districts() {
    fillList("SELECT DistCd, DistName FROM KARVO_District", {}, placeholderFor(0));
    // The state's own name (a district row of the state the program runs for, when one is set).
    std::optional<std::string> state;
    std::optional<std::string> statcd = ctx_.g.gstatcd;
    if (statcd && text::trim(*statcd).empty()) statcd.reset();
    if (ctx_.tran_orcl.selectInto(
            "SELECT MAX(UPPER(StatName)) FROM KARVO_District WHERE (:s IS NULL OR SUBSTR(DistCd, 1, 2) = :s)",
            {db::Value(statcd)}, {&state}) == 0 &&
        state && text::trim(*state) == "NORTHMERE") {
        const std::string keep = listText();
        list_.push_back(kAllDistricts);
        std::sort(list_.begin(), list_.end());
        listIndex_ = keep.empty() ? -1 : static_cast<int>(std::find(list_.begin(), list_.end(), keep) - list_.begin());
    }
    listChanged();
}

void AnaReport::wf_retrieve_blocks(const std::optional<std::string>& tdistcd) {
    // A null district lists the blocks of every district. The code is compared, not matched as a
    // pattern, so a '%' or '_' in it is only a character.
    fillList("SELECT BlkCd, BlkName FROM KARVO_Block WHERE (:d IS NULL OR SUBSTR(BlkCd, 1, 4) = :d)",
             {db::Value(tdistcd)}, placeholderFor(1));
    listChanged();
}

void AnaReport::wf_retrieve_clusters(const std::optional<std::string>& tblkcd) {
    fillList("SELECT CluCd, CluName FROM KARVO_Cluster WHERE SUBSTR(CluCd, 1, 6) = :b "
             "AND LENGTH(REPLACE(CluCd, ' ', '')) = 10",
             {db::Value(tblkcd)}, placeholderFor(2));
    listChanged();
}

void AnaReport::ddlb_list_selectionchanged(const std::string& text) {
    // The list shows what was chosen, also when it does not drill.
    if (const auto it = std::find(list_.begin(), list_.end(), text); it != list_.end())
        listIndex_ = static_cast<int>(it - list_.begin());
    if (text::trim(text).empty() || startsWith(text, " Select")) {
        ctx_.ui.messageBox("Warning...", "Please select a Level.", rt::Icon::Exclamation);
        return;
    }
    const auto step = drillStep(ctx_.g.iilevel, text);
    if (!step || !confirmLeave()) return;
    auto& g = ctx_.g;
    switch (step->field) {
        case DrillStep::District: g.isdistcd = step->code; break;
        case DrillStep::Block: g.isblk = step->code; break;
        case DrillStep::Cluster: g.iscls = step->code; break;
    }
    g.iilevel = step->level;
    (void)trigger("Ue_PostOpen");  // a failure in it has been reported
}

bool AnaReport::canGoBack() const {
    const auto& level = ctx_.g.iilevel;
    return level && *level >= 1 && *level <= 3;
}

// One level up. The code of the level left stays as the drill-down set it.
void AnaReport::cb_back_clicked() {
    auto& level = ctx_.g.iilevel;
    if (!level || *level < 1 || *level > 3 || !confirmLeave()) return;
    level = *level - 1;
    (void)trigger("Ue_PostOpen");  // a failure in it has been reported
}

// ---- graph toggle and page range ----

void AnaReport::cb_graph_clicked() {
    if (!confirmLeave()) return;
    auto& type = ctx_.g.iirep_type;
    if (type != 3) {
        graphText_ = "&Table";
        type = 3;
    } else {
        graphText_ = "&Graph";
        type = 1;
    }
    host_.graphChanged();
    (void)trigger("Ue_PostOpen");  // a failure in it has been reported
}

void AnaReport::cbx_printselected_clicked(bool ticked) {
    printSelected_ = ticked;
    host_.pageFieldsChanged();
}

namespace {
// The integer value of a field's text; an empty or non-numeric text counts as 0.
long pageValue(const std::string& text) {
    const std::string t = text::trim(text);
    if (t.empty() || !std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c); })) return 0;
    return std::strtol(t.c_str(), nullptr, 10);
}
}  // namespace

int AnaReport::dw_1_printpage(int pagenumber) {
    if (onlyPage_) return pagenumber == *onlyPage_ ? 0 : 1;
    if (!printSelected_) return 0;
    ipage2print = pageValue(page2printText);
    ipage2printupto = pageValue(page2printuptoText);
    if (ipage2print <= ipage2printupto) return (pagenumber >= ipage2print && pagenumber <= ipage2printupto) ? 0 : 1;
    return 1;
}

// ---- output commands ----

// Prints the report; the page range is checked once, before anything is printed, so a reversed
// or empty range is said once and prints nothing. A page asked for by the page-printing window
// prints that page alone.
void AnaReport::ue_print(std::optional<long> page) {
    if (page && *page > 0) {
        onlyPage_ = page;
        (void)host_.print();  // the control reports its own failures
        onlyPage_.reset();
        return;
    }
    if (printSelected_) {
        ipage2print = pageValue(page2printText);
        ipage2printupto = pageValue(page2printuptoText);
        if (ipage2print < 1 || ipage2printupto < 1 || ipage2print > ipage2printupto) {
            ctx_.ui.messageBox("Print Selected Page",
                               "The print range is invalid: give a first page and a last page, from 1 up, "
                               "the first not after the last.",
                               rt::Icon::Exclamation);
            return;
        }
    }
    (void)host_.print();  // the control reports its own failures
}

void AnaReport::ue_preview() {
    (void)dw_.modify(host_.printPreviewMark() ? "Layout.Print.Preview = Yes" : "Layout.Print.Preview = No");
}

void AnaReport::ue_savereport() { saveReportFile(ctx_, host_, dw_.store()); }

void saveReportFile(rt::Context& ctx, AnaWindowHost& host, const layout::DataStore& store) {
    std::string path = host.askSaveFile("R e p o r t s - Saving report ", "PSR", "Report (*.PSR),*.PSR");
    if (path.empty()) return;
    const auto slash = path.find_last_of("/\\");
    if (path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) path += ".PSR";
    if (const Status saved = layout::writeReportFile(store, path); !saved.ok())
        ctx.ui.messageBox("Save As", saved.error(), rt::Icon::StopSign);
}

std::string ddmmmyy(const std::tm& t) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%s%02d", t.tm_mday, months[std::clamp(t.tm_mon, 0, 11)],
                  (t.tm_year + 1900) % 100);
    return buf;
}

std::string levelText(std::optional<std::int32_t> level) {
    if (!level) return {};
    switch (*level) {
        case 0: return " State Level";
        case 1: return " District Level";
        case 2: return " Block Level";
        case 3: return " Cluster Level";
        default: return {};
    }
}

std::string sqlFileOldPath(const std::optional<std::string>& title, std::optional<std::int32_t> level,
                           bool timeSeries, const std::string& year, std::optional<std::int32_t> category,
                           std::optional<std::int32_t> code, const std::tm& today) {
    if (!title) {
        auto num = [](std::optional<std::int32_t> v) { return v ? std::to_string(*v) : std::string(); };
        return "C:\\MySql" + num(category) + num(code) + ddmmmyy(today) + ".Sql";
    }
    const std::string full = *title + levelText(level);
    if (timeSeries) return "C:\\" + full + "_TimeSeries.Sql";
    return "C:\\" + full + "_" + year.substr(0, 4) + ".Sql";
}

std::string spreadsheetOldPath(std::optional<std::int32_t> category, std::optional<std::int32_t> code,
                               const std::string& year) {
    std::string prefix;
    switch (category.value_or(-1)) {
        case 0:
        case 1: prefix = "SchReport_Id"; break;
        case 2: prefix = "EnrReport_Id"; break;
        case 3: prefix = "TchReport_Id"; break;
        case 9: prefix = "MasterList_Id"; break;
        default: break;
    }
    return "C:\\U-Tavo\\" + prefix + (code ? std::to_string(*code) : std::string()) + "_" + year + ".XLS";
}

namespace {

// Appends text to a file, writing by others locked out meanwhile; a failure says why.
Status appendLocked(const std::string& path, const std::string& text) {
#ifndef _WIN32
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return Status::failure("cannot open " + path + ": " + std::strerror(errno));
    std::string problem;
    if (::flock(fd, LOCK_EX) != 0) problem = std::string("cannot lock it: ") + std::strerror(errno);
    size_t done = 0;
    while (problem.empty() && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) problem = std::string("cannot write it: ") + std::strerror(errno);
        else done += static_cast<size_t>(n);
    }
    if (problem.empty() && ::fsync(fd) != 0) problem = std::string("cannot write it: ") + std::strerror(errno);
    if (::close(fd) != 0 && problem.empty()) problem = std::string("cannot close it: ") + std::strerror(errno);
    return problem.empty() ? Status::success() : Status::failure(path + ": " + problem);
#else
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << text;
    out.close();
    return out ? Status::success() : Status::failure("cannot write " + path);
#endif
}

// A line of the file: line breaks inside it become CR LF like the line's own end.
std::string crlfLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out + "\r\n";
}

}  // namespace

// Appends the report's title and its SELECT to the SQL text file of the report, then shows the
// file. The title from the catalogue shapes the file's name only once cleaned, in the output
// folder; a file that cannot be written is said, and no viewer opens on a missing file.
void AnaReport::ue_showsql() {
    auto& g = ctx_.g;
    std::optional<std::string> title;
    const int rc = ctx_.tran_orcl.selectInto(
        "SELECT REP_TITLE FROM KARVO_R_AnaRepInfo WHERE REP_CAT = :c AND REP_CODE = :r",
        {db::Value(g.iirep_cat), db::Value(irepcode)}, {&title});
    if (rc == 0) title = title.value_or("");  // a null title found is an empty one
    else title.reset();
    const std::string old = sqlFileOldPath(title, g.iilevel, g.gtimeseries.value_or(false),
                                           g.isyear.value_or(""), g.iirep_cat, irepcode, today());
    const std::string path = host_.outputPath(old);
    if (path.empty()) {
        ctx_.ui.messageBox("Show SQL", "There is no folder to write " + old + " into.", rt::Icon::StopSign);
        return;
    }
    const std::string heading = title ? *title + levelText(g.iilevel) : std::string();
    const std::string text = crlfLine("/* " + heading + " */  ") + crlfLine(dw_.store().getSQLSelect());
    if (const Status written = appendLocked(path, text); !written.ok()) {
        ctx_.ui.messageBox("Show SQL", "The SQL file could not be written: " + written.error(), rt::Icon::StopSign);
        return;
    }
    host_.openViewer(path);
}

void AnaReport::ue_save2xl() {
    const std::string old = spreadsheetOldPath(ctx_.g.iirep_cat, irepcode, ctx_.g.isyear.value_or(""));
    const std::string path = host_.outputPath(old);
    const Status saved = path.empty() ? Status::failure("there is no output folder")
                                      : layout::saveAs(dw_.store(), path, layout::SaveAsType::HTMLTable);
    if (saved.ok())
        ctx_.ui.messageBox("Save to Excel", "Report successfully saved as " + path);
    else
        ctx_.ui.messageBox("Save to Excel",
                           "Error in saving Report as " + (path.empty() ? old : path) + "\r\r" + saved.error(),
                           rt::Icon::StopSign);
}

namespace {
// Makes what an update sent permanent, or undoes it when the update or the commit failed, so
// edits never wait in the shared transaction for somebody else's commit.
void settleUpdate(rt::Context& ctx, int updated) {
    db::Transaction& t = ctx.tran_orcl;
    if (updated == 1) {
        if (t.commit() == 0) return;
        const std::string why = t.SQLErrText;
        (void)t.rollback();  // the failed commit's work goes; the box says so
        ctx.ui.messageBox("Database Error", "The changes could not be saved: " + why, rt::Icon::StopSign);
        return;
    }
    (void)t.rollback();  // the update's box has said why
}
}  // namespace

void AnaReport::ue_savedata() { settleUpdate(ctx_, dw_.update()); }

bool AnaReport::confirmLeave() {
    if (!dw_.store().hasChanges()) return true;
    const int answer = ctx_.ui.messageBox(
        "Save Data", "The changes made in this report are not saved.\r\rSave them before leaving the report?",
        rt::Icon::Question, rt::Buttons::YesNoCancel, 1);
    if (answer == 3) return false;
    if (answer == 1) {
        settleUpdate(ctx_, dw_.update());
        return !dw_.store().hasChanges();  // a failed save has said why; the edits stay on show
    }
    return true;
}

void AnaReport::ue_delrow() {
    const long long row = dw_.store().getRow();
    if (row < 1) return;
    if (ctx_.ui.messageBox("Delete Row", "Delete the current row (row " + std::to_string(row) + ") from the database?",
                           rt::Icon::Question, rt::Buttons::YesNo, 2) != 1)
        return;
    if (dw_.deleteRow(row) != 1) return;
    settleUpdate(ctx_, dw_.update());
}

}  // namespace tavo::analytical
