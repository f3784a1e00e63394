/*
 * Checks how a file name becomes an application title: it is cut at the first dot, the first
 * letter is kept and the rest is lowered.
 */
#include "ApplicationTitle.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestApplicationTitle : public QObject
{
    Q_OBJECT

private slots:
    void applicationTitle_data();
    void applicationTitle();
};

void TestApplicationTitle::applicationTitle_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");
    QTest::newRow("lower case name keeps its first letter") << u"lornet"_s << u"lornet"_s;
    QTest::newRow("extension dropped, rest lowered") << u"LORNET.EXE"_s << u"Lornet"_s;
    // Log.Cutter.exe has two dots; cutting at the last one would leave Log.Cutter.
    QTest::newRow("cut at the first dot") << u"Log.Cutter.exe"_s << u"Log"_s;
    QTest::newRow("non-ASCII letters lowered too") << u"ÄRGER.BIN"_s << u"Ärger"_s;
    // With the dot in front nothing remains, and the result is an empty title.
    QTest::newRow("nothing before the dot") << u".lornet"_s << QString();
}

void TestApplicationTitle::applicationTitle()
{
    QFETCH(QString, fileName);
    QFETCH(QString, title);
    QCOMPARE(lornet::applicationTitleFromFileName(fileName), title);
}

QTEST_MAIN(TestApplicationTitle)
#include "TestApplicationTitle.moc"
