// The mail damage bar of the Analyze page: after each run the pane's text is
// inspected for what mail did to it, and Repair undoes that in one edit.
#include "TForm5.h"

#include "DamageBar.h"
#include "LogPane.h"
#include "ResultListView.h"

#include "lornet/analysis/LogDamage.h"

#include <QBoxLayout>

#include <algorithm>

namespace lornet {

void TForm5::createMailDamageBar()
{
    // Above the result list, inside the list's part of the splitter; made
    // there, so that its style sheet starts from the window's font.
    QWidget *listHolder = lstResult->parentWidget();
    m_damageBar = new DamageBar(listHolder);
    auto *listLayout = qobject_cast<QBoxLayout *>(listHolder->layout());
    Q_ASSERT(listLayout);
    listLayout->insertWidget(listLayout->indexOf(lstResult), m_damageBar);
    connect(m_damageBar, &DamageBar::repairClicked, this, &TForm5::repairMailDamage);
}

void TForm5::showMailDamage()
{
    m_damageBar->showFindings(inspectLogDamage(*mmoLogfile, LogShape::ofLastRun(m_run)));
}

void TForm5::repairMailDamage()
{
    guarded([this] {
        // Inspected afresh: the text may have changed without a run since the bar showed.
        const QString text = mmoLogfile->text();
        const LogShape shape = LogShape::ofLastRun(m_run);
        const DamageFindings found = inspectLogDamage(text, shape);
        if (std::none_of(found.begin(), found.end(),
                         [](const DamageFinding &finding) { return finding.isRepairable(); })) {
            m_damageBar->showFindings(found);
            return;
        }
        const QString repaired = repairedLogText(text, shape, found);
        // One edit of the pane: a single undo step, and one change event, which cuts again.
        mmoLogfile->replaceTextAsEdit(repaired);
    });
}

} // namespace lornet
