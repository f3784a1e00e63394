// The Info page: a fixed text that explains the tool.
#include "TForm5.h"

#include "InfoText.h"

#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lornet {

// Builds the page as a borderless read-only text box on a panel and fills it in a separate step.
// createInfoPage leaves edtInfo empty, and P_FillInfoTab later writes the lines into its document,
// so the page must exist before the fill runs.
QWidget *TForm5::createInfoPage()
{
    auto *page = new QWidget;
    page->setObjectName(u"tabInfo"_s);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);

    Panel3 = new QWidget(page);
    Panel3->setObjectName(u"Panel3"_s);
    auto *panelLayout = new QVBoxLayout(Panel3);
    panelLayout->setContentsMargins(20, 20, 20, 20);
    pageLayout->addWidget(Panel3);

    edtInfo = new QTextEdit(Panel3);
    edtInfo->setObjectName(u"edtInfo"_s);
    edtInfo->setReadOnly(true);
    edtInfo->setAcceptRichText(false);
    edtInfo->setFrameShape(QFrame::NoFrame);
    edtInfo->setLineWrapMode(QTextEdit::WidgetWidth);
    edtInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edtInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette colours = edtInfo->palette();
    colours.setColor(QPalette::Base, Qt::transparent); // the panel's colour shows through
    edtInfo->setPalette(colours);
    panelLayout->addWidget(edtInfo);
    return page;
}

// Replaces the whole text, so it can run again. It writes through a cursor on the document, which
// the box's read-only mode does not block.
void TForm5::P_FillInfoTab()
{
    edtInfo->clear();
    QTextCursor cursor(edtInfo->document());
    const QStringList lines = infoTextLines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A cleared document still holds one empty block, which takes the first line.
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(lines.at(i));
    }
}

} // namespace lornet
