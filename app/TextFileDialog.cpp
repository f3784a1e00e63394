/*
 * Wraps a QFileDialog that is created on first use and then kept. Each exec() copies the stored
 * properties into the dialog first; only an accepted answer writes the names and the filter back,
 * so a cancel leaves them as they were.
 */
#include "TextFileDialog.h"

#include "FileFilterList.h"

#include <QFileDialog>

using namespace Qt::StringLiterals;

namespace lornet {

TextFileDialog::TextFileDialog(Kind kind, QWidget *owner, const QString &objectName)
    : QObject(owner)
    , m_kind(kind)
    , m_owner(owner)
    , m_fileMode(kind == Kind::Open ? QFileDialog::ExistingFile : QFileDialog::AnyFile)
{
    setObjectName(objectName);
}

TextFileDialog::~TextFileDialog() = default;

QFileDialog &TextFileDialog::prepareDialog()
{
    if (!m_dialog) {
        m_dialog = new QFileDialog(m_owner);
        m_dialog->setObjectName(objectName() + u"Window"_s);
        if (m_kind == Kind::Open) {
            m_dialog->setAcceptMode(QFileDialog::AcceptOpen);
        } else {
            m_dialog->setAcceptMode(QFileDialog::AcceptSave);
            m_dialog->setWindowTitle(u"Save Logfile"_s);
        }
    }
    QFileDialog &dialog = *m_dialog;
    dialog.setFileMode(m_fileMode);
    dialog.setDefaultSuffix(m_defaultExtension);
    const QStringList filters = qtNameFilters(m_filter);
    dialog.setNameFilters(filters);
    // An index outside the list leaves the choice of filter to the dialog.
    if (m_filterIndex >= 0 && m_filterIndex < filters.size())
        dialog.selectNameFilter(filters.at(m_filterIndex));
    dialog.selectFile(m_fileName);
    return dialog;
}

bool TextFileDialog::exec()
{
    QFileDialog &dialog = prepareDialog();
    // An answerer replaces the window: it receives the prepared dialog, and an empty answer counts
    // as a cancel.
    if (m_answerer) {
        const std::optional<Answer> answer = m_answerer(dialog);
        if (!answer)
            return false;
        m_fileName = answer->fileName;
        m_fileNames = QStringList{answer->fileName} + answer->moreFileNames;
        // A negative index means that the answer names no filter, so the former one stays.
        if (answer->filterIndex >= 0)
            m_filterIndex = answer->filterIndex;
        return true;
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return false;
    m_fileName = files.first();
    m_fileNames = files;
    // Counted from 0 in the order given to setNameFilters(); -1 when not found.
    const int chosenFilter = int(dialog.nameFilters().indexOf(dialog.selectedNameFilter()));
    if (chosenFilter >= 0)
        m_filterIndex = chosenFilter;
    return true;
}

} // namespace lornet
