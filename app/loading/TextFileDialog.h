#pragma once

#include <QFileDialog>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace lornet {

// One of the window's two file dialogs. The object lives as long as the
// window, so the filter entry chosen last (by index) is selected again at the
// next showing, whatever filter list the next command sets. The Qt dialog is
// built on first use and kept; no popup of it (a completion list) stays open
// after it has closed.
class TextFileDialog final : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Open, Save };

    TextFileDialog(Kind kind, QWidget *owner, const QString &objectName);
    ~TextFileDialog() override;

    void setDefaultExtension(const QString &extension) { m_defaultExtension = extension; }
    QString defaultExtension() const { return m_defaultExtension; }
    // The proposed name before showing; the chosen file's path after OK.
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    QString fileName() const { return m_fileName; }
    // Description and pattern pairs separated by "|".
    void setFilter(const QString &pipeList) { m_filter = pipeList; }
    QString filter() const { return m_filter; }
    // The 0-based filter entry selected when the dialog was last closed with OK.
    int filterIndex() const { return m_filterIndex; }
    // ExistingFile or ExistingFiles for the open dialog (ExistingFile at
    // start), AnyFile for the save dialog; kept until set again.
    void setFileMode(QFileDialog::FileMode mode) { m_fileMode = mode; }
    QFileDialog::FileMode fileMode() const { return m_fileMode; }
    // The chosen files' paths after OK, fileName() first.
    QStringList fileNames() const { return m_fileNames; }

    // Shows the dialog modally. True when the user chose a file with OK.
    bool exec();

    // The Qt dialog configured as exec() shows it.
    QFileDialog &prepareDialog();

    // Answers in place of the user, for tests, which must not enter a modal
    // loop: gets the prepared dialog and returns the file and the filter entry
    // (-1: unchanged) chosen with OK, or nothing for Cancel. Where the file
    // mode takes several files, the files chosen after the first follow.
    struct Answer
    {
        QString fileName;
        int filterIndex = -1;
        QStringList moreFileNames = {};
    };
    using Answerer = std::function<std::optional<Answer>(const QFileDialog &)>;
    void setAnswerer(Answerer answerer) { m_answerer = std::move(answerer); }

private:
    Kind m_kind;
    QWidget *m_owner;
    QFileDialog *m_dialog = nullptr;
    Answerer m_answerer;
    QString m_defaultExtension;
    QFileDialog::FileMode m_fileMode;
    QString m_fileName;
    QStringList m_fileNames;
    QString m_filter;
    int m_filterIndex = 0;
};

} // namespace lornet
