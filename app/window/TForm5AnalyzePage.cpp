// The Analyze page: the log pane, its edit and file commands, the run, the
// result list's Copy Rows and Export Table, the filter box's history and
// notices, and the column summary's drill-down.
#include "TForm5.h"

#include "AppIcons.h"
#include "ColumnLayoutGrid.h"
#include "DamageBar.h"
#include "LogFileDropFilter.h"
#include "LogLoader.h"
#include "LogPane.h"
#include "PageToolBar.h"
#include "PreparedTable.h"
#include "RecordStarts.h"
#include "ResultListView.h"
#include "ResultTableExport.h"
#include "ResultTableModel.h"
#include "SummaryPanel.h"
#include "TextFileDialog.h"
#include "WaitCursor.h"
#include "WindowMessages.h"

#include "lornet/analysis/Error.h"
#include "lornet/analysis/LogDamage.h"
#include "lornet/analysis/LogShape.h"
#include "lornet/analysis/Messages.h"
#include "lornet/logfile/LoadProgress.h"
#include "lornet/logfile/LogText.h"
#include "lornet/mail/CombinedLogFiles.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QFuture>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScopeGuard>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <new>
#include <optional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

constexpr int LogPaneHeight = 143;
constexpr int MinimumPaneHeight = 80;
// After a pause in typing this long, the text typed is a filter to come back to.
constexpr int FilterPauseMilliseconds = 1000;

// The columns Copy Rows and Export Table write: those the last run filled, all before any run.
int columnsToWrite(const AnalysisRun &run, const ResultTableModel &model)
{
    const int used = int(run.ArraySize());
    return used <= 0 ? model.columnCount() : qMin(used, model.columnCount());
}

const QString &logFileFilter()
{
    static const QString filter = u"Textfile (*.txt)|*.txt|Logfile (*.log)|*.log|All Files (*.*)|*.*"_s;
    return filter;
}

// Keeps a widget from repainting until the scope ends, then repaints it once.
class RepaintSuspension
{
public:
    explicit RepaintSuspension(QWidget *widget)
        : m_widget(widget)
    {
        m_widget->setUpdatesEnabled(false);
    }
    ~RepaintSuspension() { m_widget->setUpdatesEnabled(true); }
    RepaintSuspension(const RepaintSuspension &) = delete;
    RepaintSuspension &operator=(const RepaintSuspension &) = delete;

private:
    QWidget *m_widget;
};

// A text this much shorter than the one it replaced hands the freed memory back.
constexpr qsizetype ReleaseAfterShrinkingBy = 16 * 1024 * 1024;
// A text of this many lines or more has its mail damage looked for beside the run.
constexpr qint64 InspectBesideFrom = 300'000;

// Returns the heap's free pages to the system: after a big text and its table
// are gone, the allocator would otherwise keep much of their memory.
void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// A borderless holder that keeps margins around one control.
QWidget *withMargins(QWidget *control, int left, int top, int right, int bottom)
{
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(left, top, right, bottom);
    layout->addWidget(control);
    return holder;
}

// Lines read by a run on the loader's worker: counts them on the load's
// progress and stops the run at a cancel.
class CountedLines final : public LineSource
{
public:
    CountedLines(LineSource &lines, LoadProgress &progress)
        : m_lines(lines)
        , m_progress(progress)
        , m_count(lines.lineCount())
    {
        m_progress.setTotal(m_count);
    }
    qint64 lineCount() const override { return m_count; }
    QStringView line(qint64 index) override
    {
        if ((index & (Step - 1)) == 0) {
            m_progress.throwIfCancelled();
            m_progress.advance(qBound<qint64>(0, index - m_counted, m_count));
            m_counted = qMax(m_counted, index);
        }
        return m_lines.line(index);
    }
    bool holdsAllLines() const override { return true; }
    bool readsInParallel() const override { return m_lines.readsInParallel(); }
    QStringView readLine(qint64 index, QString &buffer) override
    {
        countStep(index);
        return m_lines.readLine(index, buffer);
    }
    bool keepsLatin1() const override { return m_lines.keepsLatin1(); }
    QLatin1StringView latin1Line(qint64 index) override
    {
        countStep(index);
        return m_lines.latin1Line(index);
    }

private:
    static constexpr qint64 Step = 1 << 16;
    // For lines read on several threads: each counts the steps it reaches.
    void countStep(qint64 index)
    {
        if ((index & (Step - 1)) == 0) {
            m_progress.throwIfCancelled();
            m_progress.advance(qMin(Step, m_count - index));
        }
    }

    LineSource &m_lines;
    LoadProgress &m_progress;
    const qint64 m_count;
    qint64 m_counted = 0;
};

} // namespace

// A big file's text made ready on the loader's worker: its lines read into a
// line store for the pane and, unless the pane is to start no run, the run
// the change will start, made on a copy of the window's run into a table
// that the result list then takes over at once, and the mail damage the
// window looks for after a run that succeeded.
struct PreparedLoad
{
    EditableLines lines;
    bool linesRead = false;
    bool ran = false;
    AnalysisRun run;
    std::unique_ptr<PreparedTable> table;
    bool rowsCleared = false;
    std::vector<qint64> firstLines;
    std::exception_ptr error;
    DamageFindings damage;
};

QWidget *TForm5::createAnalyzePage()
{
    const auto [page, pageLayout, toolBar] = createToolBarPage(u"tabAnalyze"_s, u"ToolBar1"_s, u"Logfile"_s);
    ToolButton1 = toolBar->addButton(u"ToolButton1"_s, appIcon(AppIcon::Open, style()), u"Load a Logfile from Disk"_s);
    ToolButton2 = toolBar->addButton(u"ToolButton2"_s, appIcon(AppIcon::Save, style()), u"Save the Logfile to Disk"_s);
    toolBar->addSeparator();
    ToolButton8 = toolBar->addButton(u"ToolButton8"_s, appIcon(AppIcon::Analyze, style()), u"Analyze Logfile"_s);
    ToolButton8->setEnabled(false);
    ToolBar1 = toolBar;

    Panel2 = new QWidget(page);
    Panel2->setObjectName(u"Panel2"_s);
    auto *panelLayout = new QVBoxLayout(Panel2);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(Panel2, 1);

    mmoLogfile = new LogPane;
    mmoLogfile->setMinimumHeight(MinimumPaneHeight);
    lstResult = new ResultListView;
    lstResult->setAccessibleName(u"Results"_s);
    lstResult->setMinimumHeight(MinimumPaneHeight);
    // The column summary, right of the list, hidden until a column is summarized.
    pnlSummary = new SummaryPanel(lstResult->resultModel());
    pnlSummary->hide();
    Splitter3 = new QSplitter(Qt::Horizontal);
    Splitter3->setObjectName(u"Splitter3"_s);
    Splitter3->setChildrenCollapsible(false);
    // The filter box and the list; the mail damage bar goes above the list there.
    QWidget *resultArea = createResultArea();
    addFilterControls(resultArea);
    Splitter3->addWidget(resultArea);
    Splitter3->addWidget(pnlSummary);
    Splitter3->setStretchFactor(0, 1);
    Splitter3->setStretchFactor(1, 0);

    // The splitter bar keeps 4 pixels of space above and below it.
    constexpr int BarSpace = 4;
    Splitter1 = new QSplitter(Qt::Vertical, Panel2);
    Splitter1->setObjectName(u"Splitter1"_s);
    Splitter1->setHandleWidth(3);
    Splitter1->setOpaqueResize(true);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(withMargins(mmoLogfile, 10, 10, 10, 5 + BarSpace));
    Splitter1->addWidget(withMargins(Splitter3, 10, BarSpace + 5, 10, 10));
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({10 + LogPaneHeight + 5 + BarSpace, 1000});
    panelLayout->addWidget(Splitter1);
    return page;
}

void TForm5::connectAnalyzePage()
{
    connect(ToolButton1, &QToolButton::clicked, this, &TForm5::Open1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &TForm5::Save1Click);
    connect(ToolButton8, &QToolButton::clicked, this, &TForm5::Analyze1Click);
    connect(mmoLogfile, &LogPane::changed, this, &TForm5::mmoLogfileChange);
    connect(mmoLogfile, &LogPane::clicked, this, &TForm5::mmoLogfileClick);
    connect(mmoLogfile, &LogPane::keyUp, this, &TForm5::mmoLogfileKeyUp);
    connect(mmoLogfile, &LogPane::mouseUp, this, &TForm5::mmoLogfileMouseUp);
    connect(new LogFileDropFilter(mmoLogfile), &LogFileDropFilter::filesDropped, this, &TForm5::openLogFiles);
    // A sort worked out beside the window fails as a handler would.
    connect(lstResult, &ResultListView::sortFailed, this, &TForm5::showError);
    m_logLoader = new LogLoader(this);
    // The result list's context menu.
    m_exportTableDialog = new TextFileDialog(TextFileDialog::Kind::Save, this, u"ExportTableDialog"_s);
    connect(lstResult->copyRowsAction(), &QAction::triggered, this, &TForm5::CopyRows1Click);
    connect(lstResult->exportTableAction(), &QAction::triggered, this, &TForm5::ExportTable1Click);
    connect(lstResult, &ResultListView::summarizeColumnRequested, this, [this](int column) {
        const bool opening = pnlSummary->isHidden();
        pnlSummary->summarizeColumn(column);
        // A splitter gives a widget shown again the width it had hidden: none.
        if (opening)
            Splitter3->setSizes({Splitter3->width() - pnlSummary->sizeHint().width(), pnlSummary->sizeHint().width()});
    });
    // A bar's click narrows the filter to exactly its rows.
    connect(pnlSummary, &SummaryPanel::filterRequested, this, &TForm5::narrowFilter);
    connectFilterControls();
}

void TForm5::addFilterControls(QWidget *resultArea)
{
    FilterBack1 = new QAction(u"Previous Filter"_s, this);
    FilterBack1->setObjectName(u"FilterBack1"_s);
    FilterBack1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    FilterBack1->setToolTip(u"Previous filter (Alt+Left)"_s);
    FilterBack1->setIcon(QIcon::fromTheme(u"go-previous"_s, style()->standardIcon(QStyle::SP_ArrowBack)));
    FilterForward1 = new QAction(u"Next Filter"_s, this);
    FilterForward1->setObjectName(u"FilterForward1"_s);
    FilterForward1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    FilterForward1->setToolTip(u"Next filter (Alt+Right)"_s);
    FilterForward1->setIcon(QIcon::fromTheme(u"go-next"_s, style()->standardIcon(QStyle::SP_ArrowForward)));
    // The keys work from the filter box, the list and the summary beside it.
    for (QAction *action : {FilterBack1, FilterForward1})
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    const auto makeButton = [](QAction *action, const QString &objectName, const QString &accessibleName) {
        auto *button = new QToolButton;
        button->setObjectName(objectName);
        button->setDefaultAction(action);
        button->setAccessibleName(accessibleName);
        button->setAutoRaise(true);
        return button;
    };
    btnFilterBack = makeButton(FilterBack1, u"btnFilterBack"_s, u"Previous filter"_s);
    btnFilterForward = makeButton(FilterForward1, u"btnFilterForward"_s, u"Next filter"_s);
    lblFilterNotice = new QLabel;
    lblFilterNotice->setObjectName(u"lblFilterNotice"_s);
    lblFilterNotice->setAccessibleName(u"Filter notice"_s);
    lblFilterNotice->hide();

    // The buttons before the filter box, the notice right after it.
    for (auto *row : resultArea->findChildren<QHBoxLayout *>()) {
        const int at = row->indexOf(edtFilter);
        if (at < 0)
            continue;
        row->insertWidget(at + 1, lblFilterNotice);
        auto *steps = new QHBoxLayout;
        steps->setSpacing(0);
        steps->addWidget(btnFilterBack);
        steps->addWidget(btnFilterForward);
        row->insertLayout(at, steps);
        break;
    }
}

void TForm5::connectFilterControls()
{
    Splitter3->addAction(FilterBack1);
    Splitter3->addAction(FilterForward1);
    QTimer *const pause = &m_filterPause;
    connect(FilterBack1, &QAction::triggered, pause, [this] { stepFilterHistory(true); });
    connect(FilterForward1, &QAction::triggered, pause, [this] { stepFilterHistory(false); });

    // A filter counts as applied when the typing pauses, when Enter ends it or the
    // box loses the focus, and before a step through the history or a drill-down.
    m_filterPause.setSingleShot(true);
    m_filterPause.setInterval(FilterPauseMilliseconds);
    connect(pause, &QTimer::timeout, pause, [this] { noteFilterInEffect(); });
    connect(edtFilter, &QLineEdit::textChanged, pause, [this] {
        if (!m_steppingFilterHistory)
            m_filterPause.start();
        updateFilterHistoryButtons();
    });
    connect(edtFilter, &QLineEdit::editingFinished, pause, [this] { noteFilterInEffect(); });
    m_filterHistory.record(edtFilter->text());
    updateFilterHistoryButtons();

    // The model parses the filter text whenever it or the captions change, and then lays out its rows again.
    const ResultTableModel &model = lstResult->resultModel();
    connect(&model, &QAbstractItemModel::layoutChanged, pause, [this] { updateFilterNotice(); });
    connect(&model, &QAbstractItemModel::modelReset, pause, [this] { updateFilterNotice(); });
    connect(&model, &QAbstractItemModel::headerDataChanged, pause, [this] { updateFilterNotice(); });
}

void TForm5::noteFilterInEffect()
{
    m_filterPause.stop();
    m_filterHistory.record(edtFilter->text());
    updateFilterHistoryButtons();
}

void TForm5::stepFilterHistory(bool back)
{
    noteFilterInEffect();
    const std::optional<QString> text = back ? m_filterHistory.back() : m_filterHistory.forward();
    if (!text)
        return;
    m_steppingFilterHistory = true;
    const auto stepped = qScopeGuard([this] { m_steppingFilterHistory = false; });
    edtFilter->setText(*text);
}

void TForm5::updateFilterHistoryButtons()
{
    // A text typed since the last filter applied is the next one to go back from.
    const bool typed = edtFilter->text() != m_filterHistory.current();
    FilterBack1->setEnabled(typed || m_filterHistory.canGoBack());
    FilterForward1->setEnabled(!typed && m_filterHistory.canGoForward());
}

void TForm5::updateFilterNotice()
{
    const QString notice = unknownCaptionNotice(lstResult->resultModel().filter().unknownCaptions());
    lblFilterNotice->setText(notice);
    lblFilterNotice->setVisible(!notice.isEmpty());
}

void TForm5::narrowFilter(const QList<int> &columns, const QString &words, qint64 rows)
{
    guarded([&] {
        noteFilterInEffect();
        const ResultTableModel &model = lstResult->resultModel();
        const QString typed = edtFilter->text();
        edtFilter->setText(SummaryPanel::narrowedFilterText(typed, model.shownRows().captions, columns, words));
        // A word given way may have held back some of the value's rows (one on
        // the port, when the bar is an address; one on the minutes, when it is
        // an hour): then every word stays.
        if (model.rowCount() != rows) {
            const QString kept = typed.trimmed();
            edtFilter->setText(kept.isEmpty() ? words : kept + u' ' + words);
        }
        noteFilterInEffect();
    });
}

void TForm5::runAnalysis(PreparedLoad *prepared)
{
    noteRunStarted();
    if (prepared) {
        // The run's counts, as the run set them, and its rows and columns as it left them.
        m_run = prepared->run;
        const auto keepFirstLines = [this, prepared] {
            if (prepared->rowsCleared)
                m_recordFirstLines = std::move(prepared->firstLines);
        };
        try {
            prepared->table->applyTo(*lstResult);
            if (prepared->error)
                std::rethrow_exception(prepared->error);
        } catch (...) {
            keepFirstLines();
            noteRunEnded(false);
            m_damageBar->withdraw();
            throw;
        }
        keepFirstLines();
        noteRunEnded(true);
        m_damageBar->showFindings(prepared->damage);
        return;
    }
    // The mail damage inspection reads the lines the run reads: for a big
    // text kept one byte a character it reads them beside the run, in the
    // shape the run is to read, and counts when the run read that shape.
    std::optional<LogShape> besideShape;
    QFuture<DamageFindings> beside;
    if (mmoLogfile->keepsLatin1() && mmoLogfile->lineCount() >= InspectBesideFrom) {
        besideShape = logShape(edtSkipLines->text(), edtDataLines->text(), edtLineWidths->text());
        if (besideShape) {
            LogPane *pane = mmoLogfile;
            beside = QtConcurrent::run([pane, shape = *besideShape] { return inspectLogDamage(*pane, shape); });
        }
    }
    // The text stays as it is until the inspection beside has ended.
    const auto besideEnded = qScopeGuard([&beside] { beside.waitForFinished(); });
    // Notes where each row's record begins, for the way from a row to its lines.
    RecordStarts starts(m_run, *mmoLogfile, *lstResult);
    const auto keepRecordStarts = [this, &starts] {
        if (starts.rowsCleared())
            m_recordFirstLines = starts.takeFirstLines();
    };
    try {
        m_run.run({edtSkipLines->text(), edtDataLines->text(), lstSettings->layout(), edtLineWidths->text()}, starts,
                  starts, *lstResult);
    } catch (...) {
        keepRecordStarts();
        noteRunEnded(false);
        m_damageBar->withdraw();
        throw;
    }
    keepRecordStarts();
    noteRunEnded(true);
    const LogShape readShape = LogShape::ofLastRun(m_run);
    if (beside.isValid() && besideShape->skipLines == readShape.skipLines
        && besideShape->dataLines == readShape.dataLines && besideShape->lineWidths == readShape.lineWidths)
        m_damageBar->showFindings(beside.result());
    else
        showMailDamage();
}

void TForm5::Analyze1Click()
{
    guarded([this] { runAnalysis(); });
}

void TForm5::CopyRows1Click()
{
    guarded([this] {
        const std::vector<int> rows = lstResult->rowsToCopy();
        const WaitCursor waiting(qsizetype(rows.size()));
        const ResultTableModel &model = lstResult->resultModel();
        QGuiApplication::clipboard()->setText(rowsAsTabSeparatedText(model, rows, columnsToWrite(m_run, model)));
    });
}

void TForm5::ExportTable1Click()
{
    guarded([this] {
        TextFileDialog &dialog = *m_exportTableDialog;
        dialog.setDefaultExtension(u"csv"_s);
        dialog.setFileName(u"table.csv"_s);
        dialog.setFilter(u"CSV file (*.csv)|*.csv|All Files (*.*)|*.*"_s);
        dialog.prepareDialog().setWindowTitle(u"Export Table"_s);
        if (!dialog.exec())
            return;
        const ResultTableModel &model = lstResult->resultModel();
        const WaitCursor waiting(model.rowCount());
        exportRowsAsCsv(model, columnsToWrite(m_run, model), dialog.fileName());
        StatusBar2->showMessage(windowMessages::exportedRows(model.rowCount(), dialog.fileName()));
    });
}

void TForm5::mmoLogfileChange()
{
    noteTextChanged();
    const std::shared_ptr<PreparedLoad> prepared = std::exchange(m_preparedLoad, nullptr);
    guarded([this, &prepared] {
        // After a run, a text shorter than its skip count starts none.
        if (mmoLogfile->lineCount() < m_run.SkipLines()) {
            notePaneTooShortForRun();
            return;
        }
        Analyze1->setEnabled(true);
        runAnalysis(prepared && prepared->ran ? prepared.get() : nullptr);
        ToolButton8->setEnabled(Analyze1->isEnabled());
    });
}

void TForm5::mmoLogfileClick()
{
    guarded([this] {
        if (!bAllSelected)
            selectAllLogText();
    });
}

void TForm5::mmoLogfileKeyUp()
{
    updateCutAndCopy();
}

void TForm5::mmoLogfileMouseUp()
{
    updateCutAndCopy();
}

void TForm5::updateCutAndCopy()
{
    const bool hasSelection = mmoLogfile->selectionLength() > 0;
    Copy1->setEnabled(hasSelection);
    Cut1->setEnabled(hasSelection);
}

void TForm5::SelectAll1Click()
{
    guarded([this] { selectAllLogText(); });
}

void TForm5::selectAllLogText()
{
    if (!mmoLogfile->isVisible() || !mmoLogfile->isEnabled())
        throw Error(messages::cannotFocusInvisibleWindow());
    mmoLogfile->setFocus(Qt::OtherFocusReason);
    mmoLogfile->selectWholeText();
    bAllSelected = !bAllSelected;
    Cut1->setEnabled(true);
    Copy1->setEnabled(true);
    Paste1->setEnabled(true);
}

void TForm5::Cut1Click()
{
    guarded([this] {
        // The change handler, with any run it starts, completes inside cutSelection().
        mmoLogfile->cutSelection();
        Paste1->setEnabled(true);
    });
}

void TForm5::Copy1Click()
{
    guarded([this] {
        mmoLogfile->copySelection();
        Paste1->setEnabled(true);
    });
}

void TForm5::Paste1Click()
{
    guarded([this] {
        const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
        if (clipboard && clipboard->hasText())
            mmoLogfile->pasteText();
    });
}

void TForm5::Open1Click()
{
    guarded([this] {
        TextFileDialog &dialog = *OpenTextFileDialog1;
        dialog.setDefaultExtension(u"txt"_s);
        dialog.setFileName(u"datafile.txt"_s);
        dialog.setFilter(logFileFilter());
        // Several files open as one log; Load Settings, sharing the dialog, takes one.
        dialog.setFileMode(QFileDialog::ExistingFiles);
        const auto oneFileAgain = qScopeGuard([&dialog] { dialog.setFileMode(QFileDialog::ExistingFile); });
        if (!dialog.exec())
            return;
        loadLogFilesIntoPane(dialog.fileNames());
    });
}

void TForm5::OpenMailFolder1Click()
{
    guarded([this] {
        TextFileDialog &dialog = *OpenTextFileDialog1;
        dialog.setDefaultExtension(QString());
        dialog.setFileName(QString());
        dialog.setFilter(QString());
        dialog.setFileMode(QFileDialog::Directory);
        const auto oneFileAgain = qScopeGuard([&dialog] { dialog.setFileMode(QFileDialog::ExistingFile); });
        if (!dialog.exec())
            return;
        loadLogFilesIntoPane({dialog.fileName()});
    });
}

void TForm5::openLogFiles(const QStringList &paths)
{
    guarded([this, &paths] { loadLogFilesIntoPane(paths); });
}

void TForm5::loadLogFilesIntoPane(const QStringList &paths)
{
    // Read and decoded on a worker; a cancel leaves everything as it was. A
    // text for the large view has its lines read there too, and the run its
    // change starts is made there, so that the window's thread only shows
    // the outcome. Input to the window waits meanwhile, so the pane, the
    // settings and the run stay as they are.
    auto prepared = std::make_shared<PreparedLoad>();
    prepared->run = m_run;
    prepared->table = std::make_unique<PreparedTable>(*lstResult);
    const CompactText paneText = mmoLogfile->compactText();
    const qsizetype largeText = mmoLogfile->largeTextThreshold();
    const qsizetype capacity = mmoLogfile->capacity();
    const QStringList counts{edtSkipLines->text(), edtDataLines->text(), edtLineWidths->text()};
    const TColumnLayout layout = lstSettings->layout();
    const auto prepare
        = [prepared, paneText, largeText, capacity, counts, layout](CombinedLogFiles &files, LoadProgress &progress) {
              const CompactText &text = files.compactText;
              // Small texts go into the document, and one the pane cannot take or already holds changes nothing.
              if (text.size() <= largeText || text.size() > capacity || text == paneText)
                  return;
              prepared->lines.setCompactText(text);
              prepared->linesRead = true;
              progress.throwIfCancelled();
              if (prepared->lines.lineCount() < prepared->run.SkipLines())
                  return;
              prepared->table->expectRunOver(prepared->run, prepared->lines.lineCount());
              CountedLines lines(prepared->lines, progress);
              RecordStarts starts(prepared->run, lines, *prepared->table);
              try {
                  prepared->run.run({counts[0], counts[1], layout, counts[2]}, starts, starts, *prepared->table);
              } catch (const LoadCancelled &) {
                  throw;
              } catch (...) {
                  prepared->error = std::current_exception();
              }
              prepared->rowsCleared = starts.rowsCleared();
              if (prepared->rowsCleared)
                  prepared->firstLines = starts.takeFirstLines();
              if (!prepared->error)
                  prepared->damage = inspectLogDamage(prepared->lines, LogShape::ofLastRun(prepared->run));
              prepared->ran = true;
          };
    std::optional<CombinedLogFiles> loaded;
    try {
        loaded = m_logLoader->load(paths, logShape(edtSkipLines->text(), edtDataLines->text(), edtLineWidths->text()),
                                   prepare, TextForm::Compact);
    } catch (const std::bad_alloc &) {
        // A text, or its lines, that memory cannot hold: nothing changed.
        throw Error(messages::textExceedsMemoCapacity());
    }
    if (!loaded)
        return;
    const qsizetype replacedLength = mmoLogfile->textLength();
    {
        const RepaintSuspension suspension(mmoLogfile);
        StatusBar2->clearMessage();
        m_loadingSource = loaded->displayName;
        const auto loadEnded = qScopeGuard([this] { m_loadingSource.reset(); });
        if (prepared->linesRead) {
            loaded->compactText = CompactText();
            m_preparedLoad = prepared;
            const auto unused = qScopeGuard([this] { m_preparedLoad.reset(); });
            mmoLogfile->loadLines(std::move(prepared->lines), loaded->encoding);
        } else {
            mmoLogfile->loadText({loaded->compactText.takeString(), loaded->encoding});
        }
        noteLogFileLoaded(paths, loaded->displayName);
        QStringList notices;
        if (loaded->messagesWithoutLog > 0)
            notices << messagesWithoutLogNotice(loaded->messagesWithoutLog, loaded->displayName);
        if (loaded->messagesNotReadingAsLog > 0)
            notices << messagesNotReadingAsLogNotice(loaded->messagesNotReadingAsLog, loaded->displayName);
        if (!notices.isEmpty())
            StatusBar2->showMessage(notices.join(u' '));
    }
    if (replacedLength - mmoLogfile->textLength() > ReleaseAfterShrinkingBy)
        releaseFreedMemory();
}

void TForm5::Save1Click()
{
    guarded([this] {
        TextFileDialog &dialog = *SaveTextFileDialog1;
        dialog.setDefaultExtension(u"txt"_s);
        dialog.setFileName(u"datafile.txt"_s);
        dialog.setFilter(logFileFilter());
        if (!dialog.exec())
            return;
        const TextEncoding encoding = mmoLogfile->fileEncoding();
        const TextEncoding written
            = writeLogTextFileWithoutLoss(dialog.fileName(), mmoLogfile->compactText(), encoding);
        StatusBar2->clearMessage();
        noteLogFileSaved(dialog.fileName());
        if (written == encoding)
            return;
        // The text stays as it is: only the encoding the next save writes changes.
        mmoLogfile->setFileEncoding(written);
        StatusBar2->showMessage(windowMessages::savedAsUtf8());
    });
}

} // namespace lornet
