// The Analyze page's filter box over the result list, the status line, and
// the way from a row of the table to its record in the log pane.
#include "TForm5.h"

#include "ColumnLayoutGrid.h"
#include "LogPane.h"
#include "RecentFiles.h"
#include "ResultListView.h"
#include "ResultTableModel.h"
#include "WindowMessages.h"

#include "lornet/analysis/Error.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

// Gives the name the status line shows for the pane's encoding. None yields an empty string, which
// updateStatusLine() takes as a sign to leave the encoding out; the return after the switch does
// the same for a value outside the enumerators.
QString encodingName(TextEncoding encoding)
{
    switch (encoding) {
        case TextEncoding::None:
            return {};
        case TextEncoding::SystemCodePage:
            return u"Windows-1252"_s;
        case TextEncoding::Utf8:
            return u"UTF-8 with BOM"_s;
        case TextEncoding::Utf8WithoutMark:
            return u"UTF-8"_s;
        case TextEncoding::Utf16LittleEndian:
            return u"UTF-16 LE"_s;
        case TextEncoding::Utf16BigEndian:
            return u"UTF-16 BE"_s;
    }
    return {};
}

QString rowsText(qint64 shown, qint64 total)
{
    return u"%1 of %2 rows"_s.arg(shown).arg(total);
}

} // namespace

// Puts the filter box and its count above lstResult, which must exist already, and returns the
// area without a parent for the caller to place. The two actions do nothing until
// connectStatusLine() connects them.
QWidget *TForm5::createResultArea()
{
    edtFilter = new QLineEdit;
    edtFilter->setObjectName(u"edtFilter"_s);
    edtFilter->setAccessibleName(u"Filter rows"_s);
    edtFilter->setPlaceholderText(u"Filter rows (Ctrl+F)"_s);
    edtFilter->setToolTip(u"Words that every row shown contains. Caption:text looks in one column, "
                          u"Caption=text matches its whole cell (Caption=text* its start), "
                          u"-word hides the rows that contain it, \"two words\" is one word."_s);
    lblFilterCount = new QLabel;
    lblFilterCount->setObjectName(u"lblFilterCount"_s);

    auto *area = new QWidget;
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *filterRow = new QHBoxLayout;
    filterRow->setSpacing(8);
    filterRow->addWidget(edtFilter, 1);
    filterRow->addWidget(lblFilterCount);
    layout->addLayout(filterRow);
    layout->addWidget(lstResult, 1);

    // Ctrl+F while the Analyze page shows.
    FindRows1 = new QAction(u"Filter Rows"_s, this);
    FindRows1->setObjectName(u"FindRows1"_s);
    FindRows1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // This context needs the focus to be in a widget that holds the action or in one of its
    // children; connectStatusLine() adds it to tabAnalyze for that.
    FindRows1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Escape in the filter box empties it, as one edit that Ctrl+Z takes back.
    ClearFilter1 = new QAction(u"Clear Filter"_s, edtFilter);
    ClearFilter1->setObjectName(u"ClearFilter1"_s);
    ClearFilter1->setShortcut(QKeySequence(Qt::Key_Escape));
    // Answers only while edtFilter itself has the focus, so Escape keeps its usual meaning
    // elsewhere in the window.
    ClearFilter1->setShortcutContext(Qt::WidgetShortcut);
    edtFilter->addAction(ClearFilter1);
    return area;
}

// Both labels start hidden, and updateStatusLine() fills and shows them once there is something to
// report. StatusBar2 must exist before this runs.
void TForm5::createStatusLine()
{
    // Facts as permanent widgets on the right; the message area on the left
    // stays free for notices such as those about mails.
    lblStatusFacts = new QLabel(StatusBar2);
    lblStatusFacts->setObjectName(u"lblStatusFacts"_s);
    lblOutOfDate = new QLabel(StatusBar2);
    lblOutOfDate->setObjectName(u"lblOutOfDate"_s);
    QFont bold = lblOutOfDate->font();
    bold.setBold(true);
    lblOutOfDate->setFont(bold);
    StatusBar2->addPermanentWidget(lblStatusFacts);
    StatusBar2->addPermanentWidget(lblOutOfDate);
    lblStatusFacts->hide();
    lblOutOfDate->hide();
}

// Needs the widgets of createResultArea() and createStatusLine() as well as the settings fields
// and grid, so it runs after all of them are built.
void TForm5::connectStatusLine()
{
    tabAnalyze->addAction(FindRows1);
    connect(FindRows1, &QAction::triggered, this, [this] {
        edtFilter->setFocus(Qt::ShortcutFocusReason);
        edtFilter->selectAll();
    });
    connect(ClearFilter1, &QAction::triggered, edtFilter, &QLineEdit::clear);
    ResultTableModel &model = lstResult->resultModel();
    connect(edtFilter, &QLineEdit::textChanged, this, [this](const QString &text) {
        lstResult->resultModel().setFilterText(text);
        // The current row stays in view while it passes; else the rows start at the top.
        if (lstResult->currentIndex().isValid())
            lstResult->scrollTo(lstResult->currentIndex());
        else
            lstResult->scrollToTop();
    });
    connect(&model, &QAbstractItemModel::modelReset, this, &TForm5::updateFilterCount);
    connect(&model, &QAbstractItemModel::layoutChanged, this, &TForm5::updateFilterCount);
    connect(&model, &QAbstractItemModel::rowsInserted, this, &TForm5::updateFilterCount);
    // Writes the first count, since no model signal has come yet. The status line stays hidden, as
    // m_statusShown guards it.
    updateFilterCount();

    connect(lstResult, &QAbstractItemView::activated, this, &TForm5::showRecordOfRow);

    // Settings that differ from those of the last run make the table out of date.
    for (QLineEdit *edit : {edtSkipLines, edtDataLines, edtLineWidths})
        connect(edit, &QLineEdit::textChanged, this, &TForm5::updateStatusLine);
    QAbstractItemModel *grid = lstSettings->model();
    connect(grid, &QAbstractItemModel::dataChanged, this, &TForm5::updateStatusLine);
    connect(grid, &QAbstractItemModel::rowsInserted, this, &TForm5::updateStatusLine);
    connect(grid, &QAbstractItemModel::rowsRemoved, this, &TForm5::updateStatusLine);
    connect(grid, &QAbstractItemModel::modelReset, this, &TForm5::updateStatusLine);
}

// rowCount() is what passes the filter, storedRowCount() what the table holds in all. The status
// line repeats the same figures, so both are refreshed together.
void TForm5::updateFilterCount()
{
    const ResultTableModel &model = lstResult->resultModel();
    lblFilterCount->setText(rowsText(model.rowCount(), model.storedRowCount()));
    updateStatusLine();
}

// Lists why the table may not match the text and settings; an empty list means no known reason.
// Settings are compared as typed: changing 3 to 03 counts as a change, and typing the old text
// back removes the reason. Before the first run m_ranWith is empty, so settings give no reason.
QStringList TForm5::outOfDateReasons() const
{
    QStringList reasons;
    if (m_runFailed)
        reasons.append(u"the last run failed"_s);
    if (m_paneTooShort)
        reasons.append(u"the text has fewer lines than Skip first"_s);
    if (m_ranWith) {
        QStringList changed;
        if (edtSkipLines->text() != m_ranWith->skipLines)
            changed.append(u"Skip first"_s);
        if (edtDataLines->text() != m_ranWith->dataLines)
            changed.append(u"Data Record"_s);
        if (edtLineWidths->text() != m_ranWith->lineWidths)
            changed.append(u"Line widths"_s);
        if (lstSettings->layout().Strings() != m_ranWith->layoutEntries)
            changed.append(u"column layout"_s);
        if (!changed.isEmpty())
            reasons.append(changed.join(u", "_s) + u" changed"_s);
    }
    return reasons;
}

// Rebuilds the whole line from the current state, so any change can simply call it. An edited file
// may read "log.txt (edited), UTF-8 | 40 records | 12 of 40 rows".
void TForm5::updateStatusLine()
{
    if (!m_statusShown)
        return;
    QStringList facts;
    QString source = m_sourceName.isEmpty() ? u"pasted text"_s : m_sourceName;
    if (m_sourceEdited)
        source += u" (edited)"_s;
    if (const QString encoding = encodingName(mmoLogfile->fileEncoding()); !encoding.isEmpty())
        source += u", "_s + encoding;
    facts.append(source);
    if (m_ranWith) {
        QString records = u"%1 records"_s.arg(m_recordsRead);
        if (m_lastRecordIncomplete)
            records += u", last incomplete"_s;
        facts.append(records);
    }
    const ResultTableModel &model = lstResult->resultModel();
    facts.append(rowsText(model.rowCount(), model.storedRowCount()));
    lblStatusFacts->setText(facts.join(u" | "_s));
    lblStatusFacts->show();

    const QStringList reasons = outOfDateReasons();
    lblOutOfDate->setText(reasons.isEmpty() ? QString() : u"Out of date: "_s + reasons.join(u"; "_s));
    lblOutOfDate->setVisible(!reasons.isEmpty());
}

// Tells a load from an edit: while m_loadingSource is set, the new text is that source's own and
// counts as unedited. Without a source name the text stays "pasted text" and is not marked as
// edited.
void TForm5::noteTextChanged()
{
    m_statusShown = true;
    if (m_loadingSource) {
        m_sourceName = *m_loadingSource;
        m_sourceEdited = false;
    } else if (!m_sourceName.isEmpty()) {
        m_sourceEdited = true;
    }
    updateStatusLine();
}

// The reason stays until noteRunEnded() clears it.
void TForm5::notePaneTooShortForRun()
{
    m_paneTooShort = true;
    updateStatusLine();
}

// Records the settings a run starts with, even if it then fails, for outOfDateReasons() to compare
// against. The line itself is refreshed by noteRunEnded().
void TForm5::noteRunStarted()
{
    m_statusShown = true;
    m_ranWith = RunInputTexts{edtSkipLines->text(), edtDataLines->text(), edtLineWidths->text(),
                              lstSettings->layout().Strings()};
}

void TForm5::noteRunEnded(bool succeeded)
{
    m_runFailed = !succeeded;
    m_paneTooShort = false;
    if (succeeded) {
        // The run reads a record when a line follows its first line; the last
        // one read may be cut short by the end of the text.
        const qint64 dataLines = qMax<qint64>(1, m_run.DataLines());
        const qint64 skip = m_run.SkipLines();
        const qint64 lines = mmoLogfile->lineCount();
        // Counts the lines after the skipped ones that have another line behind them; only such a
        // line can begin a record.
        const qint64 firstsBeforeLast = lines - 1 - skip;
        // Rounds up, as a started record counts. With 3 skipped lines and 3 per record, 14 lines
        // give (10 + 2) / 3 = 4 records; 13 lines give 3, since the lone last line starts none.
        m_recordsRead = firstsBeforeLast > 0 ? (firstsBeforeLast + dataLines - 1) / dataLines : 0;
        // In the 14-line case 3 + 4 * 3 = 15 exceeds 14, so the fourth record is incomplete.
        m_lastRecordIncomplete = m_recordsRead > 0 && skip + m_recordsRead * dataLines > lines;
    }
    updateStatusLine();
}

void TForm5::noteLogFileLoaded(const QStringList &paths, const QString &displayName)
{
    m_statusShown = true;
    m_sourceName = displayName;
    m_sourceEdited = false;
    for (const QString &path : paths)
        m_recentLogs->add(path);
    fillRecentMenus();
    updateStatusLine();
}

// The saved file becomes the source, even for pasted text, so later edits are marked as edited.
void TForm5::noteLogFileSaved(const QString &path)
{
    m_statusShown = true;
    m_sourceName = QFileInfo(path).fileName();
    m_sourceEdited = false;
    m_recentLogs->add(path);
    fillRecentMenus();
    updateStatusLine();
}

void TForm5::showRecordOfRow(const QModelIndex &index)
{
    guarded([this, &index] {
        // The view's row counts only filtered rows; logRow() turns it into the row's place in
        // m_recordFirstLines.
        const int row = lstResult->resultModel().logRow(index.row());
        if (!index.isValid() || row < 0 || size_t(row) >= m_recordFirstLines.size())
            return;
        const qint64 first = m_recordFirstLines[size_t(row)];
        const qint64 begin = qMax<qint64>(first, 0);
        const qint64 count = first + qMax<qint64>(1, m_run.DataLines()) - begin;
        if (begin >= mmoLogfile->lineCount()) {
            StatusBar2->showMessage(windowMessages::recordGone());
            return;
        }
        mmoLogfile->selectLines(begin, count);
        updateCutAndCopy();
        // The lines are selected even when the table is out of date, with a warning; otherwise an
        // earlier notice is cleared.
        if (!outOfDateReasons().isEmpty())
            StatusBar2->showMessage(windowMessages::recordMayNotMatch());
        else
            StatusBar2->clearMessage();
    });
}

} // namespace lornet
