#pragma once

#include "lornet/logfile/LogCombination.h"
#include "lornet/mail/CombinedLogFiles.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace lornet {

class LoadProgress;
class LoadProgressDialog;

// Loads log files (loadLogFiles) on a worker thread while the window goes on
// repainting and answering. Until the load ends, user input to the window is
// swallowed, so no other command starts; a load that takes longer than
// progressDelay() shows a window-modal LoadProgressDialog, whose Cancel ends
// the load at once (the worker stops at its next piece, its text is dropped).
// A preparation given with the load goes on on the worker with the loaded
// files, so that what the window does with them next takes it no time; its
// progress is the last third of the bar, and a cancel ends it too.
class LogLoader final : public QObject
{
    Q_OBJECT

public:
    explicit LogLoader(QWidget *window);
    ~LogLoader() override;

    // Returns when the load has ended: the files' combined log, or nothing
    // after a cancel (or when a load is already running). Throws what
    // loadLogFiles throws, on this thread.
    // The preparation counts its own units on the LoadProgress it is given and
    // stops with LoadCancelled from its throwIfCancelled(); what else it throws
    // load() throws.
    using Preparation = std::function<void(CombinedLogFiles &files, LoadProgress &progress)>;
    // The text comes in the form asked for (loadLogFiles).
    std::optional<CombinedLogFiles> load(const QStringList &paths, std::optional<LogShape> shape,
                                         Preparation prepare = {}, TextForm form = TextForm::Utf16);

    bool isLoading() const { return bool(m_progress); }
    // Ends the running load as its Cancel button does.
    void cancel();

    // How long a load runs before its progress shows, in milliseconds.
    int progressDelay() const { return m_progressDelay; }
    void setProgressDelay(int milliseconds) { m_progressDelay = milliseconds; }

signals:
    // The progress dialog has just been shown. A test can answer it from
    // here without a modal loop: press its Cancel button, or call cancel().
    void progressShown(lornet::LoadProgressDialog *dialog);
    // The running load was cancelled.
    void loadCancelled();
    // The worker has ended with the files' text, which load() returns next.
    void loaded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showProgressDialog(const QString &displayName);
    void updateProgressDialog();

    QWidget *m_window;
    int m_progressDelay = 500;
    std::shared_ptr<LoadProgress> m_progress;
    // The preparation's progress, while there is one.
    std::shared_ptr<LoadProgress> m_preparing;
    QPointer<LoadProgressDialog> m_dialog;
};

} // namespace lornet
