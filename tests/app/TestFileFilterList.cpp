/*
 * Checks how descriptions and patterns parted by pipes become the name filters that Qt's file
 * dialogs take.
 */
#include "FileFilterList.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestFileFilterList : public QObject
{
    Q_OBJECT

private slots:
    void nameFilters_data();
    void nameFilters();
};

void TestFileFilterList::nameFilters_data()
{
    QTest::addColumn<QString>("pipeList");
    QTest::addColumn<QStringList>("filters");
    // The pattern *.* comes out as *, since as a plain wildcard it would pass only names with a
    // dot.
    QTest::newRow("log file list") << u"Textfile (*.txt)|*.txt|Logfile (*.log)|*.log|All Files (*.*)|*.*"_s
                                   << QStringList{u"Textfile (*.txt)"_s, u"Logfile (*.log)"_s, u"All Files (*)"_s};
    QTest::newRow("description without patterns") << u"XML-File|*.xml"_s << QStringList{u"XML-File (*.xml)"_s};
    QTest::newRow("several patterns") << u"Logs|*.txt;*.log"_s << QStringList{u"Logs (*.txt *.log)"_s};
    // Three parts make one pair and a leftover description, which gives no filter.
    QTest::newRow("pair without pattern dropped") << u"Text|*.txt|Lonely"_s << QStringList{u"Text (*.txt)"_s};
}

void TestFileFilterList::nameFilters()
{
    QFETCH(QString, pipeList);
    QFETCH(QStringList, filters);
    QCOMPARE(lornet::qtNameFilters(pipeList), filters);
}

QTEST_MAIN(TestFileFilterList)
#include "TestFileFilterList.moc"
