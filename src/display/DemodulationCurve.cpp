/*
 * Shows three line charts, for strength, phase and channel comparison, above which a row of inputs
 * sets the range of each axis. Axes, inputs and range texts share one index, in which chart c owns
 * axis 2c as its X and 2c + 1 as its Y. The button applies the inputs to the axes and lists the
 * refused ones, while new curve data replaces the points and leaves the ranges alone. A static
 * helper works out where the window can open without covering another panel.
 */
#include "DemodulationCurve.h"

#include "CurveRangeText.h"

#include <QChart>
#include <QChartView>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QVBoxLayout>

#include <QValueAxis>
#include <algorithm>

namespace {

struct AxisSetup {
    const char *label;
    const char *rangeText;
    double minimum;
    double maximum;
    // Ticks include both ends, so 16 ticks over 0 to 1500 make 15 steps of 100, and 14 over 0 to
    // 130 make 13 steps of 10.
    int tickCount; // 0: the axis default
};

// The window speaks the interface's language at the time it opens.
constexpr AxisSetup kAxes[DemodulationCurve::kAxisCount] = {
    { QT_TRANSLATE_NOOP("DemodulationCurve", "强度X："), "0,1500", 0, 1500, 16 },
    { QT_TRANSLATE_NOOP("DemodulationCurve", "强度Y："), "0,280", 0, 280, 0 },
    { QT_TRANSLATE_NOOP("DemodulationCurve", "相位X："), "0,1500", 0, 1500, 16 },
    { QT_TRANSLATE_NOOP("DemodulationCurve", "相位Y："), "-4,4", -4, 4, 0 },
    { QT_TRANSLATE_NOOP("DemodulationCurve", "全通道X："), "0,130", 0, 130, 14 },
    { QT_TRANSLATE_NOOP("DemodulationCurve", "全通道Y："), "0,280", 0, 280, 0 },
};

// Same order as the axis pairs above and as the lists fUpdateCurves() takes.
constexpr const char *kChartTitles[3] = {
    QT_TRANSLATE_NOOP("DemodulationCurve", "强度"),
    QT_TRANSLATE_NOOP("DemodulationCurve", "相位"),
    QT_TRANSLATE_NOOP("DemodulationCurve", "通道对比"),
};

constexpr QRect kUsualGeometry(100, 100, 1000, 600);
// Narrower than this, the three charts are no longer readable.
constexpr int kMinWidth = 480;
constexpr int kGap = 8;

// Also called for accepted inputs, so that a corrected text loses its red colour and tooltip.
void markRefused(QLineEdit *input, bool refused)
{
    input->setStyleSheet(refused ? QStringLiteral("QLineEdit { color: red; }") : QString());
    input->setToolTip(refused ? CurveRangeText::limitsText() : QString());
}

} // namespace

DemodulationCurve::DemodulationCurve(QWidget *parent)
    : QWidget(parent)
{
    setGeometry(100, 100, 1000, 600);
    setWindowTitle(tr("解调数据折线图"));

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    auto *inputRow = new QHBoxLayout;
    layout->addLayout(inputRow);

    for (int a = 0; a < kAxisCount; ++a) {
        m_axes[a] = new QValueAxis(this);
        m_axes[a]->setRange(kAxes[a].minimum, kAxes[a].maximum);
        if (kAxes[a].tickCount > 0)
            m_axes[a]->setTickCount(kAxes[a].tickCount);
        m_rangeTexts[a] = QString::fromUtf8(kAxes[a].rangeText);

        auto *label = new QLineEdit(tr(kAxes[a].label), this);
        label->setReadOnly(true);
        m_inputs[a] = new QLineEdit(this);
        m_inputs[a]->setPlaceholderText(QStringLiteral("0,0,0"));
        inputRow->addWidget(label);
        inputRow->addWidget(m_inputs[a]);
    }
    auto *button = new QPushButton(tr("设置"), this);
    inputRow->addWidget(button);
    m_refusal = new QLabel(this);
    m_refusal->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    m_refusal->hide();
    layout->addWidget(m_refusal);

    for (int c = 0; c < 3; ++c) {
        m_charts[c] = new QChart;
        m_charts[c]->setTitle(tr(kChartTitles[c]));
        m_series[c] = new QLineSeries;
        m_series[c]->setUseOpenGL(false);
        // The series and both axes must belong to the chart before attachAxis() can link them.
        m_charts[c]->addSeries(m_series[c]);
        m_charts[c]->addAxis(m_axes[2 * c], Qt::AlignBottom);
        m_charts[c]->addAxis(m_axes[2 * c + 1], Qt::AlignLeft);
        m_series[c]->attachAxis(m_axes[2 * c]);
        m_series[c]->attachAxis(m_axes[2 * c + 1]);
        m_charts[c]->legend()->hide();
        m_charts[c]->setMargins(QMargins(0, 0, 0, 0));
        // A theme overrides colours and pens set earlier, so any styling of one's own has to
        // follow this line.
        m_charts[c]->setTheme(QChart::ChartThemeBlueCerulean);
        // The view owns its chart, the chart its series and axes.
        layout->addWidget(new QChartView(m_charts[c], this));
    }

    connect(button, &QPushButton::clicked, this, &DemodulationCurve::getCurveRange);
}

DemodulationCurve::~DemodulationCurve()
{
    qDebug() << "折线析构函数调用";
}

// Handles each input on its own: valid ranges take effect even when another input is refused, and
// a refused one leaves its axis unchanged.
void DemodulationCurve::getCurveRange()
{
    QStringList refused;
    for (int a = 0; a < kAxisCount; ++a) {
        m_rangeTexts[a] = m_inputs[a]->text();
        const auto range = CurveRangeText::parse(m_rangeTexts[a]);
        // An empty input leaves its axis alone without a word; any other
        // text that makes no range is refused and says why.
        const bool isRefused = !range && !m_rangeTexts[a].trimmed().isEmpty();
        markRefused(m_inputs[a], isRefused);
        if (isRefused)
            refused << QString::fromUtf8(kAxes[a].label) + m_rangeTexts[a];
        if (!range)
            continue;
        m_axes[a]->setRange(range->minimum, range->maximum);
        // Without a third part the axis keeps its tick count. Entering 0,3000 for an axis with 16
        // ticks widens its steps from 100 to 200.
        if (range->tickCount)
            m_axes[a]->setTickCount(*range->tickCount);
    }
    if (refused.isEmpty()) {
        m_refusal->clear();
        m_refusal->hide();
        return;
    }
    m_refusal->setText(
        refused.join(QStringLiteral("  ")) + QStringLiteral(" — ") + CurveRangeText::limitsText());
    m_refusal->show();
}

QString DemodulationCurve::refusalText() const
{
    return m_refusal->text();
}

// Returns the usual rectangle, moved to the screen's corner, unless it would overlap `avoid`. On a
// 1920 pixel wide screen with a 400 pixel panel at the left edge, the room is -8 on the left and
// 1919 - 399 - 8 = 1512 on the right, so the window keeps its width of 1000 and starts at x = 408.
QRect DemodulationCurve::placement(const QRect &avoid, const QRect &screen)
{
    if (screen.isEmpty())
        return kUsualGeometry;
    QRect usual = kUsualGeometry.translated(screen.topLeft());
    if (avoid.isEmpty() || !usual.intersects(avoid))
        return usual;
    // Beside the panel, on the side with more room.
    const int roomLeft = avoid.left() - screen.left() - kGap;
    const int roomRight = screen.right() - avoid.right() - kGap;
    const int room = std::max(roomLeft, roomRight);
    // With too little room on either side, overlapping the panel is accepted over an unreadable
    // window.
    if (room < kMinWidth)
        return usual;
    const int width = std::min(usual.width(), room);
    // QRect::right() is the last column inside the rectangle, hence the + 1 on this side only.
    const int x = roomLeft >= roomRight ? avoid.left() - kGap - width : avoid.right() + 1 + kGap;
    // setLeft() keeps the right edge and so changes the width, which is why the width is set
    // afterwards.
    usual.setLeft(x);
    usual.setWidth(width);
    return usual;
}

// Call this in the GUI thread, because replace() changes a visible chart. The lock only keeps two
// updates from mixing their lists.
void DemodulationCurve::fUpdateCurves(
    QList<QPointF> a_strengthData, QList<QPointF> a_phaseData, QList<QPointF> a_contrastData)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strength = std::move(a_strengthData);
    m_phase = std::move(a_phaseData);
    m_contrast = std::move(a_contrastData);
    // Swapping all points in one call redraws once, where clearing and appending would signal
    // every point. Points outside the current axis range are not shown until the range is changed.
    m_series[0]->replace(m_strength);
    m_series[1]->replace(m_phase);
    m_series[2]->replace(m_contrast);
}
