// The filter box's history: what recording, stepping back and stepping
// forward leave as the filters kept and the one in effect.
#include "FilterHistory.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Each table row drives a fresh history through its steps, then checks the kept filters, the one
// in effect and whether a step is open either way. The last case builds a history with a limit
// instead.
class TestFilterHistory : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void keepsTheNewestUpToItsLimit();
};

void TestFilterHistory::steps_data()
{
    // Each step: "+text" records the text, "<" steps back, ">" steps forward.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("canGoBack");
    QTest::addColumn<bool>("canGoForward");

    // With no entries a step gives no value, and the current filter compares equal to an empty
    // text.
    QTest::newRow("nothing recorded: no way either side")
        << QStringList{u"<"_s, u">"_s} << QStringList{} << QString() << false << false;
    QTest::newRow("the same text again is one entry")
        << QStringList{u"+"_s, u"+a"_s, u"+a"_s} << QStringList{u""_s, u"a"_s} << u"a"_s << true << false;
    // Two steps back from "b" reach the empty text at the start, and one forward gives "a", the
    // middle of three, so both ways are open.
    QTest::newRow("back, then forward again") << QStringList{u"+"_s, u"+a"_s, u"+b"_s, u"<"_s, u"<"_s, u">"_s}
                                              << QStringList{u""_s, u"a"_s, u"b"_s} << u"a"_s << true << true;
    QTest::newRow("back past the first stays there") << QStringList{u"+a"_s, u"+b"_s, u"<"_s, u"<"_s, u"<"_s}
                                                     << QStringList{u"a"_s, u"b"_s} << u"a"_s << false << true;
    QTest::newRow("forward past the last stays there") << QStringList{u"+a"_s, u"+b"_s, u"<"_s, u">"_s, u">"_s}
                                                       << QStringList{u"a"_s, u"b"_s} << u"b"_s << true << false;
    // Two steps back from "c" stand on "a"; recording "d" there removes "b" and "c", so nothing
    // lies ahead.
    QTest::newRow("a new filter after going back drops the later ones")
        << QStringList{u"+a"_s, u"+b"_s, u"+c"_s, u"<"_s, u"<"_s, u"+d"_s} << QStringList{u"a"_s, u"d"_s} << u"d"_s
        << true << false;
    // The text equals the one in effect, so recording it leaves the entries and the position
    // alone, and "b" can still be reached.
    QTest::newRow("recording the current filter after going back keeps the later ones")
        << QStringList{u"+a"_s, u"+b"_s, u"<"_s, u"+a"_s} << QStringList{u"a"_s, u"b"_s} << u"a"_s << false << true;
    QTest::newRow("a text seen before, but not current, is a new entry")
        << QStringList{u"+a"_s, u"+b"_s, u"+a"_s} << QStringList{u"a"_s, u"b"_s, u"a"_s} << u"a"_s << true << false;
}

void TestFilterHistory::steps()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, entries);
    QFETCH(QString, current);
    QFETCH(bool, canGoBack);
    QFETCH(bool, canGoForward);

    lornet::FilterHistory history;
    for (const QString &step : steps) {
        // The text after the sign may be empty: "+" alone records an empty filter, which is kept
        // as an entry of its own.
        if (step.startsWith(u'+')) {
            history.record(step.mid(1));
        } else {
            // Asked before the step, since the step moves the position and with it the answer.
            const bool couldStep = step == u"<" ? history.canGoBack() : history.canGoForward();
            const std::optional<QString> stepped = step == u"<" ? history.back() : history.forward();
            QCOMPARE(stepped.has_value(), couldStep);
            if (stepped)
                QCOMPARE(*stepped, history.current());
        }
    }
    QCOMPARE(history.entries(), entries);
    QCOMPARE(history.current(), current);
    QCOMPARE(history.canGoBack(), canGoBack);
    QCOMPARE(history.canGoForward(), canGoForward);
}

void TestFilterHistory::keepsTheNewestUpToItsLimit()
{
    // Four records against a limit of three push out "a"; the position is an index into what is
    // left, so the newest, "d", is at 2.
    lornet::FilterHistory history(3);
    for (const QString &text : {u"a"_s, u"b"_s, u"c"_s, u"d"_s})
        history.record(text);
    QCOMPARE(history.entries(), (QStringList{u"b"_s, u"c"_s, u"d"_s}));
    QCOMPARE(history.position(), 2);
    QCOMPARE(history.back(), u"c"_s);
    QCOMPARE(history.back(), u"b"_s);
    QCOMPARE(history.back(), std::nullopt);
}

QTEST_MAIN(TestFilterHistory)
#include "TestFilterHistory.moc"
