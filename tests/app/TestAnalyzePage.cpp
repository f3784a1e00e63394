#include <QTest>
class TestAnalyzePage : public QObject { Q_OBJECT };
QTEST_MAIN(TestAnalyzePage)
#include "TestAnalyzePage.moc"
