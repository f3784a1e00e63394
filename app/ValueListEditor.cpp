/*
 * Sets up an editable grid over a ColumnLayoutModel that it creates and parents to itself. Reading
 * and setting the layout both go straight to that model, so the view holds no second copy to keep
 * in step. Edits the model refuses are passed on as the view's own signal.
 */
#include "ValueListEditor.h"

#include "ColumnLayoutModel.h"

#include <QHeaderView>

using namespace Qt::StringLiterals;

namespace lornet {

ValueListEditor::ValueListEditor(QWidget *parent)
    : QTableView(parent)
    , m_model(new ColumnLayoutModel(this))
{
    setObjectName(u"lstSettings"_s);
    setModel(m_model);
    connect(m_model, &ColumnLayoutModel::editRefused, this, &ValueListEditor::editRefused);

    setToolTip(u"Press the Right Mouse Button to add an empty Row"_s);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // CurrentChanged opens the editor as soon as a cell becomes current, so moving between cells
    // is enough to start editing.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::AnyKeyPressed
                    | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setShowGrid(true);
    setWordWrap(false);

    QPalette colours = palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::Button, colours.color(QPalette::ToolTipBase));
    setPalette(colours);

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(18);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    // Section 0 exists only once setModel has given the header its columns, so the calls that name
    // a section must come after it.
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->resizeSection(0, 150);

    setCurrentIndex(m_model->index(0, 1));
}

const TColumnLayout &ValueListEditor::layout() const
{
    return m_model->layout();
}

void ValueListEditor::setLayout(const TColumnLayout &layout)
{
    m_model->setLayout(layout);
}

} // namespace lornet
