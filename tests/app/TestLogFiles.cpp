#include <QTest>
class TestLogFiles : public QObject { Q_OBJECT };
QTEST_MAIN(TestLogFiles)
#include "TestLogFiles.moc"
