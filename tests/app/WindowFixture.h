#pragma once

#include "ErrorDisplay.h"
#include "LogPane.h"
#include "ResultListView.h"
#include "ResultTableModel.h"
#include "TForm5.h"

#include <QAction>
#include <QStringList>

#include <memory>
#include <vector>

// Records what the window would show in a message box.
class RecordingErrorDisplay final : public lornet::ErrorDisplay
{
public:
    void showError(const QString &title, const QString &text) override
    {
        titles.append(title);
        texts.append(text);
    }

    QStringList titles;
    QStringList texts;
};

// A fresh, shown and active main window whose error display records.
class WindowFixture
{
public:
    // False when the window did not become active.
    [[nodiscard]] bool open();
    void close();

    lornet::TForm5 &window() { return *m_window; }
    RecordingErrorDisplay &errors() { return *m_errors; }

    template<typename T = QWidget>
    T *child(const QString &objectName) const
    {
        return m_window->findChild<T *>(objectName);
    }
    QAction *action(const QString &objectName) const { return child<QAction>(objectName); }
    lornet::LogPane *pane() const;
    lornet::ResultListView *list() const;
    int rowCount() const { return list()->resultModel().rowCount(); }
    QStringList row(int row) const;
    QStringList captions() const;

    // A left click into the pane's text area, as the user makes it.
    void clickPane();
    void showPage(int index);

private:
    std::unique_ptr<lornet::TForm5> m_window;
    RecordingErrorDisplay *m_errors = nullptr;
};

// A generated log of three header lines, `records` records of three lines and
// the trailer, CR LF breaks.
QString sampleLog(qint64 records);
// The rows the default layout cuts from sampleLog(records).
std::vector<QStringList> sampleRows(qint64 records);
