/*
 * Presents the findings of a log inspection and remembers which ones the user sent away.
 * showFindings() stores the findings, compares them with the dismissed ones and fills in the text
 * before the bar appears; dismiss() copies the stored findings into m_dismissed, so a later run
 * with the same damage stays silent. The bar changes no log itself: a click on Repair only goes
 * out as repairClicked().
 */
#include "DamageBar.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

QPushButton *createButton(QWidget *parent, const QString &objectName, const QString &caption, const QString &hint)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(caption);
    button->setToolTip(hint);
    return button;
}

// The same damage, whatever the counts of lines: editing a damaged log changes those.
bool sameDamage(const DamageFindings &a, const DamageFindings &b)
{
    // Given both end iterators, std::equal also returns false for lists of different length. Order
    // counts too: the same two findings swapped are taken as new damage.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const DamageFinding &x, const DamageFinding &y) {
        return x.kind == y.kind && x.quotePrefix == y.quotePrefix;
    });
}

} // namespace

DamageBar::DamageBar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"DamageBar"_s);
    setAccessibleName(u"Mail damage"_s);

    auto *icon = new QLabel(this);
    icon->setObjectName(u"DamageIcon"_s);
    icon->setAccessibleName(u"Warning"_s);
    // The style's own warning picture steps in where the icon theme has no "dialog-warning".
    const QIcon warning = QIcon::fromTheme(u"dialog-warning"_s, style()->standardIcon(QStyle::SP_MessageBoxWarning));
    icon->setPixmap(warning.pixmap(16, 16));

    m_text = new QLabel(this);
    m_text->setObjectName(u"DamageText"_s);
    m_text->setAccessibleName(u"Mail damage found"_s);
    // Descriptions are shown literally, so a character such as "<" in them is not read as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_repair = createButton(this, u"DamageRepair"_s, u"Repair"_s,
                            u"Undo what mail did to the log text (Ctrl+Z brings it back)"_s);
    m_dismiss = createButton(this, u"DamageDismiss"_s, u"Dismiss"_s, u"Hide this bar"_s);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 3, 3);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_repair);
    layout->addWidget(m_dismiss);

    // Amber, with dark text whatever the colour scheme. Set once the children
    // exist: made under a style sheet, they would take the application's font.
    setStyleSheet(u"#DamageBar { background: #fff3cd; border: 1px solid #e0b84c; border-radius: 3px; }"
                  u"#DamageBar QLabel { color: #4a3700; background: transparent; }"_s);

    connect(m_repair, &QPushButton::clicked, this, &DamageBar::repairClicked);
    connect(m_dismiss, &QPushButton::clicked, this, &DamageBar::dismiss);
    // An explicit hide is needed: a child widget that was never hidden would appear together with
    // its parent.
    hide();
}

void DamageBar::showFindings(const DamageFindings &findings)
{
    // Stored before the early return, so findings() answers for the latest run even while the bar
    // stays hidden.
    m_findings = findings;
    if (findings.isEmpty())
        m_dismissed.clear();
    if (findings.isEmpty() || sameDamage(findings, m_dismissed)) {
        hide();
        return;
    }
    // Only the damage dismissed last is remembered: after A is dismissed and B is shown, A would
    // be shown again.
    m_dismissed.clear();
    QStringList descriptions;
    bool repairable = false;
    bool recordsBroken = false;
    // A single finding that breaks records withholds Repair for the whole log, even when others
    // are repairable.
    for (const DamageFinding &finding : findings) {
        descriptions.append(finding.description());
        repairable = repairable || finding.isRepairable();
        recordsBroken = recordsBroken || finding.breaksRecords();
    }
    // Repair is offered only where it gives records that line up.
    repairable = repairable && !recordsBroken;
    m_text->setText(descriptions.join(u' '));
    m_repair->setVisible(repairable);
    show();
}

void DamageBar::withdraw()
{
    // m_dismissed is left alone, so the same damage found again after a withdrawal stays hidden if
    // it was dismissed.
    m_findings.clear();
    hide();
}

void DamageBar::dismiss()
{
    m_dismissed = m_findings;
    hide();
}

} // namespace lornet
