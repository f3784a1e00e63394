/*
 * Builds the design dialog and keeps its widgets in step with one LayoutDesignModel, which holds
 * the editing state. Changes reach the model from the count boxes, the two start-from buttons and
 * the RecordView, which works on the same model by reference. After a change made by the dialog,
 * showModel() reads the model back into the counts, the view, the cursor text and the preview;
 * after its own edits the view repaints itself and the dialog updates the rest. apply() turns the
 * model into SettingsValues and either emits applied() and closes, or emits refused() and stays
 * open.
 */
#include "LayoutDesigner.h"

#include "RecordView.h"
#include "ResultListView.h"

#include "lornet/analysis/Error.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

QPushButton *createButton(QWidget *parent, const QString &objectName, const QString &caption,
                          const QString &accessibleName)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(accessibleName);
    // Enter belongs to the ruler and the caption editor, never to a default button.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QSpinBox *createCountBox(QWidget *parent, const QString &objectName, const QString &accessibleName, int lowest,
                         int highest)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(objectName);
    box->setAccessibleName(accessibleName);
    box->setRange(lowest, highest);
    // Typing 12 must not first reshape the record for 1: without tracking, valueChanged comes on
    // Enter, on leaving the box or on a step, not on each keystroke.
    box->setKeyboardTracking(false);
    return box;
}

QLabel *createLabel(QWidget *parent, const QString &objectName, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    // Captions typed by the user appear in these labels, so angle brackets in them have to show as
    // written and not act as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString widthsDescription(const LineWidths &widths)
{
    // A record of one line has no widths. Widths of 80 and 132 give "Line widths: 80, 132".
    if (widths.empty())
        return u"Line widths: none"_s;
    QStringList texts;
    for (qint32 width : widths)
        texts << QString::number(width);
    return u"Line widths: %1"_s.arg(texts.join(u", "_s));
}

} // namespace

// Keeps its own copies of the proposal and the Settings page's values, so that either button can
// start over from them while the dialog is open. The model gets the proposal before the view is
// built on it, and the controls must exist before showModel() fills them.
LayoutDesigner::LayoutDesigner(LineSource &lines, const LayoutProposal &proposal, const SettingsValues &current,
                               QWidget *parent)
    : QDialog(parent)
    , m_model(lines)
    , m_proposal(proposal)
    , m_current(current)
{
    setObjectName(u"LayoutDesigner"_s);
    setWindowTitle(u"Design Layout"_s);
    setAccessibleName(u"Design Layout"_s);
    setWindowModality(Qt::WindowModal);
    // The window's font, as the result table and the Settings page use it.
    setAttribute(Qt::WA_WindowPropagation);
    // Comes before createControls(), because RecordView takes its caption font from its parent
    // while it is constructed.
    if (parent)
        setFont(parent->font());
    m_model.setProposal(m_proposal);
    createControls();
    showModel();
    resize(1000, 720);
}

// Deleting the view also takes it out of the dialog's child list, so the base class does not
// delete it again. RecordView refers to m_model, which as a member is destroyed before the base
// class deletes the remaining children.
LayoutDesigner::~LayoutDesigner()
{
    // The view goes while the model it shows is still there: the dialog hides
    // itself only after its members are gone, which moves the focus.
    delete m_view;
}

// Builds the widgets first and connects the signals last. The range of the data box lifts its
// value from 0 to 1, a change that would otherwise be written to the model; showCounts() puts in
// the real values later.
void LayoutDesigner::createControls()
{
    auto *countsRow = new QHBoxLayout;
    QLabel *skipLabel = createLabel(this, u"lblDesignSkipLines"_s, u"Skip first"_s);
    m_skipLines
        = createCountBox(this, u"spnDesignSkipLines"_s, u"Skip first lines"_s, 0, LayoutDesignModel::MaxSkipLines);
    skipLabel->setBuddy(m_skipLines);
    QLabel *dataLabel = createLabel(this, u"lblDesignDataLines"_s, u"Data Record is"_s);
    m_dataLines
        = createCountBox(this, u"spnDesignDataLines"_s, u"Data record lines"_s, 1, LayoutDesignModel::MaxDataLines);
    dataLabel->setBuddy(m_dataLines);
    m_lineWidths = createLabel(this, u"lblDesignLineWidths"_s, QString());
    m_lineWidths->setAccessibleName(u"Line widths"_s);
    m_lineWidths->setToolTip(u"The longest line of each record line but the last; shorter lines are padded "
                             u"with blanks to it."_s);
    m_fromProposal = createButton(this, u"btnDesignProposal"_s, u"Proposal"_s, u"Start from the proposal"_s);
    m_fromProposal->setToolTip(u"Start again from the layout proposed from the text"_s);
    m_fromSettings = createButton(this, u"btnDesignSettings"_s, u"Settings Page"_s, u"Start from the Settings page"_s);
    m_fromSettings->setToolTip(u"Start again from the layout and counts on the Settings page"_s);
    countsRow->addWidget(skipLabel);
    countsRow->addWidget(m_skipLines);
    countsRow->addWidget(createLabel(this, u"lblDesignSkipUnit"_s, u"Lines"_s));
    countsRow->addSpacing(16);
    countsRow->addWidget(dataLabel);
    countsRow->addWidget(m_dataLines);
    countsRow->addWidget(createLabel(this, u"lblDesignDataUnit"_s, u"Lines"_s));
    countsRow->addSpacing(16);
    countsRow->addWidget(m_lineWidths);
    countsRow->addStretch(1);
    countsRow->addWidget(createLabel(this, u"lblDesignStartFrom"_s, u"Start from:"_s));
    countsRow->addWidget(m_fromProposal);
    countsRow->addWidget(m_fromSettings);

    QLabel *hint = createLabel(
        this, u"lblDesignHint"_s,
        u"Click a position to start a column there, drag a start to move it, Delete removes it; double-click "
        u"or F2 edits its caption. Click a line number to make that line the first of the first record. "
        u"Keys: arrows, Home, End, Ctrl+arrow to the next start, Shift+arrow moves it, Enter sets a start."_s);
    hint->setWordWrap(true);

    m_view = new RecordView(m_model, this);
    m_cursorLabel = createLabel(this, u"lblDesignCursor"_s, QString());
    m_cursorLabel->setAccessibleName(u"Ruler cursor"_s);
    m_notice = createLabel(this, u"lblDesignNotice"_s, QString());
    m_notice->setAccessibleName(u"Notice"_s);
    QPalette noticeColours = m_notice->palette();
    noticeColours.setColor(QPalette::WindowText, QColor(176, 32, 32));
    m_notice->setPalette(noticeColours);
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(m_cursorLabel);
    statusRow->addStretch(1);
    statusRow->addWidget(m_notice);

    auto *viewPart = new QWidget(this);
    auto *viewLayout = new QVBoxLayout(viewPart);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    viewLayout->addWidget(m_view, 1);
    viewLayout->addLayout(statusRow);

    auto *previewPart = new QWidget(this);
    auto *previewLayout = new QVBoxLayout(previewPart);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    QLabel *previewLabel = createLabel(
        previewPart, u"lblDesignPreview"_s,
        u"The first %1 records, cut with this layout as Analyze will cut them:"_s.arg(LayoutDesignModel::ShownRecords));
    m_preview = new ResultListView(previewPart);
    m_preview->setObjectName(u"lstDesignPreview"_s);
    m_preview->setAccessibleName(u"Preview"_s);
    // A picture of the cut: no menus, no sorting.
    m_preview->setContextMenuPolicy(Qt::PreventContextMenu);
    m_preview->horizontalHeader()->setContextMenuPolicy(Qt::PreventContextMenu);
    m_preview->horizontalHeader()->setSectionsClickable(false);
    m_preview->horizontalHeader()->setSortIndicatorShown(false);
    m_previewNote = createLabel(previewPart, u"lblDesignPreviewNote"_s, QString());
    m_previewNote->setAccessibleName(u"Preview notice"_s);
    m_previewNote->setPalette(noticeColours);
    m_previewNote->hide();
    previewLabel->setBuddy(m_preview);
    previewLayout->addWidget(previewLabel);
    previewLayout->addWidget(m_preview, 1);
    previewLayout->addWidget(m_previewNote);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(u"DesignSplitter"_s);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(viewPart);
    splitter->addWidget(previewPart);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    m_apply = createButton(this, u"btnDesignApply"_s, u"Apply"_s, u"Apply the layout"_s);
    m_apply->setToolTip(u"Write the columns, the counts and the line widths to the Settings page"_s);
    m_cancel = createButton(this, u"btnDesignCancel"_s, u"Cancel"_s, u"Cancel the design"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(countsRow);
    layout->addWidget(hint);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    // Each call places its second widget right behind its first, so the pairs are chained in the
    // order in which Tab visits them.
    setTabOrder(m_skipLines, m_dataLines);
    setTabOrder(m_dataLines, m_fromProposal);
    setTabOrder(m_fromProposal, m_fromSettings);
    setTabOrder(m_fromSettings, m_view);
    setTabOrder(m_view, m_preview);
    setTabOrder(m_preview, m_apply);
    setTabOrder(m_apply, m_cancel);

    // Returns when the model already holds the number, which saves a second reshaping. A real
    // change can alter the widths and the starts, hence the full showModel().
    connect(m_skipLines, &QSpinBox::valueChanged, this, [this](int lines) {
        if (lines == m_model.skipLines())
            return;
        m_model.setSkipLines(lines);
        showModel();
    });
    connect(m_dataLines, &QSpinBox::valueChanged, this, [this](int lines) {
        if (lines == m_model.dataLines())
            return;
        m_model.setDataLines(lines);
        showModel();
    });
    connect(m_fromProposal, &QPushButton::clicked, this, &LayoutDesigner::startFromProposal);
    connect(m_fromSettings, &QPushButton::clicked, this, &LayoutDesigner::startFromSettings);
    // Answers an edit the view made itself, so the view is not refreshed from here. The message of
    // an earlier refusal goes with the next successful edit, and the counts are reread because a
    // click on a line number changes the lines skipped.
    connect(m_view, &RecordView::edited, this, [this] {
        m_notice->clear();
        showCounts();
        showCursor();
        updatePreview();
    });
    connect(m_view, &RecordView::cursorMoved, this, &LayoutDesigner::showCursor);
    connect(m_view, &RecordView::refused, m_notice, &QLabel::setText);
    connect(m_apply, &QPushButton::clicked, this, &LayoutDesigner::apply);
    connect(m_cancel, &QPushButton::clicked, this, &LayoutDesigner::reject);
}

void LayoutDesigner::showCounts()
{
    // These numbers come from the model, so the boxes must not announce them as if the user had
    // typed them.
    const QSignalBlocker skipBlocker(m_skipLines);
    const QSignalBlocker dataBlocker(m_dataLines);
    m_skipLines->setValue(m_model.skipLines());
    m_dataLines->setValue(m_model.dataLines());
    m_lineWidths->setText(widthsDescription(m_model.lineWidths()));
}

// Used where the model changed without the view taking part. refresh() emits neither edited() nor
// cursorMoved(), so this does not come back through the connections.
void LayoutDesigner::showModel()
{
    showCounts();
    m_view->refresh();
    showCursor();
    updatePreview();
}

void LayoutDesigner::showCursor()
{
    const qint64 position = m_model.cursor();
    const RecordRuler::Place place = m_model.ruler().placeOf(position);
    QString text = u"Position %1 (line %2, character %3)"_s.arg(position).arg(place.line + 1).arg(place.column + 1);
    const int column = m_model.columnAt(position);
    if (column >= 0)
        text += u": start of \"%1\""_s.arg(m_model.columns()[size_t(column)].caption);
    m_cursorLabel->setText(text);
}

void LayoutDesigner::updatePreview()
{
    try {
        m_model.cutPreview(*m_preview, *m_preview);
        // The table keeps the captions of the columns the layout does not fill: not shown here.
        for (int column = 0; column < m_preview->model()->columnCount(); ++column)
            m_preview->setColumnHidden(column, column >= int(m_model.columns().size()));
        // A nonzero overlap is the second column's start, so columns()[1] exists where the text
        // below reads it. With a second start at 12 and text there, the note names position 12,
        // and Shift+Left would move the start to 11.
        const qint64 overlap = m_model.firstColumnOverlap();
        m_previewNote->setText(
            overlap == 0 ? QString()
                         : u"The first column also takes the character at position %1, where \"%2\" starts: start "
                           u"\"%2\" on the blank before its text (Shift+Left)."_s.arg(overlap)
                               .arg(m_model.columns()[1].caption));
        m_previewNote->setVisible(overlap != 0);
    } catch (const Error &error) {
        // A layout that cannot be cut, for instance one with a single column, must not leave the
        // previous cut on show, so the table is emptied and the message appears instead.
        m_preview->clear();
        m_previewNote->setText(error.message());
        m_previewNote->show();
    }
}

void LayoutDesigner::startFromProposal()
{
    m_model.setProposal(m_proposal);
    m_notice->clear();
    showModel();
}

// Uses the values handed to the constructor; what was edited in the dialog is replaced, not
// merged.
void LayoutDesigner::startFromSettings()
{
    m_model.setSettings(m_current);
    m_notice->clear();
    showModel();
}

void LayoutDesigner::apply()
{
    // A caption still open in the editor belongs to the layout, so it goes into the model before
    // settings() reads it.
    m_view->commitCaption();
    SettingsValues values;
    try {
        values = m_model.settings();
    } catch (const Error &error) {
        // The column at fault gets the cursor; nothing is written.
        const int column = m_model.refusedColumn();
        // Not every refusal is about a caption: for a single column with a proper caption the
        // cursor stays where it is and the message alone goes out.
        if (column >= 0) {
            m_model.setCursor(m_model.columns()[size_t(column)].start);
            m_view->refresh();
            showCursor();
        }
        emit refused(error.message());
        return;
    }
    emit applied(values);
    accept();
}

} // namespace lornet
