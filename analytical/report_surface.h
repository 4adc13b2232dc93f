#pragma once
// What the report dispatchers use of a report control (`dw_1`): the layout by name, the bound
// transaction, a retrieval with positional arguments, redraw, Modify and the texts of named
// objects. The Qt window implements it over its report control; StoreSurface implements it over
// a bare data store, so the command line and the tests run the same dispatchers without a display.
#include <string>

#include "platform/layout/store.h"
#include "platform/runtime/context.h"

namespace tavo::analytical {

class ReportSurface {
public:
    virtual ~ReportSurface() = default;
    // Sets the layout by name, without regard to case. A name no library holds is a runtime
    // failure (rt::RuntimeFailure), as for any name that cannot be resolved.
    virtual void setDataObject(const std::string& name) = 0;
    virtual std::string dataObject() const = 0;
    virtual void setTransObject(db::Transaction& t) = 0;
    // Rows retrieved, -1 on failure (reported in a "Database Error" box). Arguments beyond those
    // the layout declares are ignored.
    virtual long long retrieve(const layout::ArgValues& args) = 0;
    // No layout and no rows.
    virtual void reset() = 0;
    virtual void setRedraw(bool on) = 0;
    virtual bool redraw() const = 0;
    // A failure says what cannot be changed (DataStore::modify).
    virtual Status modify(const std::string& what) = 0;
    // Whether the bound layout has a named object (a text such as t_mgt).
    virtual bool hasObject(const std::string& object) const = 0;
    // The text of a named object; a missing object is a runtime failure.
    virtual void setObjectText(const std::string& object, const std::string& text) = 0;
    virtual std::string objectText(const std::string& object) const = 0;
    virtual const layout::DataStore& store() const = 0;
    // Sends the inserted, changed and deleted rows to the layout's update table: 1 or -1 (the
    // database's problem shown in a "Database Error" box).
    virtual int update() { return -1; }
    // Deletes a row (0: the current one): 1 or -1.
    virtual int deleteRow(long long /*row*/) { return -1; }
    // A grid layout generated from a SELECT on tran_orcl, holding the statement's rows; a failure
    // gives the database's problem (no box). `heading` stands over the columns of every page.
    virtual Status createGrid(const std::string& /*sql*/, const std::string& /*heading*/ = "") {
        return Status::failure("this report control makes no grids");
    }
};

// The headless report control: a data store that finds layouts in the context's registry.
class StoreSurface : public ReportSurface {
public:
    explicit StoreSurface(rt::Context& ctx) : ctx_(ctx), store_(&ctx.registry) {}
    void setDataObject(const std::string& name) override;
    std::string dataObject() const override { return store_.dataObject(); }
    void setTransObject(db::Transaction& t) override { store_.setTransObject(&t); }
    long long retrieve(const layout::ArgValues& args) override;
    void reset() override;
    void setRedraw(bool on) override { redraw_ = on; }
    bool redraw() const override { return redraw_; }
    Status modify(const std::string& what) override { return store_.modify(what); }
    bool hasObject(const std::string& object) const override;
    void setObjectText(const std::string& object, const std::string& text) override;
    std::string objectText(const std::string& object) const override;
    const layout::DataStore& store() const override { return store_; }
    layout::DataStore& store() { return store_; }
    int update() override;
    int deleteRow(long long row) override { return store_.deleteRow(row == 0 ? store_.getRow() : row); }
    Status createGrid(const std::string& sql, const std::string& heading = "") override;

private:
    rt::Context& ctx_;
    layout::DataStore store_;
    bool redraw_ = true;
};

}  // namespace tavo::analytical
