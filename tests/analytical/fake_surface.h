#pragma once
// A report control for the dispatcher tests: it records the layout names set, the arguments of
// each retrieval and the texts written, and returns the row count the test gives.
#include <set>
#include <string>
#include <vector>

#include "analytical/anareport.h"
#include "analytical/report_surface.h"
#include "platform/runtime/context.h"

namespace tavo::test {

class FakeSurface : public analytical::ReportSurface {
public:
    void setDataObject(const std::string& name) override {
        names.push_back(name);
        current = name;
    }
    std::string dataObject() const override { return current; }
    void setTransObject(db::Transaction&) override { bound = true; }
    long long retrieve(const layout::ArgValues& args) override {
        retrieved.push_back(current);
        this->args.push_back(text(args));
        return rowsToReturn;
    }
    void reset() override {
        current.clear();
        resets++;
    }
    void setRedraw(bool on) override { redraw_ = on; }
    bool redraw() const override { return redraw_; }
    Status modify(const std::string& what) override {
        modifies.push_back(what);
        return Status::success();
    }
    bool hasObject(const std::string& o) const override { return objects.count(o) > 0; }
    void setObjectText(const std::string& o, const std::string& t) override {
        if (!hasObject(o)) throw rt::RuntimeFailure("no object " + o);
        texts.push_back(o + "=" + t);
    }
    std::string objectText(const std::string&) const override { return {}; }
    const layout::DataStore& store() const override { return store_; }

    // "2012-13, null, [1,2], 1": strings as they are, null as null, a list in brackets.
    static std::string text(const layout::ArgValues& args) {
        std::string out;
        for (const auto& a : args) {
            if (!out.empty()) out += ", ";
            if (a.isList()) {
                out += "[";
                for (size_t i = 0; i < a.list->size(); ++i) out += (i ? "," : "") + (*a.list)[i].toString();
                out += "]";
            } else {
                out += a.value.isNull() ? "null" : a.value.toString();
            }
        }
        return out;
    }

    std::vector<std::string> names, retrieved, args, modifies, texts;
    std::set<std::string> objects{"t_tableno", "t_mgt", "t_caste"};
    std::string current;
    long long rowsToReturn = 3;
    bool bound = false;
    int resets = 0;

private:
    bool redraw_ = true;
    layout::DataStore store_;
};

// A report window's core without a database or display: globals, scripted services, the fake
// report control and the recording window host.
struct HeadlessWindow {
    rt::Registry reg;
    rt::Globals g;
    db::Transaction tran;
    rt::ScriptedServices ui;
    rt::Context ctx{reg, g, tran, ui};
    FakeSurface dw;
    analytical::AnaWindowHost host;
    analytical::AnaReport w{ctx, dw, host};
};

}  // namespace tavo::test
