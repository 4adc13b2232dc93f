/*
 * Puts a report control over a bare data store and turns the store's return codes into three
 * outcomes: an exception for a layout or object that cannot be used, a message box for a failed
 * retrieval or update, and a Status for a failed grid. A layout has to be bound before object
 * texts can be changed.
 */
#include "analytical/report_surface.h"

#include "platform/db/text.h"

namespace tavo::analytical {

void StoreSurface::setDataObject(const std::string& name) {
    if (!store_.setDataObject(name)) {
        // Copied first, because the next call on the store may replace its last error.
        const std::string why = store_.lastError();
        store_.setDataObject("");  // no stale layout stays behind a failed change
        throw rt::RuntimeFailure("The report layout " + name + " cannot be used: " + why);
    }
}

long long StoreSurface::retrieve(const layout::ArgValues& args) {
    const long long n = store_.retrieve(args);
    // Without a bound layout the negative count goes back with no box.
    if (n < 0 && store_.layout()) ctx_.ui.messageBox("Database Error", store_.lastError(), rt::Icon::StopSign);
    return n;
}

int StoreSurface::update() {
    if (store_.update() == 1) return 1;
    ctx_.ui.messageBox("Database Error", store_.lastError(), rt::Icon::StopSign);
    return -1;
}

Status StoreSurface::createGrid(const std::string& sql, const std::string& heading) {
    store_.setTransObject(&ctx_.tran_orcl);
    return store_.createFromSelect(sql, "grid", heading) ? Status::success() : Status::failure(store_.lastError());
}

void StoreSurface::reset() {
    store_.setDataObject("");
    store_.reset();
}

bool StoreSurface::hasObject(const std::string& object) const {
    const layout::Layout* l = store_.layout();
    // The name is looked up in lower case; with no layout the answer is false, which objectText
    // turns into an empty text.
    return l && l->findObject(text::lower(object));
}

void StoreSurface::setObjectText(const std::string& object, const std::string& text) {
    if (!hasObject(object)) throw rt::RuntimeFailure("The report " + dataObject() + " has no object " + object);
    if (const Status set = store_.modify(object + ".Text = " + layout::DataStore::quoted(text)); !set.ok())
        throw rt::RuntimeFailure(set.error());
}

std::string StoreSurface::objectText(const std::string& object) const {
    return hasObject(object) ? store_.describe(object + ".Text") : std::string();
}

}  // namespace tavo::analytical
