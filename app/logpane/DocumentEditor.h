#pragma once

#include "PaneEditor.h"

class QPlainTextEdit;

namespace lornet {

// The log pane's own text document as the editor of a small text: the
// commands are the text edit's own.
class DocumentEditor final : public PaneEditor
{
public:
    explicit DocumentEditor(QPlainTextEdit &edit)
        : m_edit(&edit)
    {
    }

    qsizetype selectionLength() const override;
    void cut() override;
    void copy() override;
    void paste() override;
    void selectAll() override;
    void selectLines(qint64 firstLine, qint64 count) override;
    void replaceAllAsEdit(const QString &text) override;

private:
    QPlainTextEdit *m_edit;
};

} // namespace lornet
