// lornet-screenshot: shows the window, opens a log through the Open command
// (its dialog answered in place of the user), lets the run fill the list and
// saves a picture of the window. scripts/screenshot.sh runs it under Xvfb.
//   lornet-screenshot LOG PNG [--context-menu | --settings] [--filter TEXT] [--summary CAPTION]
// With --context-menu the rows are sorted by Source, descending, the list's
// context menu is opened over them and the whole screen is saved, menu included.
// With --settings the picture shows the Settings page instead. With --filter
// the text is typed into the filter box; with --summary the column of that
// caption is summarized in the panel beside the list.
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
#include <QPixmap>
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
        std::fputs(
            "Usage: lornet-screenshot LOG PNG [--context-menu | --settings] [--filter TEXT] [--summary CAPTION]\n",
            stderr);
        return 2;
    };
    if (arguments.size() < 2)
        return usage();
    const QString logPath = arguments[0];
    const QString picturePath = arguments[1];
    bool withMenu = false;
    bool settingsPage = false;
    QString summaryCaption;
    QString filterText;
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const QString &option = arguments[i];
        if (option == u"--context-menu")
            withMenu = true;
        else if (option == u"--settings")
            settingsPage = true;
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
    window.Open1Click();
    settle(300);
    if (list->resultModel().rowCount() == 0) {
        std::fputs("lornet-screenshot: the log gave no rows\n", stderr);
        return 1;
    }

    QPixmap picture;
    if (withMenu) {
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
