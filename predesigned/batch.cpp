#include "predesigned/batch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/db/text.h"
#include "predesigned/batch_tables.h"
#include "predesigned/catalogue.h"
#include "predesigned/viewer.h"

namespace tavo::predesigned::batch {

namespace {

// The values one selector gives the loop; "" or what must be chosen.
std::string values(bool split, const Selector& s, int allValue, const char* what, std::vector<int>& out) {
    out.clear();
    if (!split) {
        out.push_back(1);
        return {};
    }
    if (s.all) {
        for (int v = 1; v <= allValue; ++v) out.push_back(v);
        return {};
    }
    if (!s.value || *s.value < 1 || *s.value > allValue)
        return std::string("Select the ") + what + ", or check its \"Save all\" box.";
    out.push_back(*s.value);
    return {};
}

// The object's text, and its width as the old layout units: 0 hides it, any other shows it. A
// layout without the object keeps going.
void setText(layout::DataStore& dw, const std::string& object, const std::string& text) {
    const layout::Layout* l = dw.layout();
    if (l && l->findObject(text::lower(object))) (void)dw.modify(object + ".Text = " + layout::DataStore::quoted(text));
}
void setWidth(layout::DataStore& dw, const std::string& object, int width) {
    const layout::Layout* l = dw.layout();
    if (l && l->findObject(text::lower(object))) (void)dw.modify(object + ".Visible = " + (width > 0 ? "1" : "0"));
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// By a steady clock, the pause lasts the seconds asked, also across a minute's end.
// A pause of 0 lasts to the clock's next whole second: a moment to see the report, not none.
bool pauseFor(const Hooks& h, int seconds) {
    if (seconds < 0) return true;
    const std::function<double()> clock = h.clock ? h.clock : std::function<double()>(steadySeconds);
    const double start = clock();
    const double end = seconds == 0 ? std::floor(start) + 1 : start + seconds;
    for (double now = clock(); now < end; now = clock()) {
        const int ms = static_cast<int>(std::min(250.0, (end - now) * 1000.0)) + 1;
        if (h.wait) {
            if (!h.wait(ms)) return false;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
    }
    return true;
}

PhaseList readPhases(db::Transaction& t) {
    PhaseList out;
    out.totalphase = 0;
    db::Cursor c = t.declare("SELECT DISTINCT Phase FROM KARVO_DistPhase ORDER BY Phase");
    if (c.open({}) == 0) {
        std::optional<std::string> v;
        while (c.fetch({&v}) == 0) {
            ++out.totalphase;
            const std::string p = text::trim(v.value_or(""));
            // Group 0 (schools in no group) is not offered; "05" is a group of its own.
            if (!p.empty() && p != "0") out.groups.push_back(p);
        }
        (void)c.close();
    }
    out.totalphase += 1;  // the "All" item
    return out;
}

Split splitOf(int code, int level) {
    Split s;
    if (const Report* r = report(code)) {
        const std::string mask = std::to_string(r->mask);
        auto digit = [&mask](size_t i) { return i < mask.size() && mask[i] == '1'; };
        s.mgt = digit(2);
        s.cat = digit(3);
        s.area = mask.size() == 5 && digit(4);
    }
    s.tch = code == 45;
    if (level == 1 || level == 2) {
        const Choice c{level == 1 ? 1 : 0, level == 2 ? 1 : 0, 5};
        if (const Row* r = findRow(code, c))
            for (Arg a : r->row.args) s.phase = s.phase || a == Arg::Phase;
    }
    return s;
}

std::string passes(const Options& o, std::vector<Pass>& out) {
    out.clear();
    const Split sp = splitOf(o.code, o.level);
    std::vector<int> mgts, cats, areas, tchs;
    for (const std::string& p : {values(sp.mgt, o.mgt, 7, "management", mgts),
                                 values(sp.cat, o.cat, 4, "school category", cats),
                                 values(sp.area, o.area, 3, "area", areas),
                                 values(sp.tch, o.tchcat, 9, "teacher category", tchs)})
        if (!p.empty()) return p;
    // The phase groups: not split, one report of every group; else the group chosen, or with the
    // box every group and then all of them.
    std::vector<std::pair<std::string, std::string>> phases;  // label, gphase
    int allNumber = o.phases.totalphase;
    while (std::find(o.phases.groups.begin(), o.phases.groups.end(), std::to_string(allNumber)) != o.phases.groups.end())
        ++allNumber;
    const std::string allLabel = std::to_string(allNumber);
    if (!sp.phase) {
        phases.emplace_back("1", "");
    } else if (o.allPhases) {
        for (const auto& g : o.phases.groups) phases.emplace_back(g, g);
        phases.emplace_back(allLabel, "");
    } else if (!o.phase) {
        return "Select the phase group, or check its \"Save all\" box.";
    } else if (o.phase->empty()) {
        phases.emplace_back(allLabel, "");
    } else {
        phases.emplace_back(*o.phase, *o.phase);
    }
    for (int m : mgts)
        for (int c : cats)
            for (int a : areas)
                for (int t : tchs)
                    for (const auto& [label, g] : phases) out.push_back(Pass{m, c, a, t, label, g});
    return {};
}

std::string reportName(const char* fileCode, int code, const Pass& p) {
    std::string n = std::string(fileCode) + std::to_string(p.mgt) + std::to_string(p.cat) + std::to_string(p.area);
    if (!timeSeries(code)) n += std::to_string(p.tchcat);
    return n + p.phaseLabel;
}

Result wf_printall(rt::Context& ctx, layout::DataStore& dw_1, const Options& o, const Hooks& hooks) {
    Result res;
    res.saving = o.save;
    auto refuse = [&](const std::string& title, const std::string& text) {
        res.problem = text;
        ctx.ui.messageBox(title, text);
        return res;
    };
    if (!hasCode(o.code)) {
        // A report without a case says so once, not once a combination.
        if (o.code < 50) return refuse(kNoRowsTitle, kNoRowsTextTwo);
        return refuse(kNoRowsTitle, "Report " + std::to_string(o.code) + " cannot be saved in a batch.");
    }
    if (!timeSeries(o.code) && text::trim(ctx.g.isyear.value_or("")).empty())
        return refuse("Warning...", "Report Year not selected.");
    if (o.save && o.defaultNames && !std::filesystem::is_directory(o.folder))
        return refuse(ctx.g.modname, "The folder \"" + o.folder + "\" does not exist.");
    std::vector<Pass> all;
    if (const std::string p = passes(o, all); !p.empty()) return refuse(ctx.g.modname, p);

    ctx.ui.setPointer(rt::Pointer::HourGlass);
    // The education cycle of the state and the chosen year (a time series: the latest year).
    const CycleRow cycle = readCycle(ctx.tran_orcl, ctx.g, timeSeries(o.code) ? Family::TimeSeries : Family::SingleYear);
    ctx.ui.setMicroHelp("Retrieving data for Report " + std::to_string(o.code));
    const Choice choice{o.level == 1 ? 1 : 0, o.level == 2 ? 1 : 0, cycle.prlimit};
    const Row* row = findRow(o.code, choice);
    rt::Globals g = ctx.g;  // the passes' selection; the caller's stays as it was
    const std::string ext = o.extension.empty() ? layout::saveAsExtension(o.format) : o.extension;
    auto pathOf = [&](const Pass& p) {
        return (std::filesystem::path(o.folder) / (reportName(row->fileCode, o.code, p) + ext)).string();
    };
    // Files of an earlier batch under the same names are replaced only when the user says so.
    bool replace = true;
    if (row && o.save && o.defaultNames) {
        int existing = 0;
        for (const Pass& p : all) existing += std::filesystem::exists(pathOf(p)) ? 1 : 0;
        if (existing > 0)
            replace = ctx.ui.messageBox("Save reports",
                                        std::to_string(existing) + " of the " + std::to_string(all.size()) +
                                            " reports are in the folder already.\rReplace them?",
                                        rt::Icon::Question, rt::Buttons::YesNo, 1) == 1;
    }

    // Whether the reports' rows may go straight to their files: nothing shows them (no preview,
    // no pause over the window), each file's name is known before its rows are read, and the
    // format is written in the rows' order.
    const bool streams = row && o.save && o.defaultNames && !o.preview && !o.pauseSeconds && !hooks.write &&
                         layout::StreamedSave::streams(o.format);
    for (const Pass& p : all) {
        ++res.passes;
        Progress pr;
        pr.done = res.passes;
        pr.total = static_cast<int>(all.size());
        g.iimgt = p.mgt, g.iicat = p.cat, g.iirur = p.area, g.iitchcat = p.tchcat, g.gphase = p.gphase;
        pr.report = row ? reportName(row->fileCode, o.code, p) : std::string();
        auto fail = [&](const std::string& why) {
            ++res.failed;
            res.failures.push_back({pr.report, why});
            pr.outcome = Progress::Outcome::Failed;
        };
        long long rows = -1;
        std::unique_ptr<layout::StreamedSave> streamed;
        if (!row) {
            fail("No layout answers this level.");
        } else if (!dw_1.setDataObject(row->row.layout)) {
            fail("The report layout " + std::string(row->row.layout) + " cannot be used: " + dw_1.lastError());
            (void)dw_1.setDataObject("");
        } else {
            dw_1.setTransObject(&ctx.tran_orcl);
            // A report that nothing shows, saved under its own name in a format that follows the
            // rows: the rows go to the file as they are read, so memory does not grow with them.
            // The file is the one the held rows would give (the headings set below are texts of
            // the page, which such a format does not write).
            if (streams) {
                const std::string path = pathOf(p);
                if (replace || !std::filesystem::exists(path)) {
                    streamed = std::make_unique<layout::StreamedSave>(path, o.format);
                    dw_1.streamRowsTo(streamed.get());
                }
            }
            rows = dw_1.retrieve(arguments(row->row, g, deriveRanges(g), cycle));
            dw_1.streamRowsTo(nullptr);
            for (const Heading& h : row->row.headings) {
                if (h.widthFirst) setWidth(dw_1, h.object, h.width);
                if (h.label) setText(dw_1, h.object, headingText(h, g));
                if (!h.widthFirst) setWidth(dw_1, h.object, h.width);
            }
            if (rows < 0) fail(dw_1.lastError());
            else if (rows == 0) ++res.empty;
        }
        if (rows > 0) {
            setWidth(dw_1, "stat_t", 900);
            setText(dw_1, "stat_t", "State : " + cycle.statname);
            setWidth(dw_1, "ver_t", 420);
            setText(dw_1, "ver_t", "TAVO@K ");
            pr.outcome = Progress::Outcome::Shown;
            if (!o.save) ++res.shown;
            if (o.preview) {
                (void)dw_1.modify("Layout.Print.Preview = Yes");
                (void)dw_1.modify("Layout.Print.Preview.Zoom = 90");
                if (hooks.preview) hooks.preview(dw_1);
            }
            if (o.save) {
                std::string path = pathOf(p);
                if (!o.defaultNames) path = hooks.askFile ? hooks.askFile(path) : std::string();
                if (!replace && std::filesystem::exists(path)) {
                    ++res.kept;
                    pr.outcome = Progress::Outcome::Shown;
                } else if (path.empty()) {
                    fail("No file was chosen.");
                } else {
                    const Status saved = hooks.write                       ? hooks.write(dw_1, path)
                                         : streamed && streamed->started() ? streamed->finish()
                                                                           : layout::saveAs(dw_1, path, o.format);
                    if (saved.ok()) {
                        ++res.saved;
                        res.files.push_back(path);
                        pr.outcome = Progress::Outcome::Saved;
                    } else {
                        fail(saved.error());
                    }
                }
            }
        }
        bool go = !hooks.progress || hooks.progress(pr);
        if (go && rows > 0 && o.pauseSeconds) {
            if (hooks.pausing) hooks.pausing(true);
            go = pauseFor(hooks, *o.pauseSeconds);
            if (hooks.pausing) hooks.pausing(false);
        }
        if (!go) {
            res.cancelled = true;
            for (size_t k = static_cast<size_t>(res.passes); k < all.size(); ++k)
                res.notRun.push_back(row ? reportName(row->fileCode, o.code, all[k]) : std::string());
            break;
        }
    }
    ctx.ui.setMicroHelp("Ready");
    ctx.ui.setPointer(rt::Pointer::Arrow);
    return res;
}

std::string summary(const Result& r) {
    if (!r.problem.empty()) return r.problem;
    std::string s =
        std::string(r.cancelled ? "Cancelled after " + std::to_string(r.passes) + " of " +
                                      std::to_string(r.passes + static_cast<int>(r.notRun.size())) + " reports. "
                                : "") +
        (r.saving ? "Saved " + std::to_string(r.saved) : "Shown " + std::to_string(r.shown)) + ", empty " +
        std::to_string(r.empty) + ", failed " + std::to_string(r.failed) +
        (r.kept ? ", kept " + std::to_string(r.kept) : "") + ".";
    for (const Failure& f : r.failures) s += "\n" + f.report + ": " + f.reason;
    if (r.cancelled) {
        // What a cancelled batch leaves: the files it saved, whole, and the reports it did not run.
        auto listed = [](const std::vector<std::string>& v) {
            std::string out;
            for (const std::string& n : v) out += (out.empty() ? "" : ", ") + n;
            return out.empty() ? std::string("none") : out;
        };
        s += "\nSaved: " + listed(r.files) + ".\nNot run: " + listed(r.notRun) + ".";
    }
    return s;
}

}  // namespace tavo::predesigned::batch
