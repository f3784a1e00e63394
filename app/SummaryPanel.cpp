/*
 * Builds the panel's widgets once and refills them from the table model. A refresh stores its
 * results in m_values and m_times; the show methods fill the bars, labels and chart from these,
 * and clicks look up the same members before going out as filter signals. Model signals do not
 * refresh directly: they set m_stale and, while the panel is visible, start a zero timer, so a
 * burst of changes costs one summary. A hidden panel just keeps the mark until its show event.
 */
#include "SummaryPanel.h"

#include "ResultTableModel.h"
#include "SummaryBar.h"
#include "TimeChart.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

QString bucketSizeName(TimeBucketSize size)
{
    switch (size) {
    case TimeBucketSize::Minute: return u"minute"_s;
    case TimeBucketSize::Hour: return u"hour"_s;
    case TimeBucketSize::Day: return u"day"_s;
    }
    // A size not listed above ends here with an empty name.
    return {};
}

// The number is written in the default locale; 1 gives "1 row", while 0 and 2 take the plural
// form.
QString counted(qint64 count, const QString &one, const QString &many)
{
    return QLocale().toString(count) + u' ' + (count == 1 ? one : many);
}

} // namespace

SummaryPanel::SummaryPanel(const ResultTableModel &model, QWidget *parent)
    : QFrame(parent)
    , m_model(model)
{
    setObjectName(u"pnlSummary"_s);
    setAccessibleName(u"Column summary"_s);
    setFrameShape(QFrame::StyledPanel);

    m_title = new QLabel(this);
    m_title->setObjectName(u"lblSummaryTitle"_s);
    m_title->setAccessibleName(u"Summarized column"_s);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_close = new QToolButton(this);
    m_close->setObjectName(u"btnSummaryClose"_s);
    m_close->setAccessibleName(u"Close Summary"_s);
    m_close->setToolTip(u"Close Summary"_s);
    m_close->setAutoRaise(true);
    m_close->setIcon(QIcon::fromTheme(u"window-close"_s, style()->standardIcon(QStyle::SP_TitleBarCloseButton)));
    // Closing only hides the panel: the column and its last summary stay for the next show.
    connect(m_close, &QToolButton::clicked, this, &QWidget::hide);
    m_counts = new QLabel(this);
    m_counts->setObjectName(u"lblSummaryCounts"_s);
    m_counts->setAccessibleName(u"Rows and values"_s);

    // Made without a parent; the scroll area takes ownership in setWidget() below.
    auto *contents = new QWidget;
    contents->setObjectName(u"SummaryContents"_s);
    auto *contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    contentsLayout->setSpacing(1);
    // One bar per top value and one for the rest, made once and reused.
    for (int bar = 0; bar <= TopValueCount; ++bar) {
        auto *summaryBar = new SummaryBar(contents);
        summaryBar->setObjectName(u"SummaryBar%1"_s.arg(bar + 1));
        summaryBar->hide();
        // The bar's index is also its index into m_values.top, which requestValueFilter() relies
        // on.
        connect(summaryBar, &SummaryBar::clicked, this, [this, bar] { requestValueFilter(bar); });
        contentsLayout->addWidget(summaryBar);
        m_bars.append(summaryBar);
    }
    contentsLayout->addSpacing(8);
    m_timeTitle = new QLabel(contents);
    m_timeTitle->setObjectName(u"lblSummaryTime"_s);
    m_timeTitle->setAccessibleName(u"Records over time"_s);
    m_timeTitle->setWordWrap(true);
    contentsLayout->addWidget(m_timeTitle);
    m_timeChart = new TimeChart(contents);
    m_timeChart->setObjectName(u"TimeChart1"_s);
    // The chart reports only where the bucket starts; the filter terms come from the summary held
    // at the time of the click.
    connect(m_timeChart, &TimeChart::bucketClicked, this,
            [this](qint64 start) { emit timeFilterRequested(bucketTerms(m_times, start)); });
    contentsLayout->addWidget(m_timeChart);
    m_timeNote = new QLabel(contents);
    m_timeNote->setObjectName(u"lblSummaryTimeNote"_s);
    m_timeNote->setAccessibleName(u"Rows without a date and time"_s);
    m_timeNote->setWordWrap(true);
    contentsLayout->addWidget(m_timeNote);
    contentsLayout->addStretch(1);

    auto *scroller = new QScrollArea(this);
    scroller->setObjectName(u"SummaryScrollArea"_s);
    scroller->setAccessibleName(u"Summary"_s);
    scroller->setFrameShape(QFrame::NoFrame);
    // The contents follow the viewport's width, so without a horizontal scroll bar the bars and
    // wrapped notes have to fit into it.
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidget(contents);

    auto *heading = new QHBoxLayout;
    heading->addWidget(m_title, 1);
    heading->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->addLayout(heading);
    layout->addWidget(m_counts);
    layout->addWidget(scroller, 1);

    // Restarting a pending single-shot timer still gives one timeout, so several model signals in
    // one turn lead to one refresh.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(0);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        // Tested again at the timeout: the panel may have been hidden meanwhile, or a direct
        // refresh() may have cleared the mark.
        if (m_stale && isVisible())
            refresh();
    });
    connect(&model, &QAbstractItemModel::modelReset, this, &SummaryPanel::noteRowsChanged);
    connect(&model, &QAbstractItemModel::layoutChanged, this, &SummaryPanel::noteRowsChanged);
    connect(&model, &QAbstractItemModel::rowsInserted, this, &SummaryPanel::noteRowsChanged);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, &SummaryPanel::noteRowsChanged);
    connect(&model, &QAbstractItemModel::dataChanged, this, &SummaryPanel::noteRowsChanged);
    connect(&model, &QAbstractItemModel::headerDataChanged, this, &SummaryPanel::noteRowsChanged);
}

QSize SummaryPanel::sizeHint() const
{
    return {300, QFrame::sizeHint().height()};
}

void SummaryPanel::summarizeColumn(int column)
{
    m_column = column;
    // Refreshed before it is shown, so the former column's values do not flash up; as this clears
    // m_stale, the show event starts no second refresh.
    refresh();
    show();
}

void SummaryPanel::noteRowsChanged()
{
    // Marked even while hidden, so that showEvent() knows it has to catch up.
    m_stale = true;
    if (isVisible())
        m_refreshTimer.start();
}

void SummaryPanel::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (m_stale)
        m_refreshTimer.start();
}

void SummaryPanel::refresh()
{
    m_stale = false;
    // A column out of range, such as the initial -1 or one that a new table no longer has, leaves
    // the last summary standing.
    if (m_column < 0 || m_column >= m_model.columnCount())
        return;
    m_values = summarizeValues(m_model.shownRows(), m_column);
    m_times = summarizeTimes(m_model.shownRows());
    // Holds back painting until values and times both match the new summary.
    setUpdatesEnabled(false);
    showValues();
    showTimes();
    setUpdatesEnabled(true);
}

void SummaryPanel::showValues()
{
    const QString caption = m_model.columnCaption(m_column);
    m_title->setText(caption.isEmpty() ? u"Column %1"_s.arg(m_column + 1) : caption);
    m_counts->setText(counted(m_values.rows, u"row"_s, u"rows"_s) + u", "_s
                      + counted(m_values.distinct, u"value"_s, u"values"_s));
    // Scaled to the largest value: a rest larger than that fills its bar.
    const qint64 largest = m_values.top.empty() ? 1 : m_values.top.front().count;
    // With three top values and others left over, bars 0 to 2 take the values, bar 3 takes the
    // rest and the remaining ones are hidden.
    for (int bar = 0; bar < int(m_bars.size()); ++bar) {
        SummaryBar *summaryBar = m_bars[bar];
        if (size_t(bar) < m_values.top.size()) {
            const ValueCount &value = m_values.top[size_t(bar)];
            const bool empty = value.text.isEmpty();
            summaryBar->setBar(empty ? u"(empty)"_s : value.text, value.count, largest, !empty);
            summaryBar->show();
        } else if (size_t(bar) == m_values.top.size() && m_values.otherValues > 0) {
            summaryBar->setBar(u"(%1)"_s.arg(counted(m_values.otherValues, u"other value"_s, u"other values"_s)),
                               m_values.otherRows, largest, false);
            summaryBar->show();
        } else {
            summaryBar->hide();
        }
    }
}

void SummaryPanel::showTimes()
{
    m_timeChart->setSummary(m_times);
    m_timeChart->setVisible(m_times.isAvailable());
    // A negative index means that a column was not found, which is told apart from columns whose
    // rows hold nothing that parses.
    if (m_times.isAvailable())
        m_timeTitle->setText(u"Records per %1"_s.arg(bucketSizeName(m_times.size)));
    else if (m_times.dateColumn < 0 || m_times.timeColumn < 0)
        m_timeTitle->setText(u"No records over time: there is no Date and Time column."_s);
    else
        m_timeTitle->setText(u"No records over time: no row holds a date and time."_s);
    m_timeNote->setText(counted(m_times.unparsed, u"row"_s, u"rows"_s)
                        + u" without a date (yyyy-MM-dd) and time (HH:mm:ss)"_s);
    // The note only explains rows left out of a visible chart; without a chart the title already
    // gives the reason.
    m_timeNote->setVisible(m_times.isAvailable() && m_times.unparsed > 0);
}

void SummaryPanel::requestValueFilter(int bar)
{
    // The bar of the rest has the index top.size() and stops at the first test, which also keeps
    // the second from reading past the end.
    if (size_t(bar) >= m_values.top.size() || m_values.top[size_t(bar)].text.isEmpty())
        return;
    emit filterRequested(m_model.columnCaption(m_column), m_values.top[size_t(bar)].text);
}

QList<SummaryBar *> SummaryPanel::valueBars() const
{
    QList<SummaryBar *> shown;
    for (SummaryBar *bar : m_bars) {
        // isHidden() rather than isVisible(), which would be false for every bar while the panel
        // itself is hidden.
        if (!bar->isHidden())
            shown.append(bar);
    }
    return shown;
}

} // namespace lornet
