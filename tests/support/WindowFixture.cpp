/*
 * Drives a real main window from tests: the constructor redirects the user settings, open() builds
 * and shows the window, and the accessors then find widgets by object name to read or click them.
 * The accessors use the window unchecked, so they need an open() before them and must not run
 * after close().
 */
#include "WindowFixture.h"

#include "LogGenerator.h"

#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

WindowFixture::WindowFixture()
    : m_settingsFolder(std::make_unique<QTemporaryDir>())
{
    // The path holds for the whole process and affects only QSettings objects created later, so it
    // is set before open() builds the window.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsFolder->path());
}

// Defined here because the header only forward-declares QTemporaryDir, whose full type unique_ptr
// needs for deletion.
WindowFixture::~WindowFixture() = default;

bool WindowFixture::open()
{
    m_window = std::make_unique<lornet::TForm5>();
    auto errors = std::make_unique<RecordingErrorDisplay>();
    // The plain pointer is taken before the move, which leaves the local unique_ptr empty.
    m_errors = errors.get();
    m_window->setErrorDisplay(std::move(errors));
    m_window->show();
    return QTest::qWaitForWindowActive(m_window.get());
}

void WindowFixture::close()
{
    m_window.reset();
    m_errors = nullptr;
}

lornet::LogPane *WindowFixture::pane() const
{
    return child<lornet::LogPane>(u"mmoLogfile"_s);
}

lornet::ResultListView *WindowFixture::list() const
{
    return child<lornet::ResultListView>(u"lstResult"_s);
}

QStringList WindowFixture::row(int row) const
{
    QStringList cells;
    const lornet::ResultTableModel &model = list()->resultModel();
    for (int column = 0; column < model.cellCount(row); ++column)
        cells.append(model.cell(row, column).toString());
    return cells;
}

QStringList WindowFixture::captions() const
{
    QStringList result;
    const lornet::ResultTableModel &model = list()->resultModel();
    for (int column = 0; column < model.columnCount(); ++column)
        result.append(model.headerData(column, Qt::Horizontal).toString());
    return result;
}

void WindowFixture::clickPane()
{
    QTest::mouseClick(pane()->viewport(), Qt::LeftButton, {}, QPoint(20, 8));
}

void WindowFixture::showPage(int index)
{
    child<QTabWidget>(u"PageControl1"_s)->setCurrentIndex(index);
}

lornet::ColumnLayoutGrid *WindowFixture::grid() const
{
    return child<lornet::ColumnLayoutGrid>(u"lstSettings"_s);
}

QLineEdit *WindowFixture::cellEditor() const
{
    return child<QLineEdit>(u"CellEditor"_s);
}

QStringList WindowFixture::entries() const
{
    return grid()->layout().Strings();
}

void WindowFixture::clickCell(int row, int column, Qt::MouseButton button)
{
    lornet::ColumnLayoutGrid *view = grid();
    // Callers count rows from 1 and the model from 0, so row 1 here is model row 0.
    const QPoint centre = view->visualRect(view->model()->index(row - 1, column)).center();
    QTest::mouseClick(view->viewport(), button, {}, centre);
}

QString sampleLog(qint64 records)
{
    lornet::LogGeneratorOptions options;
    options.records = records;
    return QString::fromLatin1(lornet::generateLog(options));
}

std::vector<QStringList> sampleRows(qint64 records)
{
    lornet::LogGeneratorOptions options;
    options.records = records;
    return lornet::expectedRows(options);
}
