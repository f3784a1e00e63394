#include "TForm5.h"

#include "AppIcons.h"
#include "ApplicationTitle.h"
#include "ColumnLayoutGrid.h"
#include "ErrorDisplay.h"
#include "FixedTabWidget.h"
#include "LogPane.h"
#include "RecentFiles.h"
#include "ResultListView.h"
#include "ShortcutRouter.h"
#include "TextFileDialog.h"

#include "lornet/analysis/Error.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QTextEdit>

using namespace Qt::StringLiterals;

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lornet {

namespace {

constexpr QSize ClientSize(985, 536);
constexpr int StatusBarHeight = 19;
constexpr int TabWidth = 60;

QFont windowFont()
{
    QFont font(u"Tahoma"_s);
    // Where Tahoma is missing, narrow fonts keep the fixed layouts' texts in their places.
    font.setFamilies({u"Tahoma"_s, u"DejaVu Sans Condensed"_s, u"Liberation Sans Narrow"_s, u"Liberation Sans"_s});
    font.setPixelSize(11);
    return font;
}

QAction *createAction(QObject *owner, const QString &objectName, const QString &caption,
                      const QKeySequence &shortcut = {})
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(objectName);
    action->setShortcut(shortcut);
    return action;
}

} // namespace

namespace {

// A big log's buffers (its text, the table's rows) go back to the system
// when they are freed. glibc raises its threshold for taking memory from the
// system to the size of each big block freed, so that the next log's buffers
// would come from the heap and stay there once freed: the threshold is fixed,
// at a size that keeps the many smaller buffers of a load or a run (a mail's
// text, a part of the rows) in the heap, where freeing them and taking them
// again costs no page faults.
void keepBigBuffersApart()
{
#if defined(__GLIBC__)
    static const bool once = [] {
        constexpr int MmapThreshold = 256 * 1024;
        mallopt(M_MMAP_THRESHOLD, MmapThreshold);
        // Few arenas for the many threads of a run: each keeps the memory its
        // thread freed, which a small log after a big one would carry.
        constexpr int Arenas = 4;
        mallopt(M_ARENA_MAX, Arenas);
        return true;
    }();
    Q_UNUSED(once);
#endif
}

} // namespace

TForm5::TForm5(QWidget *parent)
    : QMainWindow(parent)
    , m_errorDisplay(std::make_unique<MessageBoxErrorDisplay>(this))
{
    keepBigBuffersApart();
    setObjectName(u"Form5"_s);
    setWindowTitle(u"Lornet"_s);
    useDesktopIconTheme();
    setWindowIcon(appIcon(AppIcon::Program, style()));
    setFont(windowFont());

    createActions();
    createMenus();
    createPages();
    createMailDamageBar();

    StatusBar2 = new QStatusBar(this);
    StatusBar2->setObjectName(u"StatusBar2"_s);
    StatusBar2->setFixedHeight(StatusBarHeight);
    setStatusBar(StatusBar2);
    createStatusLine();

    OpenTextFileDialog1 = new TextFileDialog(TextFileDialog::Kind::Open, this, u"OpenTextFileDialog1"_s);
    SaveTextFileDialog1 = new TextFileDialog(TextFileDialog::Kind::Save, this, u"SaveTextFileDialog1"_s);

    connectHandlers();
    // The Edit keys act on the log pane also from these controls; any other
    // text box, such as the filter box, keeps its own editing keys.
    m_shortcutRouter
        = new ShortcutRouter(this, {Open1, Save1, Quit1, Cut1, Copy1, Paste1, SelectAll1, Analyze1},
                             {mmoLogfile, lstResult, lstSettings, edtSkipLines, edtDataLines, Memo1}, this);

    // The size of the client area: the menu bar comes on top of it.
    resize(ClientSize.width(), ClientSize.height() + menuBar()->sizeHint().height());
}

TForm5::~TForm5() = default;

void TForm5::setErrorDisplay(std::unique_ptr<ErrorDisplay> display)
{
    m_errorDisplay = std::move(display);
}

void TForm5::createActions()
{
    Open1 = createAction(this, u"Open1"_s, u"&Open..."_s, QKeySequence(Qt::CTRL | Qt::Key_O));
    OpenMailFolder1 = createAction(this, u"OpenMailFolder1"_s, u"Open &Mail Folder..."_s);
    Save1 = createAction(this, u"Save1"_s, u"&Save..."_s, QKeySequence(Qt::CTRL | Qt::Key_S));
    Quit1 = createAction(this, u"Quit1"_s, u"&Exit"_s, QKeySequence(Qt::CTRL | Qt::Key_E));
    Cut1 = createAction(this, u"Cut1"_s, u"C&ut"_s, QKeySequence(Qt::CTRL | Qt::Key_X));
    Copy1 = createAction(this, u"Copy1"_s, u"&Copy"_s, QKeySequence(Qt::CTRL | Qt::Key_C));
    Paste1 = createAction(this, u"Paste1"_s, u"&Paste"_s, QKeySequence(Qt::CTRL | Qt::Key_V));
    SelectAll1 = createAction(this, u"SelectAll1"_s, u"Select &All"_s, QKeySequence(Qt::CTRL | Qt::Key_A));
    // In the menu bar itself; an icon there would replace its caption.
    Analyze1 = createAction(this, u"Analyze1"_s, u"Analyze"_s);

    Open1->setIcon(appIcon(AppIcon::Open, style()));
    Save1->setIcon(appIcon(AppIcon::Save, style()));
    Quit1->setIcon(appIcon(AppIcon::Exit, style()));
    Cut1->setIcon(appIcon(AppIcon::Cut, style()));
    Copy1->setIcon(appIcon(AppIcon::Copy, style()));
    Paste1->setIcon(appIcon(AppIcon::Paste, style()));
    SelectAll1->setIcon(appIcon(AppIcon::SelectAll, style()));

    Cut1->setEnabled(false);
    Copy1->setEnabled(false);
    Paste1->setEnabled(false);
    Analyze1->setEnabled(false);
}

void TForm5::createMenus()
{
    File1 = menuBar()->addMenu(u"File"_s);
    File1->setObjectName(u"File1"_s);
    File1->addAction(Open1);
    File1->addAction(OpenMailFolder1);
    File1->addAction(Save1);
    createRecentMenus();
    N1 = File1->addSeparator();
    N1->setObjectName(u"N1"_s);
    File1->addAction(Quit1);

    Edit1 = menuBar()->addMenu(u"&Edit"_s);
    Edit1->setObjectName(u"Edit1"_s);
    Edit1->addAction(Cut1);
    Edit1->addAction(Copy1);
    Edit1->addAction(Paste1);
    Edit1->addAction(SelectAll1);

    menuBar()->addAction(Analyze1);

    // Menus are windows of their own and do not inherit the window's font.
    File1->setFont(font());
    Edit1->setFont(font());
}

void TForm5::createPages()
{
    PageControl1 = new FixedTabWidget(TabWidth, this);
    PageControl1->setObjectName(u"PageControl1"_s);
    tabAnalyze = createAnalyzePage();
    tabSettings = createSettingsPage();
    tabInfo = createInfoPage();
    PageControl1->addTab(tabAnalyze, u" Analyze"_s);
    PageControl1->addTab(tabSettings, u"Settings"_s);
    PageControl1->addTab(tabInfo, u"Info"_s);
    // Names for assistive tools; the tab captions carry a leading space.
    PageControl1->setAccessibleName(u"Pages"_s);
    PageControl1->tabBar()->setAccessibleName(u"Pages"_s);
    tabAnalyze->setAccessibleName(u"Analyze"_s);
    tabSettings->setAccessibleName(u"Settings"_s);
    tabInfo->setAccessibleName(u"Info"_s);
    edtInfo->setAccessibleName(u"Info"_s);
    setCentralWidget(PageControl1);
}

void TForm5::connectHandlers()
{
    connect(Open1, &QAction::triggered, this, &TForm5::Open1Click);
    connect(OpenMailFolder1, &QAction::triggered, this, &TForm5::OpenMailFolder1Click);
    connect(Save1, &QAction::triggered, this, &TForm5::Save1Click);
    connect(Quit1, &QAction::triggered, this, &TForm5::Quit1Click);
    connect(Cut1, &QAction::triggered, this, &TForm5::Cut1Click);
    connect(Copy1, &QAction::triggered, this, &TForm5::Copy1Click);
    connect(Paste1, &QAction::triggered, this, &TForm5::Paste1Click);
    connect(SelectAll1, &QAction::triggered, this, &TForm5::SelectAll1Click);
    connect(Analyze1, &QAction::triggered, this, &TForm5::Analyze1Click);
    connectAnalyzePage();
    connectSettingsPage();
    connectStatusLine();
}

void TForm5::guarded(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Error &error) {
        showError(error.message());
    } catch (const std::exception &error) {
        showError(QString::fromLocal8Bit(error.what()));
    }
}

void TForm5::showError(const QString &message)
{
    m_errorDisplay->showError(applicationTitle(), withClosingFullStop(message));
}

void TForm5::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system (a restore), not from showing the window.
    if (!event->spontaneous())
        FormShow();
}

void TForm5::FormShow()
{
    guarded([this] {
        PageControl1->setCurrentIndex(0);
        lstResult->clear();
        for (int column = 0; column < m_run.ArraySize(); ++column)
            lstResult->setColumnCaption(column, QString());
        P_FillInfoTab();
    });
}

void TForm5::Quit1Click()
{
    close();
}

} // namespace lornet
