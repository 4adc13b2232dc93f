// Composite layouts: the nested reports of its bands one after the other, each retrieved with
// its arguments on the composite's transaction and laid out by the strategy of its own style;
// Page() and PageCount() count the pages of the whole. Without a nested report to show, the
// composite's own bands make its one page.
#include "platform/runtime/registry.h"
#include "platform/ui/render_core.h"

namespace tavo::ui::detail {

using layout::ObjectKind;

namespace {

class CompositeRenderer final : public StyleRenderer {
public:
    using StyleRenderer::StyleRenderer;

    void build() override;
    bool empty() const { return pages_.empty(); }
    size_t pages() const override { return pages_.size(); }
    void paintPage(QPainter& p, int page, const QRectF& target) const override {
        const auto [child, cp] = pages_[static_cast<size_t>(page - 1)];
        children_[child]->paintPage(p, cp, target);
    }
    void shareAcrossThreads(bool shared) const override {
        for (const auto& c : children_) c->shareAcrossThreads(shared);
    }
    // The rows of a composite are its nested reports'.
    std::vector<PlacedCell> placedCells(int page) const override {
        const auto [child, cp] = pages_[static_cast<size_t>(page - 1)];
        return children_[child]->placedCells(cp);
    }

private:
    std::vector<std::unique_ptr<layout::DataStore>> stores_;
    std::vector<std::unique_ptr<StyleRenderer>> children_;
    std::vector<std::pair<size_t, int>> pages_;  // composite page -> (child, child page)
};

void CompositeRenderer::build() {
    setUpPage();
    const rt::Registry* reg = store.registry();
    for (const auto& b : lay.bands)
        for (const auto& o : b.objects) {
            if (o.kind != ObjectKind::Report) continue;
            auto child = std::make_unique<layout::DataStore>(reg);
            if (!child->setDataObject(o.report)) continue;
            child->setTransObject(store.transObject());
            child->setClock(store.clock());
            layout::ArgValues args;
            const long long row = store.rowCount() > 0 ? 1 : 0;
            for (const auto& a : o.reportArgs) {
                layout::StoreScope sc(store, row, 0, pageBase_ + 1, pagesShown());
                args.emplace_back(a.evaluate(sc));
            }
            if (store.transObject()) {
                if (child->retrieve(args) < 0) continue;  // a child that cannot be read is left out
            }
            stores_.push_back(std::move(child));
            children_.push_back(makeRenderer(*stores_.back(), opt));
        }
    for (size_t i = 0; i < children_.size(); ++i) {
        children_[i]->nestIn(this, static_cast<long long>(pages_.size()));
        const int n = static_cast<int>(std::max<size_t>(1, children_[i]->pages()));
        for (int pg = 1; pg <= n; ++pg) pages_.emplace_back(i, pg);
    }
}

}  // namespace

std::unique_ptr<StyleRenderer> makeCompositeRenderer(const layout::DataStore& store, RenderOptions options) {
    auto r = std::make_unique<CompositeRenderer>(store, options);
    r->build();
    if (r->empty()) return makeTabularRenderer(store, options);
    return r;
}

}  // namespace tavo::ui::detail
