/*
 * Turns drops of local files on a scroll area into a filesDropped signal. Drag enter, drag move
 * and drop all go through the same droppedFiles test, and an empty result returns false, which
 * hands the event on to the widget.
 */
#include "LogFileDropFilter.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace lornet {

namespace {

// Opening reads the files: a copy, where the source offers one.
void acceptAsCopy(QDropEvent *event)
{
    if (event->possibleActions() & Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
        // Plain accept() keeps the action just set; acceptProposedAction() would put back the
        // proposed one, such as a move.
        event->accept();
    } else {
        event->acceptProposedAction();
    }
}

} // namespace

LogFileDropFilter::LogFileDropFilter(QAbstractScrollArea *area)
    : QObject(area)
{
    setObjectName(QStringLiteral("LogFileDropFilter"));
    area->installEventFilter(this);
    // Installed after the box's own filter on its viewport, so asked first.
    area->viewport()->installEventFilter(this);
}

QStringList LogFileDropFilter::droppedFiles(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        // One URL that isn't local empties the whole result: two files and a web link give no
        // paths, not two.
        if (!url.isLocalFile())
            return {};
        paths.append(url.toLocalFile());
    }
    return paths;
}

bool LogFileDropFilter::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so this cast fits both cases.
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (droppedFiles(drag->mimeData()).isEmpty())
                return false;
            acceptAsCopy(drag);
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const QStringList paths = droppedFiles(drop->mimeData());
            if (paths.isEmpty())
                return false;
            acceptAsCopy(drop);
            // The lambda holds its own paths, since the event's MIME data may be gone when it
            // runs.
            QMetaObject::invokeMethod(
                this, [this, paths] { emit filesDropped(paths); }, Qt::QueuedConnection);
            return true;
        }
        default:
            return false;
    }
}

} // namespace lornet
