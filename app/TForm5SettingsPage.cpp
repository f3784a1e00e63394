// The Settings page: the column layout grid, the two line counts and the
// settings toolbar.
#include "TForm5.h"

#include "AppIcons.h"
#include "ApplicationTitle.h"
#include "ErrorDisplay.h"
#include "CollapsingSplitter.h"
#include "AnchoredMenu.h"
#include "PageToolBar.h"
#include "TextFileDialog.h"
#include "StepButtons.h"
#include "ColumnLayoutGrid.h"

#include "lornet/settings/SettingsFile.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

// Starting width of the grid alone; its holder gets both margins on top, 307 + 10 + 5 = 322.
constexpr int GridWidth = 307;
// Dropped at this width or less, the grid collapses to nothing.
constexpr int GridCollapseWidth = 30;
constexpr int GridMarginLeft = 10;
constexpr int GridMarginRight = 5;

// Shared by load and save and run before each exec(), so the suggested name is Settings.xml again
// even after another file was chosen. In the filter, each label is followed by its pattern, with
// bars between them.
void prepareSettingsDialog(TextFileDialog &dialog)
{
    dialog.setDefaultExtension(u"xml"_s);
    dialog.setFileName(u"Settings.xml"_s);
    dialog.setFilter(u"Settingsfile|*.xml|All Files|*.*"_s);
}

QLabel *createLabel(QWidget *parent, const QString &objectName, const QString &caption, QPoint position)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(objectName);
    label->move(position);
    // No layout manages these labels, so each has to be sized to its caption here.
    label->adjustSize();
    return label;
}

QLineEdit *createCountEdit(QWidget *parent, const QString &objectName, QRect geometry)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setGeometry(geometry);
    return edit;
}

StepButtons *createStepButtons(QLineEdit *associate, QWidget *parent, const QString &objectName, QRect geometry)
{
    auto *upDown = new StepButtons(associate, parent);
    upDown->setObjectName(objectName);
    upDown->setGeometry(geometry);
    // Both counts get the same range, 0 to 100, and the same starting position, 3.
    upDown->setRange(0, 100);
    upDown->setPosition(3);
    return upDown;
}

QString settingsHint()
{
    // The line breaks belong to the text; the memo wraps further only where a line is wider than
    // itself.
    return QStringList{
        u"Hint:"_s,
        u"Empty Rows will be removed when "_s,
        u"leaving Settings. You don't "_s,
        u"have to delete them by yourself. To "_s,
        u"delete a Row, just delete its "_s,
        u"content and make sure the hole line "_s,
        u"is empty."_s,
    }.join(u'\n');
}

} // namespace

// Creates the widgets and sets the members that point to them, but connects nothing. The page is
// returned without a parent, so the caller has to place it in one.
QWidget *TForm5::createSettingsPage()
{
    auto *page = new QWidget;
    page->setObjectName(u"tabSettings"_s);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);

    auto *toolBar = new PageToolBar(u"ToolBar2"_s, u"Settings file"_s, page);
    ToolButton3 = toolBar->addButton(u"ToolButton3"_s, appIcon(AppIcon::LoadSettings, style()), u"Load Settings from Disk"_s);
    ToolButton4 = toolBar->addButton(u"ToolButton4"_s, appIcon(AppIcon::SaveSettings, style()), u"Save Settings to Disk"_s);
    toolBar->addSeparator();
    ToolBar2 = toolBar;
    pageLayout->addWidget(ToolBar2);

    Panel1 = new QWidget(page);
    Panel1->setObjectName(u"Panel1"_s);
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch gives the panel all the height that the toolbar leaves.
    pageLayout->addWidget(Panel1, 1);

    // The grid and its holder start without parents; the layout and the splitter adopt them when
    // they are added.
    lstSettings = new ColumnLayoutGrid;
    auto *gridHolder = new QWidget;
    auto *gridLayout = new QVBoxLayout(gridHolder);
    gridLayout->setContentsMargins(GridMarginLeft, 10, GridMarginRight, 10);
    gridLayout->addWidget(lstSettings);
    constexpr int GridMargins = GridMarginLeft + GridMarginRight;
    // One pixel above the collapse width, so the grid cannot come to rest at a width that counts
    // as collapsed: 31 for the grid, 31 + 15 = 46 for the holder around it.
    lstSettings->setMinimumWidth(GridCollapseWidth + 1);
    gridHolder->setMinimumWidth(GridCollapseWidth + 1 + GridMargins);

    Panel4 = new QWidget;
    Panel4->setObjectName(u"Panel4"_s);

    // The splitter sizes the holder and not the grid, so its threshold includes the margins: 30 +
    // 15 = 45.
    Splitter2 = new CollapsingSplitter(GridCollapseWidth + GridMargins, Panel1);
    Splitter2->setObjectName(u"Splitter2"_s);
    Splitter2->setHandleWidth(3);
    Splitter2->addWidget(gridHolder);
    Splitter2->addWidget(Panel4);
    // Index 0 is the grid's holder and 1 is Panel4, by the order of the addWidget() calls, which
    // have to come first. Only the grid's side may collapse.
    Splitter2->setCollapsible(0, true);
    Splitter2->setCollapsible(1, false);
    // When the window grows, the extra width goes to the right side and the grid keeps its own.
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    // The splitter fits both numbers to the width it really has; the large second one leaves the
    // rest to the right side.
    Splitter2->setSizes({GridMargins + GridWidth, 1000});
    panelLayout->addWidget(Splitter2);

    GroupBox1 = new QGroupBox(u"Datalines"_s, Panel4);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    GroupBox1->setGeometry(16, 10, 217, 123);
    createLabel(GroupBox1, u"Label5"_s, u"(see Info on how the Logfile is expected)"_s, {8, 16});
    QLabel *skipLabel = createLabel(GroupBox1, u"Label1"_s, u"Skip first "_s, {16, 44});
    // The group has no layout, so the numbers must agree: the edit begins at 96 and is 33 wide, so
    // its buttons begin at 129. The second line repeats this 27 pixels lower.
    edtSkipLines = createCountEdit(GroupBox1, u"edtSkipLines"_s, {96, 41, 33, 21});
    UpDown1 = createStepButtons(edtSkipLines, GroupBox1, u"UpDown1"_s, {129, 41, 16, 21});
    createLabel(GroupBox1, u"Label3"_s, u"Lines"_s, {153, 44});
    QLabel *dataLabel = createLabel(GroupBox1, u"Label2"_s, u"Data Record is"_s, {16, 71});
    edtDataLines = createCountEdit(GroupBox1, u"edtDataLines"_s, {96, 68, 33, 21});
    UpDown2 = createStepButtons(edtDataLines, GroupBox1, u"UpDown2"_s, {129, 68, 16, 21});
    createLabel(GroupBox1, u"Label4"_s, u"Lines"_s, {153, 71});
    // Names for assistive tools: each count and its buttons after the line they stand in.
    skipLabel->setBuddy(edtSkipLines);
    dataLabel->setBuddy(edtDataLines);
    edtSkipLines->setAccessibleName(u"Skip first lines"_s);
    edtDataLines->setAccessibleName(u"Data record lines"_s);
    // Has to follow the setAccessibleName() calls, as the buttons are named after what the edits
    // hold by then.
    UpDown1->setCountName(edtSkipLines->accessibleName());
    UpDown2->setCountName(edtDataLines->accessibleName());

    Memo1 = new QPlainTextEdit(Panel4);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setAccessibleName(u"Hint"_s);
    Memo1->setGeometry(16, 145, 185, 112);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The colour of the page around it, as the page is button-face too.
    QPalette memoColours = Memo1->palette();
    memoColours.setColor(QPalette::Base, Qt::transparent);
    Memo1->setPalette(memoColours);
    // Less than Qt's default margin, which leaves the hint more of the memo's small fixed size.
    Memo1->document()->setDocumentMargin(1);
    Memo1->setPlainText(settingsHint());

    // Owned by the form rather than the page; lstSettingsMouseDown() opens it.
    PopupMenu1 = new AnchoredMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    // A menu is a window of its own and does not inherit the form's font, so it is handed over.
    PopupMenu1->setFont(font());
    AddRow1 = PopupMenu1->addAction(u"Add Row"_s);
    AddRow1->setObjectName(u"AddRow1"_s);
    return page;
}

// Needs the pointers set by createSettingsPage(), so it runs after that. It should run once: a
// second call would connect each signal again and, for example, open the load dialog twice per
// click.
void TForm5::connectSettingsPage()
{
    connect(ToolButton3, &QToolButton::clicked, this, &TForm5::ToolButton3Click);
    connect(ToolButton4, &QToolButton::clicked, this, &TForm5::ToolButton4Click);
    connect(lstSettings, &ColumnLayoutGrid::editRefused, this, &TForm5::showError);
    connect(lstSettings, &ColumnLayoutGrid::mouseDown, this, &TForm5::lstSettingsMouseDown);
    connect(AddRow1, &QAction::triggered, this, &TForm5::AddRow1Click);
}

void TForm5::ToolButton3Click()
{
    LoadSettings();
}

void TForm5::ToolButton4Click()
{
    SaveSettings();
}

void TForm5::lstSettingsMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y)
{
    // Other buttons are left to the grid; only the right one opens the menu.
    if (Button != Qt::RightButton)
        return;
    // Fixed offsets from the frame's corner, whatever the grid's place in the window.
    const QPoint frame = frameGeometry().topLeft();
    // With the frame's corner at (200, 150), a click at (30, 40) opens the menu at (240, 290).
    PopupMenu1->openAt(QPoint(frame.x() + X + 10, frame.y() + Y + 100));
}

void TForm5::AddRow1Click()
{
    guarded([this] { lstSettings->appendEmptyRow(); });
}

void TForm5::SaveSettings()
{
    guarded([this] {
        // Taken from the page before the dialog opens. The counts go along as typed, without being
        // turned into numbers here.
        const SettingsValues values{lstSettings->layout(), edtSkipLines->text(), edtDataLines->text()};
        prepareSettingsDialog(*SaveTextFileDialog1);
        // A cancelled dialog ends the lambda before any file is written.
        if (!SaveTextFileDialog1->exec())
            return;
        saveSettingsFile(SaveTextFileDialog1->fileName(), values);
    });
}

void TForm5::LoadSettings()
{
    guarded([this] {
        prepareSettingsDialog(*OpenTextFileDialog1);
        if (!OpenTextFileDialog1->exec())
            return;
        // Read into a copy: a failed load leaves the page as it was.
        SettingsValues values{lstSettings->layout(), edtSkipLines->text(), edtDataLines->text()};
        // Only errors in the file's content are handled here, with a message under the
        // application's title; any other exception passes on to guarded().
        try {
            loadSettingsFile(OpenTextFileDialog1->fileName(), values);
        } catch (const SettingsContentError &error) {
            m_errorDisplay->showMessage(applicationTitle(), error.message());
            return;
        }
        // Reached only when the load has thrown nothing, so the grid and both counts change
        // together or not at all.
        lstSettings->setLayout(values.layout);
        edtSkipLines->setText(values.skipLinesText);
        edtDataLines->setText(values.dataLinesText);
    });
}

} // namespace lornet
