/*
 * Fills a result list that stands alone, without the main window, and checks the column widths its
 * header ends up with. Cells go to the row added last: setRowCaption writes column 0 and each
 * addSubItem fills the next column. A width is either a number of pixels, raised to the column's
 * minimum if smaller, or FitToContent, which the tests request after the cells or the font have
 * changed. Each test builds its own view, so they share no state.
 */
#include "ResultListView.h"

#include "lornet/analysis/Error.h"

#include <QHeaderView>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

class TestResultListView : public QObject
{
    Q_OBJECT

private slots:
    void fittingMeasuresTheWidestCell();
    void widthsNeverBelowMinimum();
    void columnOutsideTheListFails_data();
    void columnOutsideTheListFails();
    void widthsSurviveARefill();
    void fittingFollowsACaptionWrittenOver();
    void fittingFollowsTheFont();
};

void TestResultListView::fittingMeasuresTheWidestCell()
{
    lornet::ResultListView view;
    // Placed between two shorter texts, so measuring only the first or the last row would give too
    // small a width.
    const QString widest = u"priority:3, from WAN to LAN, TCP, service others, BLOCK"_s;
    view.suspendDrawing();
    for (const QString &message : {u"short"_s, widest, u"medium length text"_s}) {
        view.addRow();
        view.setRowCaption(u"1");
        // Seven empty cells fill columns 1 to 7, which puts the message in column 8.
        for (int column = 1; column < 8; ++column)
            view.addSubItem(u""_s);
        view.addSubItem(message);
    }
    view.setColumnWidth(8, lornet::ResultPresentation::FitToContent);
    view.setColumnWidth(1, lornet::ResultPresentation::FitToContent);
    view.resumeDrawing();

    const int textWidth = view.fontMetrics().horizontalAdvance(widest);
    const int fitted = view.horizontalHeader()->sectionSize(8);
    // The column must hold the whole text and may add at most 16 pixels around it.
    QVERIFY2(fitted >= textWidth && fitted <= textWidth + 16,
             qPrintable(u"fitted %1 for text %2"_s.arg(fitted).arg(textWidth)));
    // Empty cells fit to the minimum width, and the caption does not count.
    QCOMPARE(view.horizontalHeader()->sectionSize(1), 45);
    QVERIFY(!view.isDrawingSuspended());
    QVERIFY(view.updatesEnabled());
}

void TestResultListView::widthsNeverBelowMinimum()
{
    lornet::ResultListView view;
    view.setColumnWidth(4, 10);
    QCOMPARE(view.horizontalHeader()->sectionSize(4), 70);
    view.setColumnWidth(4, 200);
    QCOMPARE(view.horizontalHeader()->sectionSize(4), 200);
    // Replaces the 200 set above: with nothing to measure, the column returns to its minimum of 70
    // and does not keep the earlier width.
    view.setColumnWidth(4, lornet::ResultPresentation::FitToContent); // no rows
    QCOMPARE(view.horizontalHeader()->sectionSize(4), 70);
    QCOMPARE(view.columnMinWidth(0), 35);
}

void TestResultListView::columnOutsideTheListFails_data()
{
    // The list has nine columns, 0 to 8, so 9 is the first index past the end.
    QTest::addColumn<int>("column");
    QTest::newRow("tenth column") << 9;
    QTest::newRow("negative") << -1;
}

void TestResultListView::columnOutsideTheListFails()
{
    QFETCH(int, column);
    lornet::ResultListView view;
    // True only when the call throws lornet::Error with exactly this message. A call that returns
    // normally gives false, and an exception of another type passes through and fails the test.
    const auto fails = [](const std::function<void()> &call) {
        try {
            call();
        } catch (const lornet::Error &error) {
            return error.message() == u"Argument out of range"_s;
        }
        return false;
    };
    QVERIFY(fails([&] { view.columnMinWidth(column); }));
    QVERIFY(fails([&] { view.setColumnWidth(column, 50); }));
    QVERIFY(fails([&] { view.setColumnCaption(column, u"x"_s); }));
}

void TestResultListView::widthsSurviveARefill()
{
    // Widths set while the rows are replaced must not be lost when the views reset.
    lornet::ResultListView view;
    view.show();
    // The order matters here: the width is set between clear and resumeDrawing, when the change of
    // rows has not yet been shown.
    view.suspendDrawing();
    view.clear();
    view.setColumnWidth(2, 123);
    view.addRow();
    view.resumeDrawing();
    QCOMPARE(view.horizontalHeader()->sectionSize(2), 123);
    QCOMPARE(view.model()->rowCount(), 1);
}

void TestResultListView::fittingFollowsACaptionWrittenOver()
{
    // The caption written over was the widest cell: fitting must not keep its width.
    lornet::ResultListView view;
    view.clear();
    view.addRow();
    view.setRowCaption(u"a caption much wider than the column's minimum");
    view.setColumnWidth(0, lornet::ResultPresentation::FitToContent);
    // Makes sure the long caption did widen the column, so that the second fit has something to
    // shrink.
    QVERIFY(view.horizontalHeader()->sectionSize(0) > 100);
    view.setRowCaption(u"1");
    view.setColumnWidth(0, lornet::ResultPresentation::FitToContent);
    QCOMPARE(view.horizontalHeader()->sectionSize(0), view.columnMinWidth(0));
}

void TestResultListView::fittingFollowsTheFont()
{
    lornet::ResultListView view;
    QFont font = view.font();
    // Sizes in pixels do not depend on the screen's resolution, which keeps the ratio between the
    // two fonts at three.
    font.setPixelSize(11);
    view.setFont(font);
    view.clear();
    view.addRow();
    view.addSubItem(u"2013-06-11, a date and more text");
    view.setColumnWidth(1, lornet::ResultPresentation::FitToContent);
    const int small = view.horizontalHeader()->sectionSize(1);
    font.setPixelSize(33);
    view.setFont(font);
    view.setColumnWidth(1, lornet::ResultPresentation::FitToContent);
    // Three times the font size should give nearly three times the width; the margin around the
    // text does not grow with it, hence the slack. A width kept from the small font cannot pass:
    // column 1 is at least 45 wide, and 2 * 45 - 20 is already 70.
    QVERIFY2(view.horizontalHeader()->sectionSize(1) > 2 * small - 20,
             qPrintable(u"%1 after %2"_s.arg(view.horizontalHeader()->sectionSize(1)).arg(small)));
}

QTEST_MAIN(TestResultListView)
#include "TestResultListView.moc"
