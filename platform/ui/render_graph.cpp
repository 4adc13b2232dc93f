// Graph layouts: the header, a chart of the rows filling the body (Qt Charts: bars upright or
// across, or a pie per series), the footer.
#include <QGraphicsLayout>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QPainter>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

#include "platform/layout/format.h"
#include "platform/ui/render_core.h"

namespace tavo::ui::detail {

using layout::Value;

namespace {

class GraphRenderer final : public BandRenderer {
public:
    using BandRenderer::BandRenderer;

private:
    bool showsRows() const override { return false; }
    void paintBody(QPainter& p, const QRectF& body, long long page) const override;
};

void GraphRenderer::paintBody(QPainter& p, const QRectF& body, long long page) const {
    if (!lay.graph) return;
    const layout::Graph& g = *lay.graph;
    // One value per row, summed by series and category in the order they first appear.
    std::vector<QString> cats, series;
    std::map<std::pair<QString, QString>, double> sums;
    for (long long r = 1; r <= store.rowCount(); ++r) {
        const QString c = QString::fromStdString(layout::formatValue(evaluate(g.category, r, 0, page), "[general]"));
        const QString s = g.series.empty()
                              ? QString::fromStdString(g.valueLabel.empty() ? g.value.text() : g.valueLabel)
                              : QString::fromStdString(layout::formatValue(evaluate(g.series, r, 0, page), "[general]"));
        const Value v = evaluate(g.value, r, 0, page);
        if (std::find(cats.begin(), cats.end(), c) == cats.end()) cats.push_back(c);
        if (std::find(series.begin(), series.end(), s) == series.end()) series.push_back(s);
        sums[{s, c}] += v.isNull() ? 0.0 : v.toDouble();
    }
    QFont f = baseFont.font;
    f.setPixelSize(static_cast<int>(std::lround(baseFont.points + 1)));
    QFont tf = f;
    tf.setBold(true);
    tf.setPixelSize(static_cast<int>(std::lround(baseFont.points + 4)));

    QChart chart;
    chart.setAnimationOptions(QChart::NoAnimation);
    chart.setBackgroundVisible(false);
    chart.setTitleFont(tf);
    chart.setTitle(QString::fromStdString(g.title));
    // The chart's own legend cuts its names to the room a row of them leaves each ("Primary
    // with Up..." for two different series): the legend is drawn below the chart instead, each
    // name whole, on as many lines as the names need.
    const bool legend = g.type == layout::GraphType::Pie || series.size() > 1;
    chart.legend()->setVisible(false);
    // One pie per series, side by side, their slices coloured alike so one legend names the
    // categories of all of them.
    std::vector<QPieSeries*> pies;
    if (g.type == layout::GraphType::Pie) {
        const size_t n = std::max<size_t>(1, series.size());
        const double across = body.width() / static_cast<double>(n);
        const double pieSize = std::clamp(0.55 * across / std::max(1.0, body.height() * 0.7), 0.2, 0.7);
        for (size_t si = 0; si < n; ++si) {
            const QString sname = series.empty() ? QString() : series[si];
            auto* pie = new QPieSeries;
            pie->setName(sname);
            pie->setHorizontalPosition((static_cast<double>(si) + 0.5) / static_cast<double>(n));
            pie->setVerticalPosition(0.55);
            pie->setPieSize(pieSize);
            double total = 0;
            for (const auto& c : cats) total += sums[{sname, c}];
            for (size_t ci = 0; ci < cats.size(); ++ci) {
                const double v = sums[{sname, cats[ci]}];
                auto* sl = pie->append(cats[ci], v);
                sl->setLabelFont(f);
                // A slice shows its share of its series' whole, or the series' name when there
                // are several.
                const QString pct = QString::fromStdString(layout::formatValue(Value(total > 0 ? v / total : 0.0), "0.00%"));
                sl->setLabel(series.size() > 1 ? sname : pct);
                sl->setLabelVisible(true);
            }
            chart.addSeries(pie);
            pies.push_back(pie);
        }
        for (size_t si = 0; si < pies.size(); ++si) {
            if (si > 0)
                for (qsizetype i = 0; i < pies[si]->count() && i < pies[0]->count(); ++i) {
                    pies[si]->slices()[i]->setBrush(pies[0]->slices()[i]->brush());
                    pies[si]->slices()[i]->setPen(pies[0]->slices()[i]->pen());
                }
        }
    } else {
        QAbstractBarSeries* bars = g.type == layout::GraphType::Bar ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                                                    : static_cast<QAbstractBarSeries*>(new QBarSeries);
        double maxV = 0;
        for (const auto& s : series) {
            auto* set = new QBarSet(s);
            for (const auto& c : cats) {
                const double v = sums[{s, c}];
                *set << v;
                maxV = std::max(maxV, v);
            }
            bars->append(set);
        }
        chart.addSeries(bars);
        auto* catAxis = new QBarCategoryAxis;
        // A name wider than its share of the axis goes on over lines of its own, broken between
        // words: the axis would cut it ("Department ...").
        const QFontMetricsF cfm(f);
        const qreal share = g.type == layout::GraphType::Bar
                                ? body.width() * 0.2
                                : body.width() * 0.6 / static_cast<qreal>(std::max<size_t>(1, cats.size()));
        QStringList cl;
        for (const auto& c : cats) {
            QStringList lines;
            for (const QString& w : c.split(' ', Qt::SkipEmptyParts)) {
                if (!lines.isEmpty() && cfm.horizontalAdvance(lines.back() + ' ' + w) <= share)
                    lines.back() += ' ' + w;
                else
                    lines << w;
            }
            if (lines.size() > 1)
                for (QString& l : lines) l = l.toHtmlEscaped();
            cl << (lines.size() > 1 ? lines.join("<br>") : c);
        }
        catAxis->append(cl);
        catAxis->setLabelsFont(f);
        catAxis->setTitleFont(f);
        catAxis->setTitleText(QString::fromStdString(g.categoryLabel));
        auto* valAxis = new QValueAxis;
        valAxis->setLabelsFont(f);
        valAxis->setTitleFont(f);
        valAxis->setTitleText(QString::fromStdString(g.valueLabel));
        valAxis->setRange(0, maxV > 0 ? maxV * 1.05 : 1);
        valAxis->applyNiceNumbers();
        valAxis->setLabelFormat("%.0f");
        if (g.type == layout::GraphType::Bar) {
            chart.addAxis(catAxis, Qt::AlignLeft);
            chart.addAxis(valAxis, Qt::AlignBottom);
        } else {
            chart.addAxis(catAxis, Qt::AlignBottom);
            chart.addAxis(valAxis, Qt::AlignLeft);
        }
        bars->attachAxis(catAxis);
        bars->attachAxis(valAxis);
    }
    // The legend's entries: a swatch in the colour of its bars or slices and the name beside it,
    // the series of bars, the categories of the pies' slices (coloured alike in every pie).
    std::vector<std::pair<QString, QBrush>> entries;
    if (legend) {
        if (!pies.empty()) {
            for (qsizetype i = 0; i < pies[0]->count() && i < static_cast<qsizetype>(cats.size()); ++i)
                entries.emplace_back(cats[static_cast<size_t>(i)], pies[0]->slices()[i]->brush());
        } else if (const auto all = chart.series(); !all.isEmpty()) {
            for (QBarSet* set : static_cast<QAbstractBarSeries*>(all.front())->barSets())
                entries.emplace_back(set->label(), set->brush());
        }
    }
    // Laid out in lines across the body, centred, headed by the label of what it names on a line
    // of its own above its entries. A name wider than the whole body is the only one cut.
    const QString legendTitle =
        QString::fromStdString(g.type == layout::GraphType::Pie ? g.categoryLabel : g.seriesLabel);
    const QFontMetricsF lfm(f);
    const qreal lineH = lfm.height() + 4, swatch = lfm.height() * 0.8, gap = lfm.averageCharWidth() * 3;
    const qreal room = body.width() - 2 * gap;
    struct Placed {
        QString text;
        QBrush brush;
        qreal width;
    };
    std::vector<std::vector<Placed>> lines;
    std::vector<qreal> lineWidths;
    for (const auto& [name, brush] : entries) {
        const QString text =
            lfm.elidedText(name, Qt::ElideRight, std::max<qreal>(room - swatch - 4, lfm.averageCharWidth()));
        const qreal w = swatch + 4 + lfm.horizontalAdvance(text);
        if (lines.empty() || lineWidths.back() + gap + w > room) {
            lines.emplace_back();
            lineWidths.push_back(-gap);
        }
        lines.back().push_back({text, brush, w});
        lineWidths.back() += gap + w;
    }
    const bool titled = !legendTitle.isEmpty() && !lines.empty();
    const qreal legendH = lines.empty() ? 0 : (titled ? lineH + 2 : 0) + lineH * static_cast<qreal>(lines.size()) + 8;
    QGraphicsScene scene;
    scene.addItem(&chart);
    chart.setGeometry(QRectF(QPointF(0, 0), QSizeF(body.width(), std::max<qreal>(body.height() - legendH, 1))));
    scene.setSceneRect(QRectF(QPointF(0, 0), body.size()));
    if (chart.layout()) chart.layout()->activate();
    std::vector<std::unique_ptr<QGraphicsItem>> items;
    auto addText = [&](const QString& t, QPointF leftTop) {
        auto item = std::make_unique<QGraphicsSimpleTextItem>(t);
        item->setFont(f);
        item->setPos(leftTop);
        scene.addItem(item.get());
        items.push_back(std::move(item));
    };
    qreal y = body.height() - legendH + 4;
    if (titled) {
        addText(legendTitle, QPointF((body.width() - lfm.horizontalAdvance(legendTitle)) / 2, y));
        y += lineH + 2;
    }
    for (size_t li = 0; li < lines.size(); ++li, y += lineH) {
        qreal x = (body.width() - lineWidths[li]) / 2;
        for (const Placed& e : lines[li]) {
            auto box = std::make_unique<QGraphicsRectItem>(x, y + (lfm.height() - swatch) / 2, swatch, swatch);
            box->setBrush(e.brush);
            box->setPen(QPen(Qt::black, 0.5));
            scene.addItem(box.get());
            items.push_back(std::move(box));
            addText(e.text, QPointF(x + swatch + 4, y));
            x += e.width + gap;
        }
    }
    scene.render(&p, body, scene.sceneRect());
    for (auto& t : items) scene.removeItem(t.get());
    scene.removeItem(&chart);
}

}  // namespace

std::unique_ptr<StyleRenderer> makeGraphRenderer(const layout::DataStore& store, RenderOptions options) {
    return built<GraphRenderer>(store, options);
}

}  // namespace tavo::ui::detail
