#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace lornet {

// "Loading NAME ...", a bar and Cancel, window-modal over its window while a
// log loads. It never runs a loop of its own: it is shown and closed by
// LogLoader, and Cancel, Escape or closing it emit cancelled().
class LoadProgressDialog final : public QDialog
{
    Q_OBJECT

public:
    LoadProgressDialog(const QString &displayName, QWidget *window);

    // `done` of `total` units; a bar that moves to and fro while `total` is 0.
    void showProgress(qint64 done, qint64 total);

    QPushButton *cancelButton() const { return m_cancel; }

signals:
    void cancelled();

public slots:
    void reject() override;

private:
    QLabel *m_label;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
};

} // namespace lornet
