/*
 * Shows analysis results in a table view, handing rows and cells to its model and keeping the
 * widest text of each column as they arrive. An added cell goes to the model first and is then
 * noted with its width, so fitting a column can use the stored maximum. The model's revision tells
 * whether those maxima still hold; if it differs from the one noted, fitting measures the cells
 * again. Suspending drawing nests, and the outermost pair also brackets a batch in the model, so
 * each suspendDrawing needs its resumeDrawing.
 */
#include "ResultListView.h"

#include "ResultTableModel.h"

#include "lornet/analysis/Error.h"
#include "lornet/analysis/Messages.h"

#include <QEvent>
#include <QHeaderView>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

// In column order, like StartCaptions: the model's column number indexes both.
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
    // One fixed height for the rows saves asking for a size hint row by row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);

    QHeaderView *header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Without this the header would raise narrow sections to a minimum taken from the style or
    // font.
    header->setMinimumSectionSize(0);
    // Has to follow setModel: until then the header has no sections to resize.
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
    // Nested calls only count; the first one stops painting before the model begins its reset.
    if (m_suspensions++ == 0) {
        setUpdatesEnabled(false);
        m_model->beginBatch();
    }
}

void ResultListView::resumeDrawing()
{
    // A call without a matching suspendDrawing does nothing. After two suspensions the first call
    // leaves the count at 1 and returns here.
    if (m_suspensions == 0 || --m_suspensions > 0)
        return;
    // The reset ends before painting resumes, so the view never paints in the middle of it.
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
    // An explicit width is raised to the minimum: 10 for column 0 becomes 35.
    const int newWidth = width == FitToContent ? fittedWidth(column) : qMax(width, MinWidths[column]);
    horizontalHeader()->resizeSection(column, newWidth);
}

CharWidthCache &ResultListView::widths()
{
    // Built on first use for the current font; changeEvent drops it when the font changes.
    if (!m_widths)
        m_widths = std::make_unique<CharWidthCache>(font());
    return *m_widths;
}

int ResultListView::fittedWidth(int column)
{
    checkColumn(column);
    if (m_measuredRevision != m_model->revision())
        measureAllCells();
    const int widest = m_widestCell[column];
    // Negative means that no row has a cell in this column, which differs from cells that are
    // empty.
    if (widest < 0)
        return MinWidths[column];
    // The item delegate keeps a margin on both sides of the text, the grid a line.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1)
                        + (showGrid() ? 1 : 0);
    // With a frame margin of 2 and the grid shown, margins are 2 * (2 + 1) + 1 = 7: in column 0 a
    // widest text of 60 gives 67, one of 20 gives the minimum, 35.
    return qMax(widest + margins, MinWidths[column]);
}

void ResultListView::measureAllCells()
{
    m_widestCell.fill(-1);
    const int rows = m_model->rowCount();
    for (int row = 0; row < rows; ++row) {
        // A row can hold more cells than the table has columns, but m_widestCell has room for
        // nine.
        const int cells = qMin(m_model->cellCount(row), ResultTableModel::ColumnCount);
        for (int column = 0; column < cells; ++column)
            m_widestCell[column] = qMax(m_widestCell[column], widths().textWidth(m_model->cell(row, column)));
    }
    m_measuredRevision = m_model->revision();
}

void ResultListView::noteCellWidth(int column, QStringView text)
{
    // Only while every change so far has been noted; else fitting measures all cells anew.
    if (m_measuredRevision + 1 != m_model->revision()) {
        m_measuredRevision = ~quint64(0);
        return;
    }
    // A cell past the ninth column has no width to keep, yet its change still counts as noted.
    if (column < ResultTableModel::ColumnCount)
        m_widestCell[column] = qMax(m_widestCell[column], widths().textWidth(text));
    m_measuredRevision = m_model->revision();
}

void ResultListView::setColumnCaption(int column, const QString &caption)
{
    checkColumn(column);
    m_model->setColumnCaption(column, caption);
}

void ResultListView::clear()
{
    m_model->clearRows();
    // With no rows, -1 everywhere is an exact measurement, so cells added next can be noted from
    // here.
    m_widestCell.fill(-1);
    m_measuredRevision = m_model->revision();
}

void ResultListView::addRow()
{
    m_model->appendRow();
    // Noted although empty: a skipped change would leave a gap in the revisions and cost a full
    // measurement later.
    noteCellWidth(0, {});
}

void ResultListView::setRowCaption(QStringView text)
{
    const int row = m_model->rowCount() - 1;
    // A caption written over another may have been the widest: measure anew then.
    const bool replacesText = row >= 0 && !m_model->cell(row, 0).isEmpty();
    m_model->setLastRowCaption(text);
    if (replacesText)
        m_measuredRevision = ~quint64(0);
    else
        noteCellWidth(0, text);
}

void ResultListView::addSubItem(QStringView text)
{
    // Read before the append: the number of cells so far is the new cell's column, 1 for a row
    // with just its caption.
    const int column = m_model->cellCount(m_model->rowCount() - 1);
    m_model->appendLastRowCell(text);
    noteCellWidth(column, text);
}

void ResultListView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        // Cached character widths and column maxima both belong to the old font.
        m_widths.reset();
        m_measuredRevision = ~quint64(0);
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    }
    QTableView::changeEvent(event);
}

} // namespace lornet
