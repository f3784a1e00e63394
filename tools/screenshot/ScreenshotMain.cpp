// lornet-screenshot: shows the window, opens a log through the Open command
// (its dialog answered in place of the user), lets the run fill the list and
// saves a picture of the window. scripts/screenshot.sh runs it under Xvfb.
//   lornet-screenshot LOG PNG [--context-menu | --settings | --designer] [--filter TEXT] [--summary CAPTION]
//                     [--load-settings FILE] [--from-settings] [--click POSITION]
// With --context-menu the rows are sorted by Source, descending, the list's
// context menu is opened over them and the whole screen is saved, menu included.
// With --settings the picture shows the Settings page instead. With --filter
// the text is typed into the filter box; with --summary the column of that
// caption is summarized in the panel beside the list. With --load-settings the
// settings file is loaded through Load Settings first. With --designer the
// picture shows the layout designer opened over the log; --from-settings
// starts it from the Settings page instead of the proposal, and --click clicks
// its ruler at a position, which sets a start there.
#include "LayoutDesigner.h"
#include "RecordView.h"
#include "ResultListView.h"
#include "ResultTableModel.h"
#include "TForm5.h"
#include "TextFileDialog.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Lets queued paints and layouts happen.
void settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments().mid(1);
    const auto usage = [] {
        std::fputs("Usage: lornet-screenshot LOG PNG [--context-menu | --settings | --designer] [--filter TEXT]\n"
                   "                         [--summary CAPTION] [--load-settings FILE] [--from-settings] [--click "
                   "POSITION]\n",
                   stderr);
        return 2;
    };
    if (arguments.size() < 2)
        return usage();
    const QString logPath = arguments[0];
    const QString picturePath = arguments[1];
    bool withMenu = false;
    bool settingsPage = false;
    bool designer = false;
    bool fromSettings = false;
    qint64 click = 0;
    QString settingsFile;
    QString summaryCaption;
    QString filterText;
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const QString &option = arguments[i];
        if (option == u"--context-menu")
            withMenu = true;
        else if (option == u"--settings")
            settingsPage = true;
        else if (option == u"--designer")
            designer = true;
        else if (option == u"--from-settings")
            fromSettings = true;
        else if (option == u"--click" && i + 1 < arguments.size())
            click = arguments[++i].toLongLong();
        else if (option == u"--load-settings" && i + 1 < arguments.size())
            settingsFile = arguments[++i];
        else if (option == u"--summary" && i + 1 < arguments.size())
            summaryCaption = arguments[++i];
        else if (option == u"--filter" && i + 1 < arguments.size())
            filterText = arguments[++i];
        else
            return usage();
    }

    lornet::TForm5 window;
    window.show();
    settle(300);

    auto *openDialog = window.findChild<lornet::TextFileDialog *>(u"OpenTextFileDialog1"_s);
    auto *list = window.findChild<lornet::ResultListView *>(u"lstResult"_s);
    if (!openDialog || !list)
        return 1;
    openDialog->setAnswerer([logPath](const QFileDialog &) {
        return std::optional(lornet::TextFileDialog::Answer{logPath, -1});
    });
    if (!settingsFile.isEmpty()) {
        openDialog->setAnswerer([settingsFile](const QFileDialog &) {
            return std::optional(lornet::TextFileDialog::Answer{settingsFile, -1});
        });
        window.ToolButton3Click();
        openDialog->setAnswerer([logPath](const QFileDialog &) {
            return std::optional(lornet::TextFileDialog::Answer{logPath, -1});
        });
    }
    window.Open1Click();
    settle(300);
    if (list->resultModel().rowCount() == 0) {
        std::fputs("lornet-screenshot: the log gave no rows\n", stderr);
        return 1;
    }

    QPixmap picture;
    if (designer) {
        auto *pages = window.findChild<QTabWidget *>(u"PageControl1"_s);
        if (!pages)
            return 1;
        pages->setCurrentIndex(1);
        window.DesignLayout1Click();
        settle(300);
        auto *dialog = window.findChild<lornet::LayoutDesigner *>(u"LayoutDesigner"_s);
        if (!dialog)
            return 1;
        if (fromSettings)
            dialog->findChild<QPushButton *>(u"btnDesignSettings"_s)->click();
        lornet::RecordView *view = dialog->recordView();
        view->setFocus();
        if (click > 0) {
            // As a click on the ruler puts it there.
            QMouseEvent press(QEvent::MouseButtonPress, view->rulerPoint(click),
                              view->viewport()->mapToGlobal(view->rulerPoint(click)), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &press);
            QMouseEvent release(QEvent::MouseButtonRelease, view->rulerPoint(click),
                                view->viewport()->mapToGlobal(view->rulerPoint(click)), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &release);
        }
        settle(300);
        picture = dialog->grab();
    } else if (withMenu) {
        list->sortByHeaderClick(3);
        list->sortByHeaderClick(3);
        list->selectRow(2);
        const QPoint at = list->visualRect(list->model()->index(2, 3)).center();
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &request);
        settle(300);
        picture = window.screen()->grabWindow(0);
        list->contextMenu()->close();
    } else {
        if (!filterText.isEmpty()) {
            auto *filter = window.findChild<QLineEdit *>(u"edtFilter"_s);
            if (!filter)
                return 1;
            filter->setText(filterText);
            settle(100);
        }
        if (!summaryCaption.isEmpty()) {
            const lornet::ResultTableModel &model = list->resultModel();
            int column = 0;
            while (column < model.columnCount()
                   && model.columnCaption(column).compare(summaryCaption, Qt::CaseInsensitive) != 0)
                ++column;
            if (column == model.columnCount()) {
                std::fprintf(stderr, "lornet-screenshot: no column is captioned %s\n", qPrintable(summaryCaption));
                return 1;
            }
            // As a right click on the column's header and "Summarize Column" do it.
            QHeaderView *header = list->horizontalHeader();
            const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
            QContextMenuEvent request(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
            QApplication::sendEvent(header->viewport(), &request);
            list->summarizeColumnAction()->trigger();
            list->headerContextMenu()->close();
            settle(300);
        }
        if (settingsPage) {
            auto *pages = window.findChild<QTabWidget *>(u"PageControl1"_s);
            if (!pages)
                return 1;
            pages->setCurrentIndex(1);
            settle(300);
        }
        picture = window.grab();
    }
    // A palette of 256 colours keeps the picture small; a window has few colours.
    const QImage image
        = picture.toImage().convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    if (!image.save(picturePath, "PNG")) {
        std::fprintf(stderr, "lornet-screenshot: cannot write %s\n", qPrintable(picturePath));
        return 1;
    }
    return 0;
}
