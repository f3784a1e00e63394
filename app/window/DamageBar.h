#pragma once

#include "lornet/analysis/LogDamage.h"

#include <QFrame>

class QLabel;
class QPushButton;

namespace lornet {

// A bar that tells what mail did to the log: the findings of an inspection in
// plain words, "Repair" when one of them can be undone, and "Dismiss". It
// hides itself when there is nothing to tell.
class DamageBar final : public QFrame
{
    Q_OBJECT

public:
    // Made hidden. Give it its parent here: its style sheet fixes the font the
    // bar has now.
    explicit DamageBar(QWidget *parent = nullptr);

    // Shows the findings of a run, unless they name the damage dismissed last
    // (line counts aside); without findings the bar hides and forgets what
    // was dismissed.
    void showFindings(const DamageFindings &findings);
    // Hides the bar, keeping what was dismissed: the findings no longer hold.
    void withdraw();

    const DamageFindings &findings() const { return m_findings; }

signals:
    void repairClicked();

private:
    void dismiss();

    QLabel *m_text;
    QPushButton *m_repair;
    QPushButton *m_dismiss;
    DamageFindings m_findings;
    DamageFindings m_dismissed;
};

} // namespace lornet
