#include "ResultListView.h"

#include "ResultTableModel.h"

#include "lornet/analysis/Error.h"
#include "lornet/analysis/Messages.h"

#include <QEvent>
#include <QHeaderView>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

constexpr std::array<int, ResultTableModel::ColumnCount> MinWidths = {35, 45, 45, 45, 70, 50, 60, 40, 55};
const std::array<const char16_t *, ResultTableModel::ColumnCount> StartCaptions = {
    u"#", u"Date", u"Time", u"Source", u"Destination", u"Priority", u"Category", u"Note", u"Message"};

} // namespace

ResultListView::ResultListView(QWidget *parent)
    : QTableView(parent)
    , m_model(new ResultTableModel(this))
{
    setObjectName(u"lstResult"_s);
    for (int column = 0; column < ResultTableModel::ColumnCount; ++column)
        m_model->setColumnCaption(column, QString::fromUtf16(StartCaptions[column]));
    setModel(m_model);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::Box);
    setLineWidth(1);

    QPalette colours = palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::ToolTipBase));
    setPalette(colours);

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);

    QHeaderView *header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setMinimumSectionSize(0);
    for (int column = 0; column < ResultTableModel::ColumnCount; ++column)
        header->resizeSection(column, MinWidths[column]);
}

ResultListView::~ResultListView() = default;

void ResultListView::checkColumn(int column) const
{
    if (column < 0 || column >= ResultTableModel::ColumnCount)
        throw Error(messages::argumentOutOfRange());
}

void ResultListView::suspendDrawing()
{
    if (m_suspensions++ == 0) {
        setUpdatesEnabled(false);
        m_model->beginBatch();
    }
}

void ResultListView::resumeDrawing()
{
    if (m_suspensions == 0 || --m_suspensions > 0)
        return;
    m_model->endBatch();
    setUpdatesEnabled(true);
}

int ResultListView::columnMinWidth(int column) const
{
    checkColumn(column);
    return MinWidths[column];
}

void ResultListView::setColumnWidth(int column, int width)
{
    checkColumn(column);
    const int newWidth = width == FitToContent ? fittedWidth(column) : qMax(width, MinWidths[column]);
    horizontalHeader()->resizeSection(column, newWidth);
}

int ResultListView::fittedWidth(int column)
{
    checkColumn(column);
    if (!m_widths)
        m_widths = std::make_unique<CharWidthCache>(font());
    int widest = -1;
    m_model->forEachCellInColumn(column, [this, &widest](QStringView text) {
        widest = qMax(widest, m_widths->textWidth(text));
    });
    if (widest < 0)
        return MinWidths[column];
    // The item delegate keeps a margin on both sides of the text, the grid a line.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1)
                        + (showGrid() ? 1 : 0);
    return qMax(widest + margins, MinWidths[column]);
}

void ResultListView::setColumnCaption(int column, const QString &caption)
{
    checkColumn(column);
    m_model->setColumnCaption(column, caption);
}

void ResultListView::clear()
{
    m_model->clearRows();
}

void ResultListView::addRow()
{
    m_model->appendRow();
}

void ResultListView::setRowCaption(QStringView text)
{
    m_model->setLastRowCaption(text);
}

void ResultListView::addSubItem(QStringView text)
{
    m_model->appendLastRowCell(text);
}

void ResultListView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        m_widths.reset();
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    }
    QTableView::changeEvent(event);
}

} // namespace lornet
