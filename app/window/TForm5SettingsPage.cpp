// The Settings page: the column layout grid, the two line counts and the
// settings toolbar.
#include "TForm5.h"

#include "AnchoredMenu.h"
#include "AppIcons.h"
#include "ApplicationTitle.h"
#include "CollapsingSplitter.h"
#include "ColumnLayoutGrid.h"
#include "ErrorDisplay.h"
#include "FramedGroupBox.h"
#include "LayoutDesigner.h"
#include "LogPane.h"
#include "PageToolBar.h"
#include "RecentFiles.h"
#include "StepButtons.h"
#include "TextFileDialog.h"

#include "lornet/analysis/LineWidths.h"
#include "lornet/layoutdesign/LayoutProposal.h"
#include "lornet/settings/SettingsFile.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

// Builds the page on which the column layout, the two line counts and the line widths are edited,
// and carries these values between the widgets, settings files and the layout designer. The
// widgets themselves hold the current state: saving and designing gather them into a
// SettingsValues, while a load or an applied design writes one back to the same four places.
// createSettingsPage has to run before connectSettingsPage, which wires up the widgets it made.
// Loading from the dialog and from the Recent Settings menu meet in loadSettingsFrom.
constexpr int GridWidth = 307;
// Dropped at this width or less, the grid collapses to nothing.
constexpr int GridCollapseWidth = 30;
constexpr int GridMarginLeft = 10;
constexpr int GridMarginRight = 5;

// Called before each showing of the open or save dialog here, so the name and filter start from
// these values even if the last showing ended on another file.
void prepareSettingsDialog(TextFileDialog &dialog)
{
    dialog.setDefaultExtension(u"xml"_s);
    dialog.setFileName(u"Settings.xml"_s);
    dialog.setFilter(u"Settingsfile|*.xml|All Files|*.*"_s);
}

QLabel *createLabel(QWidget *parent, const QString &objectName, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(objectName);
    return label;
}

// The height of 21 matches that of the step buttons, so the two line up when countBox puts them
// side by side without spacing.
QLineEdit *createCountEdit(QWidget *parent, const QString &objectName)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setFixedSize(33, 21);
    return edit;
}

// Both counts get their limits here: a range of 0 to 100 and a starting position of 3. The edit
// must exist first, as the buttons are tied to it on construction.
StepButtons *createStepButtons(QLineEdit *associate, QWidget *parent, const QString &objectName)
{
    auto *upDown = new StepButtons(associate, parent);
    upDown->setObjectName(objectName);
    upDown->setFixedSize(16, 21);
    upDown->setRange(0, 100);
    upDown->setPosition(3);
    return upDown;
}

// A count's edit box with its step buttons right next to it.
QLayout *countBox(QLineEdit *edit, StepButtons *upDown)
{
    auto *layout = new QHBoxLayout;
    layout->setSpacing(0);
    layout->addWidget(edit);
    layout->addWidget(upDown);
    return layout;
}

// The line breaks are fixed here, and createSettingsPage splits the text at them again to size the
// box. A longer line therefore widens the box instead of wrapping.
QString settingsHint()
{
    return QStringList{
        u"Hint:"_s,
        u"Empty Rows will be removed when "_s,
        u"leaving Settings. You don't "_s,
        u"have to delete them by yourself. To "_s,
        u"delete a Row, just delete its "_s,
        u"content and make sure the hole line "_s,
        u"is empty."_s,
    }
        .join(u'\n');
}

} // namespace

// Makes the widgets and their layouts and returns the page for the caller to place; the handlers
// are attached later by connectSettingsPage. The grid stands left of the splitter handle, and
// Panel4 with the counts, the hint and the designer button stands right of it.
QWidget *TForm5::createSettingsPage()
{
    const auto [page, pageLayout, toolBar] = createToolBarPage(u"tabSettings"_s, u"ToolBar2"_s, u"Settings file"_s);
    ToolButton3
        = toolBar->addButton(u"ToolButton3"_s, appIcon(AppIcon::LoadSettings, style()), u"Load Settings from Disk"_s);
    ToolButton4
        = toolBar->addButton(u"ToolButton4"_s, appIcon(AppIcon::SaveSettings, style()), u"Save Settings to Disk"_s);
    toolBar->addSeparator();
    ToolBar2 = toolBar;

    Panel1 = new QWidget(page);
    Panel1->setObjectName(u"Panel1"_s);
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(Panel1, 1);

    // Made without a parent: adding the grid to the layout hands it to gridHolder, and adding
    // gridHolder to the splitter hands that over in turn.
    lstSettings = new ColumnLayoutGrid;
    auto *gridHolder = new QWidget;
    auto *gridLayout = new QVBoxLayout(gridHolder);
    gridLayout->setContentsMargins(GridMarginLeft, 10, GridMarginRight, 10);
    gridLayout->addWidget(lstSettings);
    // The splitter measures the holder, not the grid in it, so each width meant for the grid grows
    // by these 10 + 5 = 15 pixels before it is given to the splitter or the holder.
    constexpr int GridMargins = GridMarginLeft + GridMarginRight;
    // One pixel above the collapse width, so a grid that is showing is at least 31 wide and its
    // holder 46, just past the splitter's limit of 30 + 15 = 45.
    lstSettings->setMinimumWidth(GridCollapseWidth + 1);
    gridHolder->setMinimumWidth(GridCollapseWidth + 1 + GridMargins);

    Panel4 = new QWidget;
    Panel4->setObjectName(u"Panel4"_s);

    Splitter2 = new CollapsingSplitter(GridCollapseWidth + GridMargins, Panel1);
    Splitter2->setObjectName(u"Splitter2"_s);
    Splitter2->setHandleWidth(3);
    Splitter2->addWidget(gridHolder);
    Splitter2->addWidget(Panel4);
    // Only the grid's side may be dragged shut; Panel4 stays open.
    Splitter2->setCollapsible(0, true);
    Splitter2->setCollapsible(1, false);
    // When the window grows, the extra width goes to Panel4 and the grid keeps its own.
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    // Asks for 15 + 307 = 322 for the holder, which leaves the grid 307. QSplitter fits the sizes
    // to the width it really has, so the 1000 need not be exact.
    Splitter2->setSizes({GridMargins + GridWidth, 1000});
    panelLayout->addWidget(Splitter2);

    // The group reads line by line: the note, then "Skip first [n] Lines", then
    // "Data Record is [n] Lines"; the hint follows below the box.
    GroupBox1 = new FramedGroupBox(u"Datalines"_s, Panel4);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    GroupBox1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *groupLayout = new QGridLayout(GroupBox1);
    groupLayout->setContentsMargins(8, 4, 8, 8);
    groupLayout->setHorizontalSpacing(8);
    groupLayout->setVerticalSpacing(6);
    groupLayout->addWidget(createLabel(GroupBox1, u"Label5"_s, u"(see Info on how the Logfile is expected)"_s), 0, 0, 1,
                           3);
    // Row 1 holds no widget; its minimum height only sets the note apart from the counts.
    groupLayout->setRowMinimumHeight(1, 4);
    QLabel *skipLabel = createLabel(GroupBox1, u"Label1"_s, u"Skip first "_s);
    edtSkipLines = createCountEdit(GroupBox1, u"edtSkipLines"_s);
    UpDown1 = createStepButtons(edtSkipLines, GroupBox1, u"UpDown1"_s);
    groupLayout->addWidget(skipLabel, 2, 0);
    groupLayout->addLayout(countBox(edtSkipLines, UpDown1), 2, 1);
    groupLayout->addWidget(createLabel(GroupBox1, u"Label3"_s, u"Lines"_s), 2, 2);
    QLabel *dataLabel = createLabel(GroupBox1, u"Label2"_s, u"Data Record is"_s);
    edtDataLines = createCountEdit(GroupBox1, u"edtDataLines"_s);
    UpDown2 = createStepButtons(edtDataLines, GroupBox1, u"UpDown2"_s);
    groupLayout->addWidget(dataLabel, 3, 0);
    groupLayout->addLayout(countBox(edtDataLines, UpDown2), 3, 1);
    groupLayout->addWidget(createLabel(GroupBox1, u"Label4"_s, u"Lines"_s), 3, 2);
    // The widths of a record's lines but the last, as mail programs strip trailing blanks.
    QLabel *widthsLabel = createLabel(GroupBox1, u"LabelLineWidths"_s, u"Line widths"_s);
    edtLineWidths = new QLineEdit(GroupBox1);
    edtLineWidths->setObjectName(u"edtLineWidths"_s);
    edtLineWidths->setFixedSize(64, 21);
    edtLineWidths->setText(DefaultLineWidthsText.toString());
    edtLineWidths->setToolTip(u"Widths of a record's lines but the last, trailing blanks included; "
                              u"shorter lines are padded with blanks. Empty: no padding."_s);
    groupLayout->addWidget(widthsLabel, 4, 0);
    // At 64 wide the box exceeds a count box with its 33 + 16 = 49, so it spans columns 1 and 2
    // instead of widening column 1 and pushing "Lines" to the right.
    groupLayout->addWidget(edtLineWidths, 4, 1, 1, 2, Qt::AlignLeft);
    // Spare width goes to the last column, which keeps the counts close to their labels.
    groupLayout->setColumnStretch(2, 1);
    // Names for assistive tools: each count and its buttons after the line they stand in.
    skipLabel->setBuddy(edtSkipLines);
    dataLabel->setBuddy(edtDataLines);
    widthsLabel->setBuddy(edtLineWidths);
    edtLineWidths->setAccessibleName(u"Line widths"_s);
    edtSkipLines->setAccessibleName(u"Skip first lines"_s);
    edtDataLines->setAccessibleName(u"Data record lines"_s);
    // The button names are copied from the edits, so these calls must stay below the ones that set
    // the accessible names.
    UpDown1->setCountName(edtSkipLines->accessibleName());
    UpDown2->setCountName(edtDataLines->accessibleName());

    Memo1 = new QPlainTextEdit(Panel4);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setAccessibleName(u"Hint"_s);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The colour of the page around it, as the page is button-face too.
    QPalette memoColours = Memo1->palette();
    memoColours.setColor(QPalette::Base, Qt::transparent);
    Memo1->setPalette(memoColours);
    // One pixel on each side, which the Room added to the box's size below has to cover.
    Memo1->document()->setDocumentMargin(1);
    Memo1->setPlainText(settingsHint());
    // As large as its lines (and the document's margins), so none of them wraps or is cut off.
    const QFontMetrics metrics = Memo1->fontMetrics();
    // Splitting the same text that was set above keeps the measured lines and the shown lines
    // alike.
    const QStringList hintLines = settingsHint().split(u'\n');
    int hintWidth = 0;
    for (const QString &line : hintLines)
        hintWidth = qMax(hintWidth, metrics.horizontalAdvance(line));
    constexpr int Room = 8;
    // 185 by 112 is the least size. The hint has seven lines: at a line spacing of 16 they need 7
    // * 16 + 8 = 120, so the height becomes 120, while at 14 they need 106 and 112 stands.
    Memo1->setFixedSize(qMax(185, hintWidth + Room), qMax(112, int(hintLines.size()) * metrics.lineSpacing() + Room));

    auto *rightLayout = new QVBoxLayout(Panel4);
    // The splitter may leave the panel narrower than its content, which is then cut off.
    rightLayout->setSizeConstraint(QLayout::SetNoConstraint);
    // An explicit minimum takes the place of the one the content would ask for, so the splitter
    // can go on shrinking the panel.
    Panel4->setMinimumSize(1, 1);
    rightLayout->setContentsMargins(16, 10, 10, 10);
    rightLayout->setSpacing(12);
    rightLayout->addWidget(GroupBox1, 0, Qt::AlignLeft);
    rightLayout->addWidget(Memo1, 0, Qt::AlignLeft);
    // The way into the layout designer, below what the page held before.
    btnDesignLayout = new QPushButton(u"Design Layout..."_s, Panel4);
    btnDesignLayout->setObjectName(u"btnDesignLayout"_s);
    btnDesignLayout->setAccessibleName(u"Design Layout"_s);
    btnDesignLayout->setToolTip(u"Set the columns and counts on a ruler over the log's first records"_s);
    rightLayout->addWidget(btnDesignLayout, 0, Qt::AlignLeft);
    // Takes up the height left over, so the group, hint and button stay together at the top.
    rightLayout->addStretch(1);
    // The page's own menu, on a right click beside the grid; the grid keeps its "Add Row" menu.
    SettingsPagePopupMenu = new QMenu(this);
    SettingsPagePopupMenu->setObjectName(u"SettingsPagePopupMenu"_s);
    SettingsPagePopupMenu->setFont(font());
    DesignLayout1 = SettingsPagePopupMenu->addAction(u"Design Layout..."_s);
    DesignLayout1->setObjectName(u"DesignLayout1"_s);
    // With this policy a right click makes Panel4 emit customContextMenuRequested, which
    // connectSettingsPage answers by opening the menu. Text boxes on the panel still show their
    // own edit menus.
    Panel4->setContextMenuPolicy(Qt::CustomContextMenu);

    // Only filled here; lstSettingsMouseDown opens it at a place it works out itself.
    PopupMenu1 = new AnchoredMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    PopupMenu1->setFont(font());
    AddRow1 = PopupMenu1->addAction(u"Add Row"_s);
    AddRow1->setObjectName(u"AddRow1"_s);
    return page;
}

// Meant to run once, after createSettingsPage. A second run would add every connection again, and
// one click on "Add Row" would then append two rows.
void TForm5::connectSettingsPage()
{
    connect(ToolButton3, &QToolButton::clicked, this, &TForm5::ToolButton3Click);
    connect(ToolButton4, &QToolButton::clicked, this, &TForm5::ToolButton4Click);
    connect(lstSettings, &ColumnLayoutGrid::editRefused, this, &TForm5::showError);
    connect(lstSettings, &ColumnLayoutGrid::mouseDown, this, &TForm5::lstSettingsMouseDown);
    connect(AddRow1, &QAction::triggered, this, &TForm5::AddRow1Click);
    connect(btnDesignLayout, &QPushButton::clicked, this, &TForm5::DesignLayout1Click);
    connect(DesignLayout1, &QAction::triggered, this, &TForm5::DesignLayout1Click);
    connect(Panel4, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // Not exec(): the menu must not run an event loop of its own inside this handler.
        SettingsPagePopupMenu->popup(Panel4->mapToGlobal(at));
    });
}

void TForm5::ToolButton3Click()
{
    LoadSettings();
}

void TForm5::ToolButton4Click()
{
    SaveSettings();
}

// Opens the "Add Row" menu on a right press and ignores other buttons. With the window frame at
// (200, 100) and a press at X 50, Y 40, the menu opens at (260, 240).
void TForm5::lstSettingsMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y)
{
    if (Button != Qt::RightButton)
        return;
    // Fixed offsets from the frame's corner, whatever the grid's place in the window.
    const QPoint frame = frameGeometry().topLeft();
    PopupMenu1->openAt(QPoint(frame.x() + X + 10, frame.y() + Y + 100));
}

void TForm5::AddRow1Click()
{
    guarded([this] { lstSettings->appendEmptyRow(); });
}

// Reached from both the button and the page's menu. The designer receives the log text, a layout
// proposed from it and the values now on the page, including edits not yet saved to a file.
void TForm5::DesignLayout1Click()
{
    guarded([this] {
        const SettingsValues current{lstSettings->layout(), edtSkipLines->text(), edtDataLines->text(),
                                     edtLineWidths->text()};
        auto *designer = new LayoutDesigner(*mmoLogfile, proposeLayout(*mmoLogfile), current, this);
        // open() returns at once, so the designer outlives this handler. It is made on the heap
        // and deletes itself when closed.
        designer->setAttribute(Qt::WA_DeleteOnClose);
        // The page changes only when the designer emits applied; closing it without that leaves
        // the widgets as they were.
        connect(designer, &LayoutDesigner::applied, this, &TForm5::applyDesignedLayout);
        connect(designer, &LayoutDesigner::refused, this, &TForm5::showError);
        designer->open();
        designer->activateWindow();
    });
}

// Overwrites all four values on the page, with the counts and widths passed on as plain text. No
// file is written, so the design has to be saved separately to be kept.
void TForm5::applyDesignedLayout(const SettingsValues &values)
{
    lstSettings->setLayout(values.layout);
    edtSkipLines->setText(values.skipLinesText);
    edtDataLines->setText(values.dataLinesText);
    edtLineWidths->setText(values.lineWidthsText);
}

void TForm5::SaveSettings()
{
    guarded([this] {
        // Gathered before the dialog opens, so the file receives the page as it stood when saving
        // was asked for.
        const SettingsValues values{lstSettings->layout(), edtSkipLines->text(), edtDataLines->text(),
                                    edtLineWidths->text()};
        prepareSettingsDialog(*SaveTextFileDialog1);
        if (!SaveTextFileDialog1->exec())
            return;
        saveSettingsFile(SaveTextFileDialog1->fileName(), values);
        // Comes after the write, so a save that throws does not enter the list. The menu shows the
        // new entry only once fillRecentMenus has relabelled it.
        m_recentSettings->add(SaveTextFileDialog1->fileName());
        fillRecentMenus();
    });
}

// Only asks for the file; a cancelled dialog changes nothing on the page.
void TForm5::LoadSettings()
{
    guarded([this] {
        prepareSettingsDialog(*OpenTextFileDialog1);
        if (!OpenTextFileDialog1->exec())
            return;
        loadSettingsFrom(OpenTextFileDialog1->fileName());
    });
}

// Catches only SettingsContentError. Other exceptions pass to the caller, which is why
// LoadSettings and openRecentSettings both call it inside guarded.
void TForm5::loadSettingsFrom(const QString &path)
{
    // Read into a copy: a failed load leaves the page as it was.
    SettingsValues values{lstSettings->layout(), edtSkipLines->text(), edtDataLines->text(), edtLineWidths->text()};
    try {
        loadSettingsFile(path, values);
    } catch (const SettingsContentError &error) {
        // The return skips the widgets and the recent list alike, so a file with bad content is
        // reported but not added.
        m_errorDisplay->showMessage(applicationTitle(), error.message());
        return;
    }
    // Reached only after a complete load, so the four values change together and never mix with
    // those of a failed one.
    lstSettings->setLayout(values.layout);
    edtSkipLines->setText(values.skipLinesText);
    edtDataLines->setText(values.dataLinesText);
    edtLineWidths->setText(values.lineWidthsText);
    m_recentSettings->add(path);
    fillRecentMenus();
}

} // namespace lornet
