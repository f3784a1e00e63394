#pragma once

#include "lornet/answers/ColumnSummary.h"
#include "lornet/answers/ValueKind.h"

#include <QFrame>
#include <QList>
#include <QTimer>

class QComboBox;
class QLabel;
class QToolButton;

namespace lornet {

class ResultTableModel;
class SummaryBar;
class TimeChart;

// A side panel that summarizes one column of the result table over the rows
// it shows: its most frequent values as bars, largest first, the rest in one
// bar, each with its share of the rows and when it was first and last seen,
// and the records over time when the Date and Time columns parse. A column
// of addresses is grouped by address, port left out, unless another
// grouping is chosen (address and port, port, network). Copy Summary puts
// every value, not only those shown, on the clipboard as a table.
//
// While shown, it follows changes of the rows, of the rows shown and of the
// captions, once per turn of the event loop. Clicking a value bar or a time
// bar asks for the filter words that select its rows; the bars of the empty
// value and of the rest ask for nothing, as no filter word selects them.
class SummaryPanel final : public QFrame
{
    Q_OBJECT

public:
    explicit SummaryPanel(const ResultTableModel &model, QWidget *parent = nullptr);

    // Shows the panel with the summary of a column; another column than the
    // last one starts with the grouping that suits its kind.
    void summarizeColumn(int column);
    // Summarizes the rows as they are now.
    void refresh();

    int column() const { return m_column; }
    const ValueSummary &values() const { return m_values; }
    const TimeSummary &times() const { return m_times; }
    SummaryGrouping grouping() const { return m_values.grouping; }

    // The bars shown, top to bottom; the rest comes last.
    QList<SummaryBar *> valueBars() const;
    TimeChart *timeChart() const { return m_timeChart; }

    // The summary of all values of the column over the rows shown, grouped
    // as the panel groups them, as summaryTableText writes it.
    QString summaryText() const;

    // The filter word that selects the cells of a value as `grouping` groups
    // them, in the column of `caption`.
    static QString wordForValue(SummaryGrouping grouping, const QString &caption, const QString &value);
    // `text` narrowed by `words`: the words of `text` on `columns` give way
    // to them, the others stay as typed.
    static QString narrowedFilterText(QStringView text, const QStringList &captions, const QList<int> &columns,
                                      const QString &words);

    QSize sizeHint() const override;

signals:
    // The words that select exactly the `rows` rows of a bar among those
    // shown; they replace the filter's words on `columns`.
    void filterRequested(const QList<int> &columns, const QString &words, qint64 rows);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void noteRowsChanged();
    // The grouping for a column of the kind: the one chosen for a column of addresses, else by value.
    SummaryGrouping groupingFor(ValueKind kind) const;
    void showGroupingChoice(bool shown, SummaryGrouping grouping);
    void showValues();
    void showTimes();
    void requestValueFilter(int bar);
    void requestTimeFilter(qint64 start);
    void copySummary();

    const ResultTableModel &m_model;
    int m_column = -1;
    bool m_stale = false;
    // The grouping picked in the choice for the column; the one its kind suits until then.
    std::optional<SummaryGrouping> m_chosenGrouping;
    QTimer m_refreshTimer;
    ValueSummary m_values;
    TimeSummary m_times;

    QLabel *m_title;
    QToolButton *m_copy;
    QToolButton *m_close;
    QLabel *m_counts;
    QLabel *m_groupingLabel;
    QComboBox *m_grouping;
    QList<SummaryBar *> m_bars;
    QLabel *m_timeTitle;
    TimeChart *m_timeChart;
    QLabel *m_timeNote;
};

} // namespace lornet
