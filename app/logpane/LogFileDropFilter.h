#pragma once

#include <QObject>
#include <QStringList>

class QAbstractScrollArea;
class QMimeData;

namespace lornet {

// Takes drops of files on a text box and its viewport, so that they open as a
// log instead of being inserted as their names. Every other drop, text
// included, is left to the box.
class LogFileDropFilter final : public QObject
{
    Q_OBJECT

public:
    // Watches `area` and its viewport; lives as long as `area`.
    explicit LogFileDropFilter(QAbstractScrollArea *area);

    // The paths of a drop that carries only local files, in order; else empty.
    static QStringList droppedFiles(const QMimeData *data);

signals:
    // Raised after the drop has ended, so that what opens the files (a
    // message box included) runs outside the drag and drop.
    void filesDropped(const QStringList &paths);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace lornet
