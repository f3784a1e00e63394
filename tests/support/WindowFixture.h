#pragma once

#include "ColumnLayoutGrid.h"
#include "ErrorDisplay.h"
#include "LogPane.h"
#include "ResultListView.h"
#include "ResultTableModel.h"
#include "TForm5.h"

#include <QAction>
#include <QLineEdit>
#include <QStringList>

#include <memory>
#include <vector>

class QTemporaryDir;

// Records what the window would show in a message box: failures in texts,
// plain notices in messages.
class RecordingErrorDisplay final : public lornet::ErrorDisplay
{
public:
    void showError(const QString &title, const QString &text) override
    {
        titles.append(title);
        texts.append(text);
    }
    void showMessage(const QString &title, const QString &text) override
    {
        titles.append(title);
        messages.append(text);
    }

    QStringList titles;
    QStringList texts;
    QStringList messages;
};

// A fresh, shown and active main window whose error display records. The
// user's settings (the recent files) go to a temporary folder of the fixture.
class WindowFixture
{
public:
    WindowFixture();
    ~WindowFixture();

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

    // The Settings page's grid, its cell editor and the layout's entries ("caption=start").
    lornet::ColumnLayoutGrid *grid() const;
    QLineEdit *cellEditor() const;
    QStringList entries() const;
    // A press and release on a grid cell (layout row from 1, column 0 or 1).
    void clickCell(int row, int column, Qt::MouseButton button = Qt::LeftButton);

private:
    std::unique_ptr<QTemporaryDir> m_settingsFolder;
    std::unique_ptr<lornet::TForm5> m_window;
    RecordingErrorDisplay *m_errors = nullptr;
};

// A generated log of three header lines, `records` records of three lines and
// the trailer, CR LF breaks.
QString sampleLog(qint64 records);
// The rows the default layout cuts from sampleLog(records).
std::vector<QStringList> sampleRows(qint64 records);
