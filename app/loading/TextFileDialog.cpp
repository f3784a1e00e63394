#include "TextFileDialog.h"

#include "FileFilterList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

// Whether a window was opened from the dialog: a child of it, or a completion
// list, which has no parent but hands its focus to the line edit it serves.
bool isOpenedFrom(const QWidget *popup, const QWidget &dialog)
{
    for (const QWidget *widget = popup; widget; widget = widget->parentWidget()) {
        if (widget == &dialog || (widget->focusProxy() && dialog.isAncestorOf(widget->focusProxy())))
            return true;
    }
    return false;
}

// Popups are windows of their own: hiding the dialog leaves them open, and an
// open popup takes the next click. A completion list stays open when Enter on
// it accepts the dialog.
void closePopupsOf(QWidget &dialog)
{
    for (const QCompleter *completer : dialog.findChildren<QCompleter *>()) {
        if (QAbstractItemView *list = completer->popup(); list && list->isVisible())
            list->hide();
    }
    while (QWidget *popup = QApplication::activePopupWidget()) {
        if (!isOpenedFrom(popup, dialog))
            break;
        popup->hide();
        if (QApplication::activePopupWidget() == popup)
            break;
    }
}

} // namespace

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
    if (m_filterIndex >= 0 && m_filterIndex < filters.size())
        dialog.selectNameFilter(filters.at(m_filterIndex));
    dialog.selectFile(m_fileName);
    return dialog;
}

bool TextFileDialog::exec()
{
    QFileDialog &dialog = prepareDialog();
    if (m_answerer) {
        const std::optional<Answer> answer = m_answerer(dialog);
        if (!answer)
            return false;
        m_fileName = answer->fileName;
        m_fileNames = QStringList{answer->fileName} + answer->moreFileNames;
        if (answer->filterIndex >= 0)
            m_filterIndex = answer->filterIndex;
        return true;
    }
    const int result = dialog.exec();
    closePopupsOf(dialog);
    if (result != QDialog::Accepted)
        return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return false;
    m_fileName = files.first();
    m_fileNames = files;
    const int chosenFilter = int(dialog.nameFilters().indexOf(dialog.selectedNameFilter()));
    if (chosenFilter >= 0)
        m_filterIndex = chosenFilter;
    return true;
}

} // namespace lornet
