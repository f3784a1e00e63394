/*
 * Summarizes one column of the result table: its most frequent values as bars, and the records
 * over time as a chart. summarizeColumn() picks the column, and refresh() computes m_values and
 * m_times from the rows shown and then fills the widgets from them. Changes in the model only mark
 * the summary stale; a timer refreshes it later, and only while the panel is visible. Clicks on
 * bars and on the chart are looked up in the same m_values and m_times, turned into filter words
 * and emitted as filterRequested(), so the panel itself never changes the table.
 */
#include "SummaryPanel.h"

#include "AppIcons.h"
#include "ResultTableModel.h"
#include "SummaryBar.h"
#include "TimeChart.h"

#include "lornet/answers/RowFilter.h"
#include "lornet/answers/ValueKind.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

QString bucketSizeName(TimeBucketSize size)
{
    switch (size) {
        case TimeBucketSize::Minute:
            return u"minute"_s;
        case TimeBucketSize::Hour:
            return u"hour"_s;
        case TimeBucketSize::Day:
            return u"day"_s;
    }
    return {};
}

// The number is written as the locale writes it, and only exactly 1 takes the singular: "1 row",
// but "0 rows".
QString counted(qint64 count, const QString &one, const QString &many)
{
    return QLocale().toString(count) + u' ' + (count == 1 ? one : many);
}

// When a value was first and last seen: "2013-06-11 14:47:10 – 14:49:00",
// the date once when both share it; empty when unknown.
QString seenText(qint64 first, qint64 last)
{
    // One unknown end is enough to leave the whole text out, which also keeps the bar to a single
    // line.
    if (first == NoTime || last == NoTime)
        return {};
    const QString from = timeText(first);
    const QString to = timeText(last);
    if (from == to)
        return from;
    // "yyyy-MM-dd HH:mm:ss": the date is the first ten characters.
    return from + u" \u2013 "_s + (from.first(10) == to.first(10) ? to.sliced(11) : to);
}

// The choices of grouping for a column of addresses, in the order offered.
constexpr std::pair<SummaryGrouping, const char16_t *> AddressGroupings[] = {
    {SummaryGrouping::Address, u"Address"},
    {SummaryGrouping::AddressAndPort, u"Address and port"},
    {SummaryGrouping::Port, u"Port"},
    {SummaryGrouping::Network, u"Network"},
};

} // namespace

// The model is kept by reference and must outlive the panel. Widgets are built once here; later
// refreshes only change their contents and visibility.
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
    m_copy = new QToolButton(this);
    m_copy->setObjectName(u"btnCopySummary"_s);
    m_copy->setAccessibleName(u"Copy Summary"_s);
    m_copy->setToolTip(u"Copy Summary: every value with its records, share, first and last time, as a table"_s);
    m_copy->setAutoRaise(true);
    m_copy->setIcon(appIcon(AppIcon::Copy, style()));
    connect(m_copy, &QToolButton::clicked, this, &SummaryPanel::copySummary);
    m_close = new QToolButton(this);
    m_close->setObjectName(u"btnSummaryClose"_s);
    m_close->setAccessibleName(u"Close Summary"_s);
    m_close->setToolTip(u"Close Summary"_s);
    m_close->setAutoRaise(true);
    m_close->setIcon(QIcon::fromTheme(u"window-close"_s, style()->standardIcon(QStyle::SP_TitleBarCloseButton)));
    connect(m_close, &QToolButton::clicked, this, &QWidget::hide);
    m_counts = new QLabel(this);
    m_counts->setObjectName(u"lblSummaryCounts"_s);
    m_counts->setAccessibleName(u"Rows and values"_s);
    m_grouping = new QComboBox(this);
    m_grouping->setObjectName(u"cmbGrouping"_s);
    m_grouping->setAccessibleName(u"Group by"_s);
    m_grouping->setToolTip(u"How the addresses of the column are grouped"_s);
    for (const auto &[grouping, name] : AddressGroupings)
        m_grouping->addItem(QString::fromUtf16(name), int(grouping));
    m_groupingLabel = new QLabel(u"Group by"_s, this);
    m_groupingLabel->setObjectName(u"lblGrouping"_s);
    m_groupingLabel->setBuddy(m_grouping);
    // activated() comes from the user's choice only, not from setCurrentIndex(), so
    // showGroupingChoice() can set the box during a refresh without starting another one.
    connect(m_grouping, &QComboBox::activated, this, [this](int index) {
        // The choice is remembered even when it matches the grouping on display; only a different
        // one needs a new count.
        m_chosenGrouping = SummaryGrouping(m_grouping->itemData(index).toInt());
        if (m_chosenGrouping != m_values.grouping)
            refresh();
    });

    // Made without a parent, because the scroll area takes ownership in setWidget() below.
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
        // The bar's index is also the index of its value in m_values.top, which is how
        // requestValueFilter() finds what was clicked.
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
    connect(m_timeChart, &TimeChart::bucketClicked, this, &SummaryPanel::requestTimeFilter);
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
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidget(contents);

    auto *heading = new QHBoxLayout;
    heading->addWidget(m_title, 1);
    heading->addWidget(m_copy);
    heading->addWidget(m_close);
    auto *groupingRow = new QHBoxLayout;
    groupingRow->addWidget(m_groupingLabel);
    groupingRow->addWidget(m_grouping, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->addLayout(heading);
    layout->addWidget(m_counts);
    layout->addLayout(groupingRow);
    layout->addWidget(scroller, 1);

    // With an interval of zero the timer fires once control is back in the event loop, so a burst
    // of model signals ends in one refresh instead of one for each signal.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(0);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        // Checked again on firing: a direct refresh() may have done the work in the meantime, or
        // the panel may have been hidden. In the latter case m_stale stays set and showEvent()
        // starts the timer again.
        if (m_stale && isVisible())
            refresh();
    });
    // Besides the rows themselves, their order and the headers matter: the title, the filter words
    // and the copied table use the column's caption.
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
    // A chosen grouping belongs to its column. Another column starts from the default again, while
    // summarizing the same one anew keeps the choice.
    if (column != m_column)
        m_chosenGrouping.reset();
    m_column = column;
    // Refreshed before it is shown, so that the panel appears with the new contents and
    // showEvent() finds nothing stale to count a second time.
    refresh();
    show();
}

// Hidden, the panel only remembers that it is out of date, which spares counting rows nobody looks
// at.
void SummaryPanel::noteRowsChanged()
{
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

// The user's choice counts only for a column of addresses; any other column is grouped by its
// plain values, whatever m_chosenGrouping holds.
SummaryGrouping SummaryPanel::groupingFor(ValueKind kind) const
{
    if (kind != ValueKind::Address)
        return SummaryGrouping::Value;
    return m_chosenGrouping.value_or(SummaryGrouping::Address);
}

// Counts and redraws at once, and blocks until the second thread is done too. A column the model
// does not have leaves the bars and the chart as they were.
void SummaryPanel::refresh()
{
    m_stale = false;
    if (m_column < 0 || m_column >= m_model.columnCount())
        return;
    const ShownRows rows = m_model.shownRows();
    // The column's kind, read from all its cells, and the records over time
    // come from a thread of their own while the values are counted as the
    // first filled cell suggests; a guess proved wrong is counted again.
    // Nothing changes the rows until both are done.
    const ResultTableModel &model = m_model;
    // The thread reads the model through a reference and has its own copy of `rows`. That holds
    // because this method waits for the result before it returns.
    QFuture<std::pair<ValueKind, TimeSummary>> aside = QtConcurrent::run(
        [&model, column = m_column, rows] { return std::pair(model.columnKind(column), summarizeTimes(rows)); });
    // Stays Text when the column has no filled cell. If the first filled cell is an address, the
    // guess is Address, and the count below uses the chosen address grouping or the default.
    ValueKind guessed = ValueKind::Text;
    for (int row = 0; row < rows.count; ++row) {
        if (const CellText cell = rows.cell(row, m_column); !cell.isEmpty()) {
            guessed = isAddress(cell) ? ValueKind::Address : ValueKind::Text;
            break;
        }
    }
    m_values = summarizeValues(rows, m_column, TopValueCount, groupingFor(guessed));
    // Waits for the thread to finish.
    const auto [kind, times] = aside.takeResult();
    m_times = times;
    const SummaryGrouping grouping = groupingFor(kind);
    // The groupings are compared, not the kinds, as only the grouping affects the count. If the
    // first cell was an address but the column as a whole is not of that kind, the guess gave an
    // address grouping, the kind gives Value, and the values are counted again.
    if (grouping != m_values.grouping)
        m_values = summarizeValues(rows, m_column, TopValueCount, grouping);
    // Keeps the panel from painting half-changed contents while bars are set, shown and hidden one
    // after another.
    setUpdatesEnabled(false);
    showGroupingChoice(grouping != SummaryGrouping::Value, grouping);
    showValues();
    showTimes();
    setUpdatesEnabled(true);
}

// The box is set to the grouping in use, found by the number stored with each item. When hidden it
// keeps its last entry, since Value is not among its items.
void SummaryPanel::showGroupingChoice(bool shown, SummaryGrouping grouping)
{
    if (shown)
        m_grouping->setCurrentIndex(m_grouping->findData(int(grouping)));
    m_grouping->setVisible(shown);
    m_groupingLabel->setVisible(shown);
}

// Takes the first entry of m_values.top as the largest, so the order in which the values come
// matters for the length of the bars.
void SummaryPanel::showValues()
{
    const QString caption = m_model.columnCaption(m_column);
    m_title->setText(caption.isEmpty() ? u"Column %1"_s.arg(m_column + 1) : caption);
    m_counts->setText(counted(m_values.rows, u"row"_s, u"rows"_s) + u", "_s
                      + counted(m_values.distinct, u"value"_s, u"values"_s));
    // Without a port a cell falls in the empty group of ports, as an empty cell does.
    const QString emptyLabel = m_values.grouping == SummaryGrouping::Port ? u"(none)"_s : u"(empty)"_s;
    // Scaled to the largest value: a rest larger than that fills its bar.
    const qint64 largest = m_values.top.empty() ? 1 : m_values.top.front().count;
    // There is one bar more than top values can fill. With 3 top values and 5 others, bars 0 to 2
    // show the values, bar 3 shows the rest, and the remaining bars are hidden.
    for (int bar = 0; bar < int(m_bars.size()); ++bar) {
        SummaryBar *summaryBar = m_bars[bar];
        if (size_t(bar) < m_values.top.size()) {
            const ValueCount &value = m_values.top[size_t(bar)];
            // Empty cells are counted and shown under a label of their own, but their bar is not
            // clickable, as there is no text to build a filter word from.
            const bool empty = value.text.isEmpty();
            summaryBar->setBar(empty ? emptyLabel : value.text, value.count, largest, m_values.rows, !empty,
                               seenText(value.first, value.last));
            summaryBar->show();
        } else if (size_t(bar) == m_values.top.size() && m_values.otherValues > 0) {
            // The rest stands for many values at once, so it cannot be clicked and gets no times.
            // Its share is still taken of all rows.
            summaryBar->setBar(u"(%1)"_s.arg(counted(m_values.otherValues, u"other value"_s, u"other values"_s)),
                               m_values.otherRows, largest, m_values.rows, false);
            summaryBar->show();
        } else {
            summaryBar->hide();
        }
    }
}

// The title always says something: the size of a time bucket, or why there is no chart, where a
// missing column is told apart from columns without a usable time.
void SummaryPanel::showTimes()
{
    m_timeChart->setSummary(m_times);
    m_timeChart->setVisible(m_times.isAvailable());
    if (m_times.isAvailable())
        m_timeTitle->setText(u"Records per %1"_s.arg(bucketSizeName(m_times.size)));
    else if (m_times.dateColumn < 0 || m_times.timeColumn < 0)
        m_timeTitle->setText(u"No records over time: there is no Date and Time column."_s);
    else
        m_timeTitle->setText(u"No records over time: no row holds a date and time."_s);
    m_timeNote->setText(counted(m_times.unparsed, u"row"_s, u"rows"_s)
                        + u" without a date (yyyy-MM-dd) and time (HH:mm:ss)"_s);
    // Rows left out are mentioned only beside a chart; without one the title already gives the
    // reason.
    m_timeNote->setVisible(m_times.isAvailable() && m_times.unparsed > 0);
}

void SummaryPanel::requestValueFilter(int bar)
{
    // A bar that is not clickable can still emit clicked(). The rest has the index
    // m_values.top.size() and the empty value has no text, so both end here.
    if (size_t(bar) >= m_values.top.size() || m_values.top[size_t(bar)].text.isEmpty())
        return;
    const ValueCount &value = m_values.top[size_t(bar)];
    emit filterRequested({m_column}, wordForValue(m_values.grouping, m_model.columnCaption(m_column), value.text),
                         value.count);
}

void SummaryPanel::requestTimeFilter(qint64 start)
{
    // The chart names a bucket by its start. One that is not in the current m_times is ignored.
    const auto bucket = std::find_if(m_times.buckets.begin(), m_times.buckets.end(),
                                     [start](const TimeBucket &candidate) { return candidate.start == start; });
    if (bucket == m_times.buckets.end())
        return;
    // The date whole, the time by its leading digits.
    const FilterTerms terms = bucketTerms(m_times, start);
    QStringList words;
    for (qsizetype i = 0; i < terms.size(); ++i) {
        const auto &[caption, value] = terms.at(i);
        words.append(i == 0 ? RowFilter::exactWordFor(caption, value) : RowFilter::prefixWordFor(caption, value));
    }
    // The words on the date and on the time give way to these (a day's bar
    // has none on the time).
    emit filterRequested({m_times.dateColumn, m_times.timeColumn}, words.join(u' '), bucket->count);
}

// Each grouping needs its own kind of word, so that the filter finds the cells that were counted
// together. Cases that break out of the switch fall back to the exact word at the end.
QString SummaryPanel::wordForValue(SummaryGrouping grouping, const QString &caption, const QString &value)
{
    switch (grouping) {
        case SummaryGrouping::Value:
            break;
        case SummaryGrouping::Address:
            return RowFilter::addressWordFor(caption, value);
        case SummaryGrouping::AddressAndPort: {
            // An address word without a port takes the address with any port;
            // this group holds the cells without one, which its text, quoted, finds.
            const std::optional<ParsedAddress> address = parseAddress(value);
            const QString word = RowFilter::exactWordFor(caption, value);
            if (address && !address->port && !caption.isEmpty() && word.endsWith(value))
                return word.chopped(value.size()) + u'"' + value + u'"';
            return word;
        }
        case SummaryGrouping::Port: {
            bool isNumber = false;
            const uint port = value.toUInt(&isNumber);
            // The order of the tests matters: an empty value is no number, so front() is not
            // reached for it. The digit test turns down text such as " 80", which toUInt()
            // accepts, and 70000 exceeds the port range; both get an exact word instead.
            if (isNumber && port <= 0xFFFF && value.front().isDigit())
                return RowFilter::portWordFor(caption, quint16(port));
            break;
        }
        case SummaryGrouping::Network:
            return RowFilter::networkWordFor(caption, value);
    }
    return RowFilter::exactWordFor(caption, value);
}

// Removes the words on the given columns from the filter text and adds the new ones at the end, so
// a second click on the same column replaces the first filter instead of adding to it. Words on
// other columns stay.
QString SummaryPanel::narrowedFilterText(QStringView text, const QStringList &captions, const QList<int> &columns,
                                         const QString &words)
{
    QString narrowed = text.trimmed().toString();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // A negative column is one the table lacks and has no words to remove.
        if (columns[i] >= 0)
            narrowed = RowFilter::replacingColumnWords(narrowed, captions, columns[i], QString());
    }
    // Without new words the result is just the text with those columns' words removed.
    if (words.isEmpty())
        return narrowed;
    return narrowed.isEmpty() ? words : narrowed + u' ' + words;
}

// Counts the rows anew, passing -1 where refresh() passes TopValueCount, because the copy is to
// hold every value and not just those with a bar. The grouping is the one last shown, so the copy
// matches the panel.
QString SummaryPanel::summaryText() const
{
    if (m_column < 0 || m_column >= m_model.columnCount())
        return {};
    const QString caption = m_model.columnCaption(m_column);
    return summaryTableText(summarizeValues(m_model.shownRows(), m_column, -1, m_values.grouping),
                            caption.isEmpty() ? u"Column %1"_s.arg(m_column + 1) : caption);
}

void SummaryPanel::copySummary()
{
    QGuiApplication::clipboard()->setText(summaryText());
}

QList<SummaryBar *> SummaryPanel::valueBars() const
{
    QList<SummaryBar *> shown;
    for (SummaryBar *bar : m_bars) {
        // isHidden() asks about the bar itself. isVisible() would be false for all bars whenever
        // the panel is hidden.
        if (!bar->isHidden())
            shown.append(bar);
    }
    return shown;
}

} // namespace lornet
