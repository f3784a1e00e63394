#pragma once

#include "lornet/answers/ColumnSummary.h"

#include <QFrame>
#include <QList>
#include <QTimer>

class QLabel;
class QToolButton;

namespace lornet {

class ResultTableModel;
class SummaryBar;
class TimeChart;

// A side panel that summarizes one column of the result table over the rows
// it shows: its most frequent values as bars, largest first, the rest in one
// bar, and the records over time when the Date and Time columns parse.
// While shown, it follows changes of the rows, of the rows shown and of the
// captions, once per turn of the event loop. Clicking a value bar or a time
// bar asks for a filter; the bars of the empty value and of the rest ask for
// nothing, as no filter word selects them.
class SummaryPanel final : public QFrame
{
    Q_OBJECT

public:
    explicit SummaryPanel(const ResultTableModel &model, QWidget *parent = nullptr);

    // Shows the panel with the summary of a column.
    void summarizeColumn(int column);
    // Summarizes the rows as they are now.
    void refresh();

    int column() const { return m_column; }
    const ValueSummary &values() const { return m_values; }
    const TimeSummary &times() const { return m_times; }

    // The bars shown, top to bottom; the rest comes last.
    QList<SummaryBar *> valueBars() const;
    TimeChart *timeChart() const { return m_timeChart; }

    QSize sizeHint() const override;

signals:
    void filterRequested(const QString &caption, const QString &value);
    // The caption and value of each word; all must hold.
    void timeFilterRequested(const lornet::FilterTerms &terms);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void noteRowsChanged();
    void showValues();
    void showTimes();
    void requestValueFilter(int bar);

    const ResultTableModel &m_model;
    int m_column = -1;
    bool m_stale = false;
    QTimer m_refreshTimer;
    ValueSummary m_values;
    TimeSummary m_times;

    QLabel *m_title;
    QToolButton *m_close;
    QLabel *m_counts;
    QList<SummaryBar *> m_bars;
    QLabel *m_timeTitle;
    TimeChart *m_timeChart;
    QLabel *m_timeNote;
};

} // namespace lornet
