#pragma once

#include "FilterHistory.h"

#include "lornet/analysis/AnalysisRun.h"

#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStatusBar;
class QModelIndex;
class QTextEdit;
class QToolBar;
class QToolButton;

namespace lornet {

class ErrorDisplay;
class LogPane;
class LogLoader;
class FixedTabWidget;
class CollapsingSplitter;
class AnchoredMenu;
class ResultListView;
class ShortcutRouter;
class TextFileDialog;
class StepButtons;
class ColumnLayoutGrid;
class DamageBar;
class RecentFiles;
class SummaryPanel;
struct SettingsValues;
struct PreparedLoad;

// The program's one window: the Analyze, Settings and Info pages, the main
// menu and the toolbars. Each handler reads the controls, hands the work to
// the analysis core, the log text file unit or a view class, and writes the
// controls back. A failure ends the handler it happens in and is shown by
// the error display; it never leaves a handler.
class TForm5 final : public QMainWindow
{
    Q_OBJECT

public:
    explicit TForm5(QWidget *parent = nullptr);
    ~TForm5() override;

    // Replaces the message box, for instance by a test's recorder.
    void setErrorDisplay(std::unique_ptr<ErrorDisplay> display);

    // The counts of the last analysis run (all 0 before the first).
    const AnalysisRun &analysisRun() const { return m_run; }
    // Whether the next click into the log pane is a plain click.
    bool allSelected() const { return bAllSelected; }

    // Opens the files as one log in the pane, as Open does after its dialog.
    void openLogFiles(const QStringList &paths);

public slots:
    void FormShow();
    void P_FillInfoTab();
    void Quit1Click();

    void Open1Click();
    // Opens a mail folder (a Maildir, or a folder of message files) as one log.
    void OpenMailFolder1Click();
    void Save1Click();
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void SelectAll1Click();
    void Analyze1Click();
    void CopyRows1Click();
    void ExportTable1Click();

    void mmoLogfileChange();
    void mmoLogfileClick();
    void mmoLogfileKeyUp();
    void mmoLogfileMouseUp();

    void ToolButton3Click();
    void ToolButton4Click();
    void lstSettingsMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void AddRow1Click();
    // Opens the layout designer over the pane's text (the button and the page's menu item).
    void DesignLayout1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createPages();
    QWidget *createAnalyzePage();
    QWidget *createSettingsPage();
    QWidget *createInfoPage();
    void connectHandlers();
    void connectAnalyzePage();
    void connectSettingsPage();
    void createMailDamageBar();
    // The damage bar's Repair: one edit of the pane, undone by one undo.
    void repairMailDamage();

    // Runs one handler's work; a failure is shown and ends it there.
    void guarded(const std::function<void()> &work);
    void showError(const QString &message);

    // The steps that handlers share; they throw lornet::Error.
    // With a run made on the loader's worker, shows its outcome instead of running.
    void runAnalysis(PreparedLoad *prepared = nullptr);
    void loadLogFilesIntoPane(const QStringList &paths);
    void showMailDamage();
    void selectAllLogText();
    void updateCutAndCopy();
    void SaveSettings();
    void LoadSettings();
    // The layout designer's Apply: the grid, the counts and the widths.
    void applyDesignedLayout(const SettingsValues &values);

    // The filter box over the result list, the status line, the way from a
    // row to its record and the recent files (TForm5StatusLine.cpp,
    // TForm5RecentFiles.cpp).
    QWidget *createResultArea();
    void createStatusLine();
    void connectStatusLine();
    void updateFilterCount();
    void updateStatusLine();
    QStringList outOfDateReasons() const;
    void noteTextChanged();
    void notePaneTooShortForRun();
    void noteRunStarted();
    void noteRunEnded(bool succeeded);
    void noteLogFileLoaded(const QStringList &paths, const QString &displayName);
    void noteLogFileSaved(const QString &path);
    void showRecordOfRow(const QModelIndex &index);
    // The filter box's history with its buttons and keys, the notice of
    // captions that name no column, and the summary's drill-down
    // (TForm5AnalyzePage.cpp).
    void addFilterControls(QWidget *resultArea);
    void connectFilterControls();
    // Notes the filter box's text as the filter in effect.
    void noteFilterInEffect();
    void stepFilterHistory(bool back);
    void updateFilterHistoryButtons();
    void updateFilterNotice();
    // Narrows the filter to the `rows` rows of a summary bar: `words` in
    // place of the filter's words on `columns`.
    void narrowFilter(const QList<int> &columns, const QString &words, qint64 rows);
    void createRecentMenus();
    void fillRecentMenus();
    void openRecentLog(const QString &path);
    void openRecentSettings(const QString &path);
    // Load Settings after its dialog; throws lornet::Error.
    void loadSettingsFrom(const QString &path);

    AnalysisRun m_run;
    // A big file's lines and run, made on the loader's worker, while the pane takes them.
    std::shared_ptr<PreparedLoad> m_preparedLoad;
    bool bAllSelected = false;
    std::unique_ptr<ErrorDisplay> m_errorDisplay;
    ShortcutRouter *m_shortcutRouter = nullptr;

    QAction *Open1 = nullptr;
    QAction *OpenMailFolder1 = nullptr;
    QAction *Save1 = nullptr;
    QAction *N1 = nullptr;
    QAction *Quit1 = nullptr;
    QAction *Cut1 = nullptr;
    QAction *Copy1 = nullptr;
    QAction *Paste1 = nullptr;
    QAction *SelectAll1 = nullptr;
    QAction *Analyze1 = nullptr;
    QMenu *File1 = nullptr;
    QMenu *Edit1 = nullptr;

    FixedTabWidget *PageControl1 = nullptr;
    QStatusBar *StatusBar2 = nullptr;
    QWidget *tabAnalyze = nullptr;
    QWidget *tabSettings = nullptr;
    QWidget *tabInfo = nullptr;

    QToolBar *ToolBar1 = nullptr;
    QToolButton *ToolButton1 = nullptr;
    QToolButton *ToolButton2 = nullptr;
    QToolButton *ToolButton8 = nullptr;
    QWidget *Panel2 = nullptr;
    LogPane *mmoLogfile = nullptr;
    QSplitter *Splitter1 = nullptr;
    ResultListView *lstResult = nullptr;
    QSplitter *Splitter3 = nullptr;
    SummaryPanel *pnlSummary = nullptr;

    QToolBar *ToolBar2 = nullptr;
    QToolButton *ToolButton3 = nullptr;
    QToolButton *ToolButton4 = nullptr;
    QWidget *Panel1 = nullptr;
    ColumnLayoutGrid *lstSettings = nullptr;
    CollapsingSplitter *Splitter2 = nullptr;
    QWidget *Panel4 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLineEdit *edtSkipLines = nullptr;
    QLineEdit *edtDataLines = nullptr;
    QLineEdit *edtLineWidths = nullptr;
    StepButtons *UpDown1 = nullptr;
    StepButtons *UpDown2 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    AnchoredMenu *PopupMenu1 = nullptr;
    QAction *AddRow1 = nullptr;
    QPushButton *btnDesignLayout = nullptr;
    QMenu *SettingsPagePopupMenu = nullptr;
    QAction *DesignLayout1 = nullptr;

    QWidget *Panel3 = nullptr;
    QTextEdit *edtInfo = nullptr;

    TextFileDialog *OpenTextFileDialog1 = nullptr;
    TextFileDialog *SaveTextFileDialog1 = nullptr;
    TextFileDialog *m_exportTableDialog = nullptr;
    DamageBar *m_damageBar = nullptr;
    LogLoader *m_logLoader = nullptr;

    QLineEdit *edtFilter = nullptr;
    QLabel *lblFilterCount = nullptr;
    QAction *FindRows1 = nullptr;
    QAction *ClearFilter1 = nullptr;
    QToolButton *btnFilterBack = nullptr;
    QToolButton *btnFilterForward = nullptr;
    QLabel *lblFilterNotice = nullptr;
    QAction *FilterBack1 = nullptr;
    QAction *FilterForward1 = nullptr;
    FilterHistory m_filterHistory;
    // A filter typed counts as applied once the typing pauses. The filter
    // box's connections go through it: gone with the members, it keeps them
    // from reaching the history while the window's widgets are taken down.
    QTimer m_filterPause;
    bool m_steppingFilterHistory = false;
    QLabel *lblStatusFacts = nullptr;
    QLabel *lblOutOfDate = nullptr;
    QMenu *RecentLogs1 = nullptr;
    QMenu *RecentSettings1 = nullptr;
    std::unique_ptr<RecentFiles> m_recentLogs;
    std::unique_ptr<RecentFiles> m_recentSettings;

    // What the last run read, for the status line and the rows' records.
    struct RunInputTexts
    {
        QString skipLines;
        QString dataLines;
        QString lineWidths;
        QStringList layoutEntries;
    };
    std::optional<RunInputTexts> m_ranWith;
    bool m_runFailed = false;
    bool m_paneTooShort = false;
    qint64 m_recordsRead = 0;
    bool m_lastRecordIncomplete = false;
    // The first line of each stored row's record.
    std::vector<qint64> m_recordFirstLines;
    // The status line stays empty until the text or the table first changes.
    bool m_statusShown = false;
    // Where the pane's text came from: a file's name (empty: pasted) and whether it was edited since.
    QString m_sourceName;
    bool m_sourceEdited = false;
    std::optional<QString> m_loadingSource;
};

} // namespace lornet
